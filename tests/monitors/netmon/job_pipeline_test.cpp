// Printer jobs over the whole road: the spooler feeds the page stream to the
// network monitor, which cuts, encodes and sends the pages to the emulated
// device. Faults of the device and of the machine end each job as delivered
// or cancelled once, with no temporary file left and no page lost or sent
// twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "platform/base/host.h"
#include "platform/base/text.h"
#include "platform/monitor/monitor.h"
#include "platform/module/module.h"
#include "platform/spooler/host.h"
#include "tests/monitors/netmon/job_fixture.h"

namespace k460::testing {
namespace {

using V = std::vector<std::string>;

// Returns how many times `control` appears among the job controls the spooler recorded.
int Count(const std::vector<DWORD>& controls, DWORD control) {
  return static_cast<int>(std::count(controls.begin(), controls.end(), control));
}

// faults is the text given to the device's fault list. A change of paper code from one page to the
// next is expected to produce ADD. printed is both PrintStream's expected result and the expected
// delivery. devicePages counts pages over all device jobs.
struct FaultCase {
  const char* name;
  const char* faults;
  std::vector<std::int16_t> papers;
  bool printed;
  V conversation;  // without the status checks
  int devicePages;
  int writeErrorMessages;  // message 316
};

class JobFaultTest : public NetmonJobTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(JobFaultTest, EndsAsDeliveredOrCancelledOnce) {
  const FaultCase& c = GetParam();
  // AddText returns an empty string when the fault text is accepted.
  ASSERT_EQ(device().core().faults().AddText(c.faults), "");
  // The clock is read before printing so that only the BusyStatus case can check the elapsed time
  // afterwards.
  const std::uint64_t start = ClockNowMs();
  EXPECT_EQ(PrintStream(PrinterJob(c.papers)), c.printed);

  // The call takes the default argument, so GETSTATUS requests are left out and only the job's own
  // commands are compared.
  EXPECT_EQ(Conversation(), c.conversation);
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].delivered, c.printed) << jobs[0].error;
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), c.printed ? 0 : 1);
  // SENT_TO_PRINTER is expected exactly once whatever the outcome; CANCEL appears only when the
  // job failed.
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_SENT_TO_PRINTER), 1);
  // With an expected count of 0, ProgramMessages reads the log once and does not wait.
  EXPECT_EQ(ProgramMessages(c.writeErrorMessages).size(), static_cast<std::size_t>(c.writeErrorMessages));
  EXPECT_EQ(LeftoverFiles(), V{});

  const auto held = device().core().Jobs();
  int pages = 0;
  // Pages are summed over every device job, because a failed job can still hold pages; AddRefused
  // expects 1.
  for (const auto& job : held) pages += static_cast<int>(job.pages.size());
  EXPECT_EQ(pages, c.devicePages);
  if (c.printed) {
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].state, device::JobState::Completed) << held[0].outcome;
  }
  // Only BusyStatus has two busy answers to GETSTATUS, so at least 20000 ms must have passed.
  if (std::string(c.faults).find("busy=602@GETSTATUS*2") != std::string::npos) {
    EXPECT_GE(ClockNowMs() - start, 20000u);  // ten seconds per busy answer
  }
}

// For PaperChangesOnPage2, papers {0, 9, 9} give ADD before page 2's DATA but none before page
// 3's. In ConnectionDroppedOnPage2 and HttpError no END follows, and one message 316 is shown.
INSTANTIATE_TEST_SUITE_P(
    Faults, JobFaultTest,
    ::testing::Values(
        FaultCase{"SameSettings", "", {0, 0, 0}, true, V{"CREATE", "DATA", "DATA", "DATA", "END"}, 3, 0},
        FaultCase{"PaperChangesOnPage2", "", {0, 9, 9}, true, V{"CREATE", "DATA", "ADD", "DATA", "DATA", "END"}, 3, 0},
        FaultCase{"BusyStatus", "busy=602@GETSTATUS*2", {0, 0}, true, V{"CREATE", "DATA", "DATA", "END"}, 2, 0},
        FaultCase{"CreateAgain", "retry@CREATE", {0}, true, V{"CREATE", "CREATE", "DATA", "END"}, 1, 0},
        FaultCase{"BusyCreate", "busy=603@CREATE", {0}, true, V{"CREATE", "CREATE", "DATA", "END"}, 1, 0},
        FaultCase{"CreateRefused", "refuse@CREATE", {0, 0}, false, V{"CREATE"}, 0, 0},
        FaultCase{"NoServiceId", "noserviceid@CREATE", {0, 0}, false, V{"CREATE", "END"}, 0, 0},
        FaultCase{"NoCodeToUpload", "nocode@DATA", {0, 0}, false, V{"CREATE", "DATA", "END"}, 1, 0},
        FaultCase{"UploadRefused", "refuse@DATA", {0, 0}, false, V{"CREATE", "DATA", "END"}, 0, 0},
        FaultCase{"AddRefused", "refuse@ADD", {0, 9}, false, V{"CREATE", "DATA", "ADD", "END"}, 1, 0},
        FaultCase{"ConnectionDroppedOnPage2", "drop@ADD", {0, 9, 9}, false, V{"CREATE", "DATA", "ADD"}, 1, 1},
        FaultCase{"HttpError", "httperror@CREATE", {0}, false, V{"CREATE"}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A stream that stops short of a page's end, holds no page or is no page
// stream at all has not printed: the job fails and is cancelled once, the
// spooler learns why, and the device never shows the job completed.
struct CutCase {
  const char* name;
  int pages;          // of a job of 96 x 64 pages,
  std::size_t keep;   // of which these first bytes are sent (npos: all),
  std::string after;  // followed by these
  std::string reason;
  int devicePages;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class CutStreamTest : public NetmonJobTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutStreamTest, FailsOnceAndTheDeviceNeverShowsItCompleted) {
  const CutCase& c = GetParam();
  // Each page has paper 0. Because of std::min, a keep of npos keeps the whole stream.
  auto stream = PrinterJob(std::vector<std::int16_t>(c.pages, 0));
  stream.resize(std::min(c.keep, stream.size()));
  stream.insert(stream.end(), c.after.begin(), c.after.end());
  // With 300-byte pieces, the cut can fall at any place inside a piece.
  SetDespoolPieceSize(300);  // the cut falls anywhere in a piece
  EXPECT_FALSE(PrintStream(stream));

  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].delivered);
  // reason only has to appear somewhere in the spooler's error text.
  EXPECT_NE(jobs[0].error.find(c.reason), std::string::npos) << jobs[0].error;
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), 1);
  EXPECT_EQ(LeftoverFiles(), V{});
  int pages = 0;
  for (const auto& job : device().core().Jobs()) {
    EXPECT_NE(job.state, device::JobState::Completed) << job.outcome;
    pages += static_cast<int>(job.pages.size());
  }
  EXPECT_EQ(pages, c.devicePages);
}

constexpr std::size_t kHeader = pagestream::kFullRecordHeaderSize;
// One 96 × 64 page: 96 pixels make 12 bytes per row, and 64 rows make 768 raster bytes after the
// header. The expected reasons give the header as 446 bytes.
constexpr std::size_t kRecord = kHeader + 12 * 64;
constexpr std::size_t kAll = std::string::npos;

// CutInTheSecondHeader keeps all of page 1 and 200 header bytes of page 2, so the device holds one
// page. ATextLine's 6 bytes are read as the start of a header. GarbageAfterAPage's kHeader bytes
// of 'x' make a complete header whose raster size cannot match.
INSTANTIATE_TEST_SUITE_P(
    Streams, CutStreamTest,
    ::testing::Values(
        CutCase{"CutInTheSecondHeader", 2, kRecord + 200, "",
                "the page stream ended inside the header of page 2, after 200 of its 446 bytes", 1},
        CutCase{"CutInTheSecondRaster", 2, kRecord + kHeader + 100, "",
                "the page stream ended inside the raster of page 2, after 100 raster bytes of it", 1},
        CutCase{"CutInTheFirstRaster", 1, kHeader + 100, "", "the page stream ended inside the raster of page 1", 0},
        CutCase{"ATextLine", 0, kAll, "hello\n",
                "the page stream ended inside the header of page 1, after 6 of its 446 bytes", 0},
        CutCase{"Empty", 0, kAll, "", "the job held no page", 0},
        CutCase{"GarbageAfterAPage", 1, kAll, std::string(kHeader, 'x'),
                "the page stream is malformed: raster size does not match width and height (Length) in page 2", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that answers busy for ever: the port says since when the job
// has waited, and the user can still delete the job, which then ends as
// deleted without the device having been sent anything.
TEST_F(NetmonJobTest, ADeviceThatStaysBusyKeepsTheJobDeletableAndSaysSinceWhen) {
  // Every GETSTATUS is answered busy, so the job never gets past its status check.
  ASSERT_EQ(device().core().faults().AddText("busy@GETSTATUS*always"), "");
  std::optional<PortStatus> busy;
  std::thread user([&] {
    // The user thread polls up to 5000 times for a non-empty port status. It keeps the first such
    // status and then deletes the job either way.
    for (int i = 0; i < 5000 && !busy; ++i) {
      auto status = GetPortStatus(u"KP2_127.0.0.1");
      if (status && !status->text.empty()) busy = status;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    HANDLE printer = nullptr;
    std::u16string name = kJobPrinter;
    if (OpenPrinterW(name.data(), &printer, nullptr)) {
      SetJobW(printer, lastJobId(), 0, nullptr, JOB_CONTROL_DELETE);
      ClosePrinter(printer);
    }
  });
  // PrintStream blocks this thread until the job ends; the job ends because the user thread
  // deletes it.
  EXPECT_FALSE(PrintStream(PrinterJob({0, 0})));
  user.join();

  ASSERT_TRUE(busy);
  const std::string text = Utf16ToUtf8(busy->text);
  EXPECT_TRUE(text.starts_with("device busy, waiting since ") && text.ends_with("0 s")) << text;
  EXPECT_EQ(busy->severity, PORT_STATUS_TYPE_WARNING);
  // Once the job has ended, the port's status text must be gone.
  const auto after = GetPortStatus(u"KP2_127.0.0.1");
  EXPECT_TRUE(!after || after->text.empty());  // the wait is over
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].status & JOB_STATUS_DELETED);
  // A deleted job ends with no CANCEL control, unlike a job that failed.
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), 0);
  EXPECT_NE(jobs[0].error.find("deleted"), std::string::npos) << jobs[0].error;
  EXPECT_EQ(Conversation(), V{});
  EXPECT_TRUE(device().core().Jobs().empty());
  EXPECT_EQ(LeftoverFiles(), V{});
}

TEST_F(NetmonJobTest, CreateAnsweredWith604IsSentAgainWithoutAStatusCheck) {
  ASSERT_EQ(device().core().faults().AddText("retry@CREATE"), "");
  EXPECT_TRUE(PrintStream(PrinterJob({0})));
  // After the retry answer, CREATE is sent again at once. GETSTATUS appears only before the first
  // CREATE and before DATA.
  EXPECT_EQ(Conversation(true), (V{"GETSTATUS", "CREATE", "CREATE", "GETSTATUS", "DATA", "END"}));
}

TEST_F(NetmonJobTest, PagesArriveAsTheyWereDrawn) {
  std::vector<pagestream::testing::TestPage> pages;
  // The first argument is the same one that CutStreamTest sets to 300; the comment on this line
  // says the pieces come in random sizes.
  SetDespoolPieceSize(777, 5);  // pieces of random sizes
  ASSERT_TRUE(PrintStream(PrinterJob({0, 0, 9}, &pages), u"Drawn pages"));
  const auto held = device().core().Jobs();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].name, "Drawn pages");
  ASSERT_EQ(held[0].pages.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    int width = 0, height = 0;
    const auto rows = DevicePageRows(held[0].folder, held[0].pages[i].image, &width, &height);
    EXPECT_EQ(width, pages[i].header.Width);
    EXPECT_EQ(height, pages[i].header.Height);
    EXPECT_EQ(rows, pages[i].raster) << "page " << i + 1;  // 96 pixels: both row rules give 12 bytes
  }
}

TEST_F(NetmonJobTest, ADeviceThatIsOfflineCancelsTheJobWithOneMessage) {
  // The call passes 0, and the device is set online again once PrintStream returns.
  device().GoOffline(0);
  EXPECT_FALSE(PrintStream(PrinterJob({0, 0})));
  device().GoOnline();
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), 1);
  const auto shown = ProgramMessages(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, kJobPrinter);
  // The message carries the printer's name as its caption, and its text contains the write-error
  // phrase.
  EXPECT_NE(shown[0].text.find(u"書き込みエラー"), std::u16string::npos);
  EXPECT_EQ(LeftoverFiles(), V{});
}

TEST_F(NetmonJobTest, AFailingTemporaryFileEndsTheJobWithNothingLeft) {
  // The arguments are function, calls to skip, calls to fail and error code. Here the first
  // WriteFile fails with ERROR_DISK_FULL, and the empty conversation shows that the device was
  // never contacted.
  InjectFault("WriteFile", 0, 1, ERROR_DISK_FULL);
  EXPECT_FALSE(PrintStream(PrinterJob({0, 0})));
  ClearFaults();
  EXPECT_EQ(Conversation(), V{});
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), 1);
  EXPECT_EQ(LeftoverFiles(), V{});
}

TEST_F(NetmonJobTest, AJobDeletedMidwayStillGetsItsEnd) {
  // The first upload's answer is late; meanwhile the user deletes the job.
  ASSERT_EQ(device().core().faults().AddText("delay=1500@DATA"), "");
  // The thread starts before printing and waits until the device has seen the first DATA request.
  std::thread user = DeleteJobAtFirstUpload();
  EXPECT_FALSE(PrintStream(PrinterJob({0, 0, 0})));
  user.join();
  // Although the job was deleted, END is still sent after the one upload.
  EXPECT_EQ(Conversation(), (V{"CREATE", "DATA", "END"}));
  // The device got page 1 of three and closes the job as failed, as the
  // spooler does: not as completed.
  const auto held = device().core().Jobs();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].pages.size(), 1u);
  EXPECT_EQ(held[0].state, device::JobState::Failed) << held[0].outcome;
  EXPECT_EQ(LeftoverFiles(), V{});
}

TEST_F(NetmonJobTest, AfterANetworkFailureTheRestIsSwallowedAndCancelledOnce) {
  // The entry points driven directly, as a spooler that keeps writing does.
  ASSERT_EQ(device().core().faults().AddText("drop@ADD"), "");
  // Page 2 changes the paper, which produces ADD, and that is where the fault drops the
  // connection; pages 3 and 4 are left to be swallowed.
  const auto stream = PrinterJob({0, 9, 9, 9});
  const auto& m = Monitor();
  std::u16string portName = u"KP2_127.0.0.1", printer = kJobPrinter, doc = u"Swallowed", type = u"RAW";
  HANDLE port = nullptr;
  ASSERT_TRUE(m.table2->pfnOpenPort(m.hMonitor, portName.data(), &port));
  DOC_INFO_1W info{doc.data(), nullptr, type.data()};
  ASSERT_TRUE(m.table2->pfnStartDocPort(port, printer.data(), 1, 1, reinterpret_cast<LPBYTE>(&info)));
  std::size_t offset = 0;
  int failures = 0;
  while (offset < stream.size()) {
    DWORD written = 0;
    // Each write offers at most 1000 bytes.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(1000, stream.size() - offset));
    if (!m.table2->pfnWritePort(port, const_cast<std::uint8_t*>(stream.data() + offset), piece, &written)) {
      ++failures;
      // A failed write still reports the whole piece as taken, so offset moves on and the loop
      // ends. ASSERT_GT stops the test if a write takes nothing.
      EXPECT_EQ(written, piece);  // taken, though not printed
    }
    ASSERT_GT(written, 0u);
    offset += written;
  }
  // Failures happen at the drop and on the writes that follow it, so at least two are expected.
  EXPECT_GE(failures, 2);
  EXPECT_FALSE(m.table2->pfnEndDocPort(port));
  EXPECT_TRUE(m.table2->pfnClosePort(port));
  EXPECT_EQ(Conversation(), (V{"CREATE", "DATA", "ADD"}));
  EXPECT_EQ(ProgramMessages(1).size(), 1u);
  EXPECT_EQ(LeftoverFiles(), V{});
}

// Writes the whole stream to the port, as the spooler does, each write
// taking what it can.
void WriteWhole(const spooler::LoadedMonitor& m, HANDLE port, std::vector<std::uint8_t>& stream) {
  // Each call offers every remaining byte and offset advances by the amount written. A failing
  // ASSERT_TRUE returns only from this helper.
  for (std::size_t offset = 0; offset < stream.size();) {
    DWORD written = 0;
    ASSERT_TRUE(m.table2->pfnWritePort(port, stream.data() + offset, static_cast<DWORD>(stream.size() - offset),
                                       &written));
    offset += written;
  }
}

TEST_F(NetmonJobTest, StartDocPortTwiceKeepsTheFirstJob) {
  const auto& m = Monitor();
  std::u16string portName = u"KP2_127.0.0.1", printer = kJobPrinter, doc = u"Twice", type = u"RAW";
  HANDLE port = nullptr;
  ASSERT_TRUE(m.table2->pfnOpenPort(m.hMonitor, portName.data(), &port));
  DOC_INFO_1W info{doc.data(), nullptr, type.data()};
  ASSERT_TRUE(m.table2->pfnStartDocPort(port, printer.data(), 1, 1, reinterpret_cast<LPBYTE>(&info)));
  // The second StartDocPort also succeeds, yet the conversation shows a single CREATE and END. The
  // second EndDocPort succeeds as well.
  ASSERT_TRUE(m.table2->pfnStartDocPort(port, printer.data(), 1, 1, reinterpret_cast<LPBYTE>(&info)));
  auto stream = PrinterJob({0, 0});
  WriteWhole(m, port, stream);
  EXPECT_TRUE(m.table2->pfnEndDocPort(port));
  EXPECT_TRUE(m.table2->pfnEndDocPort(port));
  EXPECT_TRUE(m.table2->pfnClosePort(port));
  EXPECT_EQ(Conversation(), (V{"CREATE", "DATA", "DATA", "END"}));
}

TEST_F(NetmonJobTest, AJobThatCannotStartGivesBackWhatItTookAndLeavesThePortFree) {
  const auto& m = Monitor();
  std::u16string portName = u"KP2_127.0.0.1", printer = kJobPrinter;
  HANDLE port = nullptr;
  ASSERT_TRUE(m.table2->pfnOpenPort(m.hMonitor, portName.data(), &port));
  const struct {
    const char* what;
    const char* function;
    int skip;
    DWORD error;
  } failures[] = {{"the job's printer", "OpenPrinterW", 1, ERROR_INVALID_PRINTER_NAME},
                  {"the command library", "LoadLibraryW", 0, ERROR_MOD_NOT_FOUND},
                  {"its last function", "GetProcAddress", 19, ERROR_PROC_NOT_FOUND},
                  {"the encoder, after the command library", "LoadLibraryW", 1, ERROR_MOD_NOT_FOUND}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    InjectFault(failure.function, failure.skip, 1, failure.error);
    EXPECT_FALSE(m.table2->pfnStartDocPort(port, printer.data(), 1, 1, nullptr));
    // StartDocPort must hand the injected error back as the last error.
    EXPECT_EQ(GetLastError(), failure.error);
    ClearFaults();
    // Neither library may stay loaded after a failed start.
    EXPECT_EQ(GetModuleHandleW(u"qtxnpxml.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"qtxtoenc.dll"), nullptr);
    DWORD written = 0;
    std::uint8_t byte = 0;
    // A write on the port fails because no job was started; the expected error is
    // ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(m.table2->pfnWritePort(port, &byte, 1, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));  // no job on the port
  }

  // The same port must then run an ordinary one-page job without trouble.
  ASSERT_TRUE(m.table2->pfnStartDocPort(port, printer.data(), 1, 1, nullptr));
  auto stream = PrinterJob({0});
  WriteWhole(m, port, stream);
  EXPECT_TRUE(m.table2->pfnEndDocPort(port));
  EXPECT_TRUE(m.table2->pfnClosePort(port));
  EXPECT_EQ(Conversation(), (V{"CREATE", "DATA", "END"}));
}

TEST_F(NetmonJobTest, AJobNeverEndedGoesWithItsPortAndLeavesNothing) {
  auto page = pagestream::testing::MakePage(kPrinterDevId, 96, 64);
  page.info.BmpRotate = 1;  // its raster is collected in a file
  auto stream = pagestream::testing::EncodeRecord(page);
  const auto& m = Monitor();
  std::u16string portName = u"KP2_127.0.0.1", printer = kJobPrinter;
  HANDLE port = nullptr;
  ASSERT_TRUE(m.table2->pfnOpenPort(m.hMonitor, portName.data(), &port));
  ASSERT_TRUE(m.table2->pfnStartDocPort(port, printer.data(), 1, 1, nullptr));
  DWORD written = 0;
  // Only half of the record is written, so the job stays open in the middle of a page.
  ASSERT_TRUE(m.table2->pfnWritePort(port, stream.data(), static_cast<DWORD>(stream.size() / 2), &written));
  EXPECT_EQ(LeftoverFiles().size(), 2u);  // "Rot" and "Mmr"
  ShutdownSpooler();  // the monitor is unloaded with the job still open
  EXPECT_EQ(LeftoverFiles(), V{});
}

TEST_F(NetmonJobTest, ATracedJobKeepsItsPageFilesBehind) {
  // The ini file turns on PortMonitorTraceOut. The driver is installed again with K460.ini listed
  // among its files.
  WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\w32x86\\3\\K460.ini", "[Monitors]\r\nPortMonitorTraceOut=1\r\n");
  ASSERT_TRUE(InstallDriver({u"K460 Network Test", u"hbgraph.dll", u"", u"", u"", {u"K460.ini"}, u"", u"RAW"}));
  ASSERT_TRUE(PrintStream(PrinterJob({0, 0})));
  // Files are sorted by their first three characters and last three. Two pages leave 2 Mmr .tmp
  // files, 2 Bmt .bmp files and 1 Prt .tif file; the total of 5 rules out any other file.
  int mmr = 0, bitmaps = 0, tiffs = 0;
  for (const std::string& name : LeftoverFiles()) {
    const std::string prefix = name.substr(0, 3), extension = name.substr(name.size() - 3);
    if (prefix == "Mmr" && extension == "tmp") ++mmr;
    if (prefix == "Bmt" && extension == "bmp") ++bitmaps;
    if (prefix == "Prt" && extension == "tif") ++tiffs;
  }
  EXPECT_EQ(mmr, 2);
  EXPECT_EQ(bitmaps, 2);
  EXPECT_EQ(tiffs, 1);
  EXPECT_EQ(LeftoverFiles().size(), 5u);
}

}  // namespace
}  // namespace k460::testing
