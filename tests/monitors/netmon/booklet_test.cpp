// Booklet jobs over the whole road from the spooler on: the network monitor
// holds the pages back and, at the job's end, sends sheet sides to the
// emulated device, each made of two pages, the backs of portrait sheets
// half-turned and pages that ask for it turned by a quarter. Every side the
// device keeps is checked pixel by pixel against the pages combined here;
// every failure ends the job once, with the END it owes and no file left.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>
#include <utility>

#include "formats/page_stream/page_codes.h"
#include "platform/base/host.h"
#include "platform/spooler/host.h"
#include "tests/monitors/netmon/job_fixture.h"

namespace k460::testing {
namespace {

using pagestream::testing::TestPage;
using V = std::vector<std::string>;

struct Layout {
  std::int16_t orient = 0;  // 0 portrait
  std::int16_t bmpRotate = 0;
  std::int16_t paper = 0;  // A4
  std::int16_t angle = 0;
};

constexpr std::int16_t kWidth = 100, kHeight = 40;  // rows that do not fill 16 bits

std::vector<TestPage> BookletPages(int count, const Layout& layout) {
  std::vector<TestPage> pages;
  for (int i = 0; i < count; ++i) {
    TestPage page = pagestream::testing::MakePage(kPrinterDevId, kWidth, kHeight, static_cast<std::uint32_t>(i + 1));
    page.header.MultPagePrint = pagestream::kMultPageBooklet;
    page.header.Orient = layout.orient;
    page.header.Paper = layout.paper;
    page.header.Angle = layout.angle;
    page.info.BmpRotate = layout.bmpRotate;
    pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<std::uint8_t> Stream(const std::vector<TestPage>& pages) {
  std::vector<std::uint8_t> stream;
  for (const TestPage& page : pages) {
    const auto bytes = pagestream::testing::EncodeRecord(page);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  return stream;
}

bool Black(const TestPage& page, int x, int y) {
  const std::size_t pitch = page.raster.size() / static_cast<std::size_t>(page.header.Height);
  return !(page.raster[std::size_t(y) * pitch + x / 8] & (0x80 >> (x % 8)));
}

// A page image in 16-bit rows, white padding, as DevicePageRows reads them.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rows;
};

enum class Turn { None, Right, Left };

// The side the device should get: both pages' black pixels, then turned by
// half (x, y from W-1-x, H-1-y), then by a quarter (right: the top row
// becomes the right-hand column).
Image ExpectedSide(const TestPage& a, const TestPage* b, bool halfTurn, Turn turn) {
  const int w = a.header.Width, h = a.header.Height;
  Image image;
  image.width = turn == Turn::None ? w : h;
  image.height = turn == Turn::None ? h : w;
  const int rowBytes = (image.width + 15) / 16 * 2;
  image.rows.assign(std::size_t(rowBytes) * image.height, 0xFF);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = halfTurn ? w - 1 - x : x, sy = halfTurn ? h - 1 - y : y;
      if (!Black(a, sx, sy) && !(b && Black(*b, sx, sy))) continue;
      int tx = x, ty = y;
      if (turn == Turn::Right) tx = h - 1 - y, ty = x;
      if (turn == Turn::Left) tx = y, ty = w - 1 - x;
      image.rows[std::size_t(ty) * rowBytes + tx / 8] &= ~(0x80 >> (tx % 8));
    }
  return image;
}

int Count(const std::vector<DWORD>& controls, DWORD control) {
  return static_cast<int>(std::count(controls.begin(), controls.end(), control));
}

struct SidesCase {
  const char* name;
  int pages;
  Layout layout;
  std::vector<std::pair<int, int>> sides;  // pages of each side, 0 blank
  std::vector<int> halfTurned;             // sides
  Turn turn;
  int angle;  // the ANGLE the device is told
};

void PrintTo(const SidesCase& c, std::ostream* out) { *out << c.name; }

class BookletSidesTest : public NetmonJobTest, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(BookletSidesTest, TheDeviceGetsTheComposedSidesPixelForPixel) {
  const SidesCase& c = GetParam();
  const std::vector<TestPage> pages = BookletPages(c.pages, c.layout);
  SetDespoolPieceSize(777, 5);  // pages cut anywhere
  EXPECT_TRUE(PrintStream(Stream(pages)));

  V expected{"CREATE"};
  expected.insert(expected.end(), c.sides.size(), "DATA");
  expected.push_back("END");
  EXPECT_EQ(Conversation(), expected);
  const auto held = device().core().Jobs();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].state, device::JobState::Completed) << held[0].outcome;
  ASSERT_EQ(held[0].pages.size(), c.sides.size());
  for (std::size_t i = 0; i < c.sides.size(); ++i) {
    const int side = static_cast<int>(i + 1);
    SCOPED_TRACE("side " + std::to_string(side));
    const auto [first, second] = c.sides[i];
    const bool halfTurn = std::count(c.halfTurned.begin(), c.halfTurned.end(), side) > 0;
    const Image want = ExpectedSide(pages[first - 1], second ? &pages[second - 1] : nullptr, halfTurn, c.turn);
    Image got;
    got.rows = DevicePageRows(held[0].folder, held[0].pages[i].image, &got.width, &got.height);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_TRUE(got.rows == want.rows) << "the side is not pages " << first << " and " << second
                                       << (halfTurn ? " half-turned" : "");
    EXPECT_EQ(held[0].pages[i].angle, c.angle);
  }
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), 0) << jobs[0].error;
  EXPECT_EQ(LeftoverFiles(), V{});
}

INSTANTIATE_TEST_SUITE_P(
    Booklets, BookletSidesTest,
    ::testing::Values(
        SidesCase{"OnePage", 1, {}, {{1, 0}}, {}, Turn::None, 0},
        SidesCase{"TwoPages", 2, {}, {{1, 0}, {2, 0}}, {2}, Turn::None, 0},
        SidesCase{"ThreePages", 3, {}, {{1, 0}, {2, 3}}, {2}, Turn::None, 0},
        SidesCase{"FivePages", 5, {}, {{1, 0}, {2, 0}, {3, 0}, {4, 5}}, {2, 4}, Turn::None, 0},
        SidesCase{"SixPages", 6, {}, {{1, 0}, {2, 0}, {3, 6}, {4, 5}}, {2, 4}, Turn::None, 0},
        SidesCase{"EightPages", 8, {}, {{1, 8}, {2, 7}, {3, 6}, {4, 5}}, {2, 4}, Turn::None, 0},
        SidesCase{"LandscapeIsNeverHalfTurned", 4, {1}, {{1, 4}, {2, 3}}, {}, Turn::None, 0},
        SidesCase{"TurnedLeftOnA4", 4, {0, 1, 0, 0}, {{1, 4}, {2, 3}}, {2}, Turn::Left, 270},
        SidesCase{"TurnedRightOnB5", 4, {0, 1, 9, 0}, {{1, 4}, {2, 3}}, {2}, Turn::Right, 90},
        SidesCase{"Angle270TurnedRightBecomes0", 3, {0, 3, 0, 270}, {{1, 0}, {2, 3}}, {2}, Turn::Right, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Sides that cannot be made or sent end the booklet there: the device job
// is ended when it was opened, and the job cancelled once.
struct FaultCase {
  const char* name;
  const char* faults;
  int pages;
  int oddPage;  // a page of another size; 0 none
  V conversation;
  int devicePages;
  int writeErrorMessages;  // message 316
  const char* reason;      // what the spooler is told, "" nothing
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class BookletFaultTest : public NetmonJobTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BookletFaultTest, EndsTheJobOnceWithNothingLeft) {
  const FaultCase& c = GetParam();
  ASSERT_EQ(device().core().faults().AddText(c.faults), "");
  std::vector<TestPage> pages = BookletPages(c.pages, {});
  if (c.oddPage) {
    TestPage& odd = pages[c.oddPage - 1];
    odd = pagestream::testing::MakePage(kPrinterDevId, kWidth, kHeight + 1, 99);
    odd.header.MultPagePrint = pagestream::kMultPageBooklet;
  }
  EXPECT_FALSE(PrintStream(Stream(pages)));

  EXPECT_EQ(Conversation(), c.conversation);
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), 1);
  EXPECT_NE(jobs[0].error.find(c.reason), std::string::npos) << jobs[0].error;
  EXPECT_EQ(ProgramMessages(c.writeErrorMessages).size(), static_cast<std::size_t>(c.writeErrorMessages));
  EXPECT_EQ(LeftoverFiles(), V{});
  const auto held = device().core().Jobs();
  ASSERT_EQ(held.size(), c.conversation.empty() ? 0u : 1u);
  if (held.empty()) return;
  EXPECT_EQ(held[0].pages.size(), static_cast<std::size_t>(c.devicePages));
  EXPECT_NE(held[0].state, device::JobState::Completed) << held[0].outcome;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BookletFaultTest,
    ::testing::Values(
        FaultCase{"SecondPageOfTheLastSideDiffers", "", 5, 5, V{"CREATE", "DATA", "DATA", "DATA", "END"}, 3, 0,
                  "the booklet stopped at side 4 (page 4 and 5): page 5 (100 x 41) is not of the size of page 4 "
                  "(100 x 40)"},
        FaultCase{"SecondPageOfTheFirstSideDiffers", "", 4, 4, V{}, 0, 0,
                  "side 1 (page 1 and 4): page 4 (100 x 41) is not of the size of page 1"},
        FaultCase{"ConnectionDroppedOnSide2", "delay=1@DATA drop@DATA", 6, 0, V{"CREATE", "DATA", "DATA"}, 2, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetmonJobTest, ABookletDeletedBetweenItsSidesStopsAndStillGetsItsEnd) {
  // The first side's answer is late; meanwhile the user deletes the job.
  ASSERT_EQ(device().core().faults().AddText("delay=1500@DATA"), "");
  std::thread user = DeleteJobAtFirstUpload();
  EXPECT_FALSE(PrintStream(Stream(BookletPages(8, {}))));
  user.join();
  EXPECT_EQ(Conversation(), (V{"CREATE", "DATA", "END"}));
  const auto held = device().core().Jobs();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].pages.size(), 1u);
  EXPECT_EQ(held[0].state, device::JobState::Failed) << held[0].outcome;
  const auto jobs = FinishedJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), 0);  // the user ended it
  EXPECT_EQ(LeftoverFiles(), V{});
}

// Every temporary file of a booklet failing in turn, from the first "Bok"
// file to the last side's: each job ends printed, or cancelled once with
// the END it owes, and leaves nothing behind. A file the command library
// cannot read while it posts an upload fails the post: that job is broken,
// as after any failed post, says so once (message 316) and owes no END.
TEST_F(NetmonJobTest, ABookletWhoseTemporaryFilesFailAnywhereEndsCleanly) {
  const auto stream = Stream(BookletPages(3, {}));
  std::size_t writeErrors = 0;
  for (const char* function : {"GetTempFileNameW", "CreateFileW", "WriteFile", "ReadFile"}) {
    bool failedAfterCreate = false;
    for (int skip = 0;; ++skip) {
      SCOPED_TRACE(std::string(function) + " failing after " + std::to_string(skip) + " calls");
      ASSERT_LT(skip, 200) << "the job never got past the failure";
      device().core().ClearReceived();
      ClearFinishedJobs();
      InjectFault(function, skip, 1, ERROR_DISK_FULL);
      const bool printed = PrintStream(stream);
      ClearFaults();
      const V conversation = Conversation();
      const auto jobs = FinishedJobs();
      ASSERT_EQ(jobs.size(), 1u);
      EXPECT_EQ(Count(jobs[0].controls, JOB_CONTROL_CANCEL), printed ? 0 : 1);
      EXPECT_EQ(LeftoverFiles(), V{});
      if (!conversation.empty() && conversation.back() != "END") {
        ++writeErrors;
        EXPECT_EQ(ProgramMessages(writeErrors).size(), writeErrors) << "a failed post shows message 316";
      }
      if (printed) {
        EXPECT_EQ(conversation, (V{"CREATE", "DATA", "DATA", "END"}));
        break;
      }
      failedAfterCreate |= !conversation.empty();
    }
    EXPECT_TRUE(failedAfterCreate) << "no failure fell between the sides";
  }
}

TEST_F(NetmonJobTest, ATracedBookletKeepsItsPageAndSideFilesBehind) {
  WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\w32x86\\3\\K460.ini",
                   "[Monitors]\r\nPortMonitorTraceOut=1\r\n");
  ASSERT_TRUE(InstallDriver({u"K460 Network Test", u"hbgraph.dll", u"", u"", u"", {u"K460.ini"}, u"", u"RAW"}));
  ASSERT_TRUE(PrintStream(Stream(BookletPages(5, {}))));
  std::map<std::string, int> kept;  // "prefix.extension"
  for (const std::string& name : LeftoverFiles()) ++kept[name.substr(0, 3) + "." + name.substr(name.size() - 3)];
  // Per page its "Bok" file and its bitmap; per side (4) the composed side,
  // its half-turned copy and its MMR data; one TIFF of the sides.
  EXPECT_EQ(kept, (std::map<std::string, int>{
                      {"Bok.tmp", 5}, {"Bmt.bmp", 5}, {"Tmp.tmp", 4}, {"18R.tmp", 4}, {"Mmr.tmp", 4}, {"BKL.tif", 1}}));
}

}  // namespace
}  // namespace k460::testing
