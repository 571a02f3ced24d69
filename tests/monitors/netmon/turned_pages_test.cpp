// Pages the network monitor turns by a quarter, over the whole road: the
// host-based driver marks the sheet for turning, the spooler feeds its page
// stream to the monitor, and the emulated device gets the page. The device
// must be told the page's angle corrected by the turn, and its image must be
// the sheet turned in the direction the paper asks for.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "platform/engine/device_context.h"
#include "platform/spooler/capture.h"
#include "tests/driver/winnt/printer/src/km/hbgraph_test_support.h"
#include "tests/monitors/netmon/job_fixture.h"

namespace k460::testing {
namespace {

using engine::RGB;

// A page image in rows of the encoder's rule (whole 16-bit words), as
// NetmonJobTest::DevicePageRows reads the device's images.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rows;
};

std::uint32_t RowBytes16(int width) { return static_cast<std::uint32_t>((width + 15) / 16 * 2); }

// `sheet` turned by a quarter: right is clockwise, so the sheet's top row
// becomes the right-hand column; left is the other way round.
Image Turned(const Sheet& sheet, bool right) {
  const int w = sheet.header.Width, h = sheet.header.Height;
  Image image{h, w, std::vector<std::uint8_t>(std::size_t{RowBytes16(h)} * w, 0xFF)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!sheet.Black(x, y)) continue;
      const int tx = right ? h - 1 - y : y, ty = right ? x : w - 1 - x;
      image.rows[std::size_t(ty) * RowBytes16(h) + tx / 8] &= ~(0x80 >> (tx % 8));
    }
  return image;
}

// The ANGLE values of the device job's commands, in the order they came.
std::vector<int> LoggedAngles(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  static const std::regex angle("<ANGLE>(-?[0-9]+)</ANGLE>");
  std::vector<int> angles;
  for (auto it = std::sregex_iterator(all.begin(), all.end(), angle); it != std::sregex_iterator(); ++it)
    angles.push_back(std::stoi((*it)[1].str()));
  return angles;
}

class TurnedPagesTest : public NetmonJobTest {
 protected:
  // One page drawn by hbgraph with `devMode` into `printer`, with the mark
  // that tells the turns apart. `logAddress` names the printer's port.
  static bool DrawPage(HANDLE printer, const DEVMODEW* devMode, const std::u16string& logAddress) {
    auto dc = engine::DeviceContext::Open(u"hbgraph", printer, devMode, {kJobPrinter, logAddress});
    if (!dc) return false;
    bool ok = dc->StartDoc(u"Turned") && dc->StartPage();
    // An L in the upper left corner: no quarter turn maps it onto itself.
    ok = ok && dc->FillRect({60, 60, 460, 120}, RGB(0, 0, 0)) && dc->FillRect({60, 60, 120, 700}, RGB(0, 0, 0));
    ok = ok && dc->EndPage() && dc->EndDoc();
    dc->Close();
    return ok;
  }

  // The sheet hbgraph writes for `devMode`, caught before any port.
  static Sheet DriverSheet(const DEVMODEW* devMode) {
    HANDLE capture = OpenCapturePrinter();
    EXPECT_TRUE(DrawPage(capture, devMode, u"KP2_127.0.0.1"));
    const std::vector<Sheet> sheets = ReadSheets(CapturedOutput(capture));
    CloseHandle(capture);
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? Sheet{} : sheets[0];
  }

  // The same page printed on the network printer: through the spooler and
  // the monitor to the device.
  bool PrintToDevice(const DEVMODEW* devMode) {
    HANDLE printer = nullptr;
    std::u16string name = kJobPrinter;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
    const bool ok = DrawPage(printer, devMode, u"KP2_127.0.0.1");
    ClosePrinter(printer);
    return ok;
  }
};

TEST_F(TurnedPagesTest, SheetsTheDriverMarksForTurningReachTheDeviceTurnedWithTheirAngleCorrected) {
  using Settings = hostsettings::HostSettings;
  const struct {
    const char* name;
    std::function<void(Settings&)> settings;
    std::int16_t bmpRotate, angle;  // as the driver writes them
    bool right;
    int sent;  // the ANGLE the device is told
  } cases[] = {
      {"A5 portrait", [](Settings& s) { s.hsPaperIndex = 6; }, 1, 0, true, 90},
      {"stapled upper left", [](Settings& s) { s.blocks.hsStaple = 1, s.blocks.hsStaplePosition = 1; }, 3, 180, true,
       270},
      {"A6 landscape", [](Settings& s) { s.hsPaperIndex = 7, s.hsLandscape = 1; }, 1, 0, false, 270},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JobDevMode job;
    job.settings.hsResolutionIndex = 1;  // 300 dpi: the turn does not depend on it
    c.settings(job.settings);
    const DEVMODEW* devMode = job.Build();
    const Sheet sheet = DriverSheet(devMode);
    ASSERT_EQ(sheet.info.BmpRotate, c.bmpRotate);
    ASSERT_EQ(sheet.header.Angle, c.angle);

    ASSERT_TRUE(PrintToDevice(devMode));
    const auto held = device().core().Jobs();
    ASSERT_FALSE(held.empty());
    const device::DeviceJob& got = held.front();  // the newest
    EXPECT_EQ(got.state, device::JobState::Completed) << got.outcome;
    ASSERT_EQ(got.pages.size(), 1u);
    EXPECT_EQ(got.pages[0].angle, c.sent);
    EXPECT_EQ(LoggedAngles(root() / "device" / got.folder / "job.log"), std::vector<int>{c.sent});

    const Image expected = Turned(sheet, c.right);
    Image image;
    image.rows = DevicePageRows(got.folder, got.pages[0].image, &image.width, &image.height);
    EXPECT_EQ(image.width, expected.width);
    EXPECT_EQ(image.height, expected.height);
    EXPECT_TRUE(image.rows == expected.rows) << "the device's page is not the sheet turned "
                                             << (c.right ? "right" : "left");
  }
}

TEST_F(TurnedPagesTest, EachPageOfAJobIsToldItsOwnTurn) {
  // Page 2 is turned (A5), pages 1 and 3 are not: ADD announces the angle
  // of the turned page and takes it back for the next one.
  struct Page {
    std::int16_t paper, bmpRotate, angle;
  };
  std::vector<std::uint8_t> stream;
  std::uint32_t seed = 1;
  for (const Page& p : {Page{0, 0, 0}, Page{1, 1, 180}, Page{0, 0, 0}}) {
    auto page = pagestream::testing::MakePage(kPrinterDevId, 96, 64, seed++);
    page.header.Paper = p.paper;
    page.info.BmpRotate = p.bmpRotate;
    page.header.Angle = p.angle;
    const auto bytes = pagestream::testing::EncodeRecord(page);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  ASSERT_TRUE(PrintStream(stream));
  EXPECT_EQ(Conversation(), (std::vector<std::string>{"CREATE", "DATA", "ADD", "DATA", "ADD", "DATA", "END"}));
  const auto held = device().core().Jobs();
  ASSERT_EQ(held.size(), 1u);
  ASSERT_EQ(held[0].pages.size(), 3u);
  EXPECT_EQ(held[0].pages[0].angle, 0);
  EXPECT_EQ(held[0].pages[1].angle, 270);  // A5 turns right: 180 + 90
  EXPECT_EQ(held[0].pages[2].angle, 0);
  EXPECT_EQ(LoggedAngles(root() / "device" / held[0].folder / "job.log"), (std::vector<int>{0, 270, 0}));
}

}  // namespace
}  // namespace k460::testing
