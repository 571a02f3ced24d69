// The network road with the printer in either of its modes: printing a job
// while it is spooled (the default), or after its last page is spooled.
// Jobs are written page by page, as a driver writes them; the device, on
// loopback, shows what reached it and when.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/spooler/host.h"
#include "tests/monitors/netmon/job_fixture.h"

namespace k460::testing {
namespace {

using V = std::vector<std::string>;

class SpoolingModesTest : public NetmonJobTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool whileSpooling() const { return GetParam(); }
  static std::vector<std::uint8_t> OnePage(std::int16_t paper) { return PrinterJob({paper}); }

  void SetUp() override {
    NetmonJobTest::SetUp();
    if (whileSpooling()) return;  // the printer's default
    std::u16string name = kJobPrinter;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &admin));
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->Attributes |= PRINTER_ATTRIBUTE_QUEUED;
    ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0));
    ClosePrinter(printer);
  }

  // Waits until the device has `uploads` page uploads; false when they never
  // come (after half a minute: a guard against hanging, not a measure).
  bool WaitForUploads(std::size_t uploads) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
      const V said = Conversation();
      if (static_cast<std::size_t>(std::count(said.begin(), said.end(), "DATA")) >= uploads) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

INSTANTIATE_TEST_SUITE_P(BothModes, SpoolingModesTest, ::testing::Bool(),
                         [](const auto& mode) { return mode.param ? "WhileSpooling" : "AfterLastPage"; });

// One job written a page record at a time.
class PagedJob {
 public:
  explicit PagedJob(const std::u16string& document) {
    std::u16string name = kJobPrinter, doc = document, type = u"RAW";
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    DOC_INFO_1W info{doc.data(), nullptr, type.data()};
    id_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(id_, 0u);
  }
  ~PagedJob() { ClosePrinter(printer_); }
  bool Write(const std::vector<std::uint8_t>& record) {
    DWORD written = 0;
    return WritePrinter(printer_, const_cast<std::uint8_t*>(record.data()), static_cast<DWORD>(record.size()),
                        &written);
  }
  bool Delete() { return SetJobW(printer_, id_, 0, nullptr, JOB_CONTROL_DELETE); }
  bool End() { return EndDocPrinter(printer_); }

 private:
  HANDLE printer_ = nullptr;
  DWORD id_ = 0;
};

// Printing while spooling, the device has the first page before the
// application ends the job; after the last page, it has nothing until then.
// Either way the job arrives whole.
TEST_P(SpoolingModesTest, TheFirstPageReachesTheDeviceBeforeTheEndOnlyWhilePrintingWhileSpooling) {
  PagedJob job(u"Paged");
  ASSERT_TRUE(job.Write(OnePage(0)));
  if (whileSpooling()) {
    ASSERT_TRUE(WaitForUploads(1)) << "the first page never reached the device while the job was spooled";
  } else {
    EXPECT_EQ(Conversation(), V{});
  }
  ASSERT_TRUE(job.Write(OnePage(9)));
  ASSERT_TRUE(job.Write(OnePage(9)));
  ASSERT_TRUE(job.End());
  EXPECT_EQ(Conversation(), (V{"CREATE", "DATA", "ADD", "DATA", "DATA", "END"}));
  const auto held = device().core().Jobs();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].pages.size(), 3u);
  EXPECT_EQ(held[0].state, device::JobState::Completed) << held[0].outcome;
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].delivered) << jobs[0].error;
}

// Deleted after its first page: printing while spooling, the device has
// that page and the job's end, and keeps the job as failed; after the last
// page, the device never hears of it.
TEST_P(SpoolingModesTest, AJobDeletedMidSpoolEndsAtTheDeviceOrNeverReachesIt) {
  PagedJob job(u"Deleted");
  ASSERT_TRUE(job.Write(OnePage(0)));
  if (whileSpooling()) {
    ASSERT_TRUE(WaitForUploads(1));
  }
  ASSERT_TRUE(job.Delete());
  EXPECT_FALSE(job.Write(OnePage(0)));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(job.End());
  if (whileSpooling()) {
    EXPECT_EQ(Conversation(), (V{"CREATE", "DATA", "END"}));
    const auto held = device().core().Jobs();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].state, device::JobState::Failed);
  } else {
    EXPECT_EQ(Conversation(), V{});
  }
  EXPECT_TRUE(FinishedJobs().at(0).status & JOB_STATUS_DELETED);
  EXPECT_EQ(LeftoverFiles(), V{});
}

// The network fails on page 2 while the application still writes: the
// monitor cancels the job once, the rest of the job is taken, and
// EndDocPrinter says the job did not get through.
TEST_P(SpoolingModesTest, ANetworkFailureMidJobCancelsItOnceAndTheApplicationFinishesWriting) {
  ASSERT_EQ(device().core().faults().AddText("drop@ADD"), "");
  PagedJob job(u"Failing");
  ASSERT_TRUE(job.Write(OnePage(0)));
  ASSERT_TRUE(job.Write(OnePage(9)));
  if (whileSpooling()) {
    ASSERT_TRUE(WaitForUploads(1));
  }
  EXPECT_TRUE(job.Write(OnePage(9)));
  EXPECT_TRUE(job.Write(OnePage(9)));
  EXPECT_FALSE(job.End());
  EXPECT_EQ(Conversation(), (V{"CREATE", "DATA", "ADD"}));
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].delivered);
  EXPECT_EQ(std::count(jobs[0].controls.begin(), jobs[0].controls.end(), JOB_CONTROL_CANCEL), 1);
  EXPECT_EQ(ProgramMessages(1).size(), 1u);
  EXPECT_EQ(LeftoverFiles(), V{});
}

}  // namespace
}  // namespace k460::testing
