// A printer that prints while a job is spooled: the port gets the job's
// data as the application writes it, one job at a time, and deleting,
// pausing and a failing port act on a job still being written. Overlap is
// shown by the port taking data before the application ends the document,
// never by timing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/base/internal.h"
#include "tests/platform/spooler/spooler_fixture.h"

namespace k460::testing {
namespace {

using PrintWhileSpoolingTest = SpoolerTest;

std::string Page(std::size_t size, std::uint32_t seed) {
  std::string data(size, '\0');
  std::mt19937 random(seed);
  for (auto& c : data) c = static_cast<char>(random());
  return data;
}

// One document on the monitor's printer, written page by page.
class Document {
 public:
  Document(HANDLE printer, const std::u16string& name) : printer_(printer) {
    std::u16string doc = name;
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    id_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(id_, 0u) << GetLastError();
  }
  DWORD id() const { return id_; }
  // WritePrinter's answer for the page.
  bool WritePage(const std::string& page) {
    StartPagePrinter(printer_);
    DWORD written = 0;
    const bool ok = WritePrinter(printer_, const_cast<char*>(page.data()), static_cast<DWORD>(page.size()), &written);
    EndPagePrinter(printer_);
    return ok;
  }
  bool Control(DWORD command) { return SetJobW(printer_, id_, 0, nullptr, command); }
  DWORD Status() {
    DWORD needed = 0;
    GetJobW(printer_, id_, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!needed || !GetJobW(printer_, id_, 1, buffer.data(), needed, &needed)) return 0;
    return reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status;
  }

 private:
  HANDLE printer_;
  DWORD id_ = 0;
};

std::size_t Find(const std::string& events, const std::string& line) { return events.find(line); }

TEST_F(PrintWhileSpoolingTest, ThePortGetsTheFirstPageBeforeTheDocumentEnds) {
  const std::string first = Page(5000, 1), second = Page(3000, 2);
  HANDLE h = Open(kMonitorPrinter);
  Document doc(h, u"two pages");
  ASSERT_TRUE(doc.WritePage(first));
  ASSERT_TRUE(WaitForPortData(first.size())) << "the port never got it while the job was spooled";
  EXPECT_NE(Find(PortMonitor().events, "StartDocPort TEST1: job " + std::to_string(doc.id())), std::string::npos);
  EXPECT_EQ(Find(PortMonitor().events, "EndDocPort"), std::string::npos);
  EXPECT_EQ(PortMonitor().startsWhileSpooling, 1);
  ASSERT_TRUE(doc.WritePage(second));
  ASSERT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  EXPECT_EQ(PortMonitor().data, first + second);
  const std::string& events = PortMonitor().events;
  EXPECT_LT(Find(events, "StartDocPort"), Find(events, "EndDocPort"));
  EXPECT_LT(Find(events, "EndDocPort"), Find(events, "ClosePort"));
  auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].delivered);
  EXPECT_EQ(jobs[0].bytesSpooled, first.size() + second.size());
}

// A printer set to print after the last page is spooled starts the port
// only once the application ended the document.
TEST_F(PrintWhileSpoolingTest, AQueuedPrinterStartsThePortAfterTheLastPage) {
  HANDLE admin = Open(kMonitorPrinter, PRINTER_ALL_ACCESS);
  DWORD needed = 0;
  GetPrinterW(admin, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(admin, 2, info.data(), needed, &needed));
  reinterpret_cast<PRINTER_INFO_2W*>(info.data())->Attributes |= PRINTER_ATTRIBUTE_QUEUED;
  ASSERT_TRUE(SetPrinterW(admin, 2, info.data(), 0));
  ClosePrinter(admin);
  const std::string data = Page(9000, 3);
  ASSERT_TRUE(PrintJob(kMonitorPrinter, data, 1000));
  EXPECT_EQ(PortMonitor().data, data);
  EXPECT_EQ(PortMonitor().startsWhileSpooling, 0);
}

TEST_F(PrintWhileSpoolingTest, AJobDeletedMidSpoolEndsOnThePortWithWhatItGot) {
  const std::string first = Page(4000, 4);
  HANDLE h = Open(kMonitorPrinter);
  Document doc(h, u"deleted");
  ASSERT_TRUE(doc.WritePage(first));
  ASSERT_TRUE(WaitForPortData(first.size())) << "the port never got it while the job was spooled";
  ASSERT_TRUE(doc.Control(JOB_CONTROL_DELETE));
  EXPECT_FALSE(doc.WritePage(Page(4000, 5)));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(EndDocPrinter(h));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  ClosePrinter(h);
  EXPECT_EQ(PortMonitor().data, first);
  EXPECT_NE(Find(PortMonitor().events, "EndDocPort TEST1:"), std::string::npos);
  auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].delivered);
  EXPECT_TRUE(jobs[0].status & JOB_STATUS_DELETED);
}

TEST_F(PrintWhileSpoolingTest, AJobDeletedBeforeItsFirstDataNeverReachesThePort) {
  HANDLE h = Open(kMonitorPrinter);
  Document doc(h, u"deleted early");
  ASSERT_TRUE(doc.Control(JOB_CONTROL_DELETE));
  EXPECT_FALSE(EndDocPrinter(h));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  ClosePrinter(h);
  EXPECT_EQ(Find(PortMonitor().events, "StartDocPort"), std::string::npos);
  auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].status & JOB_STATUS_DELETED);
}

// The port fails while the application still writes: the rest of the job is
// taken without being kept, the port is ended once, and EndDocPrinter says
// what the port said.
TEST_F(PrintWhileSpoolingTest, APortThatFailsMidSpoolEndsTheJobAndEndDocSaysWhy) {
  PortMonitor().failWrites = true;
  HANDLE h = Open(kMonitorPrinter);
  Document doc(h, u"failing");
  ASSERT_TRUE(doc.WritePage(Page(3000, 6)));
  ASSERT_TRUE(WaitForPortEvent("EndDocPort TEST1:")) << "the failing port never ended the job";
  EXPECT_TRUE(doc.WritePage(Page(3000, 7)));
  EXPECT_TRUE(doc.WritePage(Page(3000, 8)));
  EXPECT_FALSE(EndDocPrinter(h));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  ClosePrinter(h);
  EXPECT_EQ(PortMonitor().failedWrites, 1);
  const std::string& events = PortMonitor().events;
  EXPECT_EQ(Find(events, "EndDocPort"), events.rfind("EndDocPort"));
  auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].delivered);
  EXPECT_NE(jobs[0].error.find("WritePort"), std::string::npos) << jobs[0].error;
}

// A second job on the printer, ended while the first is still being
// written, waits for the first to end on the port: the port gets the two
// jobs whole, one after the other.
TEST_F(PrintWhileSpoolingTest, ASecondJobWaitsForTheFirstOnThePort) {
  const std::string a1 = Page(2000, 9), a2 = Page(2500, 10), b = Page(3000, 11);
  HANDLE ha = Open(kMonitorPrinter);
  Document first(ha, u"first");
  ASSERT_TRUE(first.WritePage(a1));
  ASSERT_TRUE(WaitForPortData(a1.size())) << "the port never got it while the job was spooled";

  HANDLE hb = Open(kMonitorPrinter);
  Document second(hb, u"second");
  ASSERT_TRUE(second.WritePage(b));
  bool secondEnded = false;
  std::thread ender([&] { secondEnded = EndDocPrinter(hb); });
  // The second job is all spooled, and still it has to wait.
  while (second.Status() & JOB_STATUS_SPOOLING) std::this_thread::yield();
  EXPECT_EQ(PortMonitor().data, a1);

  ASSERT_TRUE(first.WritePage(a2));
  ASSERT_TRUE(EndDocPrinter(ha));
  ender.join();
  EXPECT_TRUE(secondEnded);
  ClosePrinter(ha);
  ClosePrinter(hb);
  EXPECT_EQ(PortMonitor().data, a1 + a2 + b);
  const std::string& events = PortMonitor().events;
  const std::size_t startFirst = Find(events, "StartDocPort TEST1: job " + std::to_string(first.id()));
  const std::size_t startSecond = Find(events, "StartDocPort TEST1: job " + std::to_string(second.id()));
  ASSERT_NE(startSecond, std::string::npos);
  EXPECT_LT(startFirst, Find(events, "EndDocPort"));
  EXPECT_LT(Find(events, "EndDocPort"), startSecond);
  auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].jobId, first.id());
  EXPECT_EQ(jobs[1].jobId, second.id());
}

// A paused job is not started on its port however much is spooled; once
// resumed it prints, and pausing again holds back what comes next.
TEST_F(PrintWhileSpoolingTest, APausedJobWaitsUntilItIsResumed) {
  const std::string p1 = Page(2000, 12), p2 = Page(2000, 13), p3 = Page(2000, 14);
  HANDLE h = Open(kMonitorPrinter);
  Document doc(h, u"paused");
  ASSERT_TRUE(doc.Control(JOB_CONTROL_PAUSE));
  ASSERT_TRUE(doc.WritePage(p1));
  ASSERT_TRUE(doc.WritePage(p2));
  EXPECT_EQ(Find(PortMonitor().events, "StartDocPort"), std::string::npos);
  ASSERT_TRUE(doc.Control(JOB_CONTROL_RESUME));
  ASSERT_TRUE(WaitForPortData(p1.size() + p2.size())) << "the port never got it while the job was spooled";
  ASSERT_TRUE(doc.Control(JOB_CONTROL_PAUSE));
  ASSERT_TRUE(doc.WritePage(p3));
  EXPECT_EQ(PortMonitor().data.size(), p1.size() + p2.size());
  ASSERT_TRUE(doc.Control(JOB_CONTROL_RESUME));
  ASSERT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  EXPECT_EQ(PortMonitor().data, p1 + p2 + p3);
  auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].controls,
            (std::vector<DWORD>{JOB_CONTROL_PAUSE, JOB_CONTROL_RESUME, JOB_CONTROL_PAUSE, JOB_CONTROL_RESUME}));
}

// An application that gives up a job the port already started: the port
// ends it as a deleted job and the record says the application aborted it.
TEST_F(PrintWhileSpoolingTest, AnAbortedJobEndsOnThePortAsAborted) {
  HANDLE h = Open(kMonitorPrinter);
  Document doc(h, u"aborted");
  ASSERT_TRUE(doc.WritePage(Page(1500, 15)));
  ASSERT_TRUE(WaitForPortData(1500)) << "the port never got it while the job was spooled";
  ASSERT_TRUE(AbortPrinter(h));
  ClosePrinter(h);
  EXPECT_NE(Find(PortMonitor().events, "EndDocPort TEST1:"), std::string::npos);
  auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].delivered);
  EXPECT_EQ(jobs[0].error, "aborted by the application");
}

// A document printed to a file and given up by its application halfway
// leaves no file behind, though its file was started already.
TEST_F(PrintWhileSpoolingTest, AnAbortedJobLeavesNoHalfFile) {
  const std::u16string out = u"C:\\out\\half.prn";
  const std::filesystem::path file = HostPath(out);
  HANDLE h = Open(kFilePrinter);
  std::u16string name = u"half", output = out;
  DOC_INFO_1W info{name.data(), output.data(), nullptr};
  ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(h, const_cast<char*>("the first page"), 14, &written));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // a guard against hanging
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  ASSERT_TRUE(std::filesystem::exists(file)) << "the file was never started while the job was spooled";
  ASSERT_TRUE(AbortPrinter(h));
  ClosePrinter(h);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace k460::testing
