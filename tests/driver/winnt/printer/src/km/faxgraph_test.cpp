// The fax graphics library, loaded by name as the spooler's driver host
// loads it: the sheets of fax papers at the three fax resolutions, the page
// record fields in which the fax driver differs from the host-based one;
// and the fax threshold set, which no printer data or density moves, as a
// device enable of the library leaves it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "driver/winnt/printer/src/common/settings_codes.h"
#include "driver/winnt/printer/src/km/entry_points.h"
#include "driver/winnt/printer/src/km/halftone.h"
#include "platform/spooler/host.h"
#include "platform/spooler/spooler.h"
#include "tests/driver/winnt/printer/src/km/hbgraph_test_support.h"

namespace k460::testing {
namespace {

using namespace hostsettings;
using engine::DeviceContext;
using engine::RGB;

class FaxgraphTest : public HbgraphTest {
 protected:
  // The base fixture is given the fax library's name, so Open and PrintPages go through faxgraph.
  FaxgraphTest() : HbgraphTest(u"faxgraph") {}
};

// One fax sheet: the raster as the record gives it and where the page's
// printable area lands on it.
struct SheetCase {
  const char* what;
  std::int32_t paperIndex;       // position in the fax paper table
  bool landscape;
  std::int32_t printQuality;     // the job's dmPrintQuality
  std::int16_t resolution;       // as rendered and recorded
  std::int16_t paperCode;        // the record's `Paper`
  std::int16_t width, height;    // raster, pixels
  std::int16_t bmpRotate, orient;
  LONG placeX, placeY;           // the printable area's top left on the raster
  LONG printableWidth, printableHeight;
};

// Each case name states the rule it checks: 300 dpi falls back to 200, A5 at 600 dpi lies turned,
// and Executive landscape is not turned. Each expected value is compared exactly.
constexpr SheetCase kSheets[] = {
    {"A4 portrait at 200 dpi", 5, false, 200, 200, 0, 1728, 2276, 0, 0, 72, 4, 1582, 2268},
    {"A4 landscape at 200 dpi is turned by the monitor", 5, true, 200, 200, 0, 2276, 1728, 1, 0, 4, 72, 2268, 1582},
    {"300 dpi is not a fax resolution: 200", 5, false, 300, 200, 0, 1728, 2276, 0, 0, 72, 4, 1582, 2268},
    {"B4 portrait at 400 dpi", 8, false, 400, 400, 8, 4096, 5604, 0, 0, 96, 8, 3904, 5588},
    {"A5 portrait at 600 dpi lies turned", 6, false, 600, 600, 1, 3306, 5184, 1, 1, 12, 216, 3282, 4746},
    {"Letter landscape at 400 dpi", 0, true, 400, 400, 3, 4272, 3456, 1, 0, 8, 100, 4256, 3256},
    {"Executive landscape is not turned", 11, true, 200, 200, 13, 2432, 1386, 0, 1, 202, 4, 2028, 1378},
    {"A6 landscape at 200 dpi", 7, true, 200, 200, 2, 1728, 764, 0, 1, 316, 4, 1094, 756},
};

TEST_F(FaxgraphTest, EachPaperAndResolutionGivesItsFaxRasterWithThePrintableAreaAtTheRasterOffsets) {
  for (const SheetCase& c : kSheets) {
    SCOPED_TRACE(c.what);
    // Each case builds a fresh fax job and clears earlier captures, so sheets[0] is its only
    // sheet.
    JobDevMode job(HostVariant::kFax);
    job.settings.hsPaperIndex = c.paperIndex;
    job.settings.hsLandscape = c.landscape ? 1 : 0;
    CapturedOutputReset();
    LONG printableWidth = 0, printableHeight = 0;
    // Sets quality, y resolution and log pixels to one value, so the device mode asks for a single
    // resolution.
    const auto quality = [&c](HostDevMode& d) {
      d.dm.dmPrintQuality = d.dm.dmYResolution = d.dm.dmLogPixels = static_cast<std::int16_t>(c.printQuality);
    };
    auto sheets = PrintPages(job.Build(quality), 1, [&](DeviceContext& dc, int) {
      // The printable size is read from Caps during the page, then compared with the table and
      // used for the fill.
      printableWidth = static_cast<LONG>(dc.Caps().ulHorzRes);
      printableHeight = static_cast<LONG>(dc.Caps().ulVertRes);
      ASSERT_TRUE(dc.FillRect({0, 0, printableWidth, printableHeight}, RGB(0, 0, 0)));
    });
    ASSERT_EQ(sheets.size(), 1u);
    const Sheet& sheet = sheets[0];
    EXPECT_EQ(printableWidth, c.printableWidth);
    EXPECT_EQ(printableHeight, c.printableHeight);
    EXPECT_EQ(sheet.header.Resolution, c.resolution);
    EXPECT_EQ(sheet.info.dmLogPixels, c.resolution);
    EXPECT_EQ(sheet.header.Paper, c.paperCode);
    EXPECT_EQ(sheet.header.Width, c.width);
    EXPECT_EQ(sheet.header.Height, c.height);
    EXPECT_EQ(sheet.info.BmpRotate, c.bmpRotate);
    EXPECT_EQ(sheet.header.Orient, c.orient);
    // For example, width 1728 gives (1728 + 31) / 32 * 4 = 216 bytes per row, and width 2276 gives
    // 2307 / 32 * 4 = 288.
    EXPECT_EQ(sheet.rowBytes, static_cast<std::uint32_t>((c.width + 31) / 32 * 4)) << "rows padded to 32 bits";
    const RECTL bounds = sheet.BlackBounds();
    EXPECT_EQ(bounds.left, c.placeX);
    EXPECT_EQ(bounds.top, c.placeY);
    EXPECT_EQ(bounds.right, c.placeX + c.printableWidth);
    EXPECT_EQ(bounds.bottom, c.placeY + c.printableHeight);
    // An exact count together with exact bounds shows the fill covers the printable rectangle and
    // nothing beyond it.
    EXPECT_EQ(sheet.BlackCount(), static_cast<std::uint64_t>(c.printableWidth) * c.printableHeight);
  }
}

TEST_F(FaxgraphTest, TheRecordNamesTheFaxDriverAndKeepsTheStoredOutputValues) {
  struct Case {
    const char* what;
    // Each case only edits settings and checks the record of one blank page; the identity case
    // leaves settings empty.
    std::function<void(HostSettings&)> settings;
    std::function<void(const Sheet&)> expect;
  } cases[] = {
      {"identity",
       {},
       [](const Sheet& s) {
         EXPECT_EQ(s.info.DevId, 4);
         EXPECT_EQ(std::u16string(s.info.DriverName), u"Velkaro Ar+Vento2 K-410/460Fax");
       }},
      {"staple and punch asked for: no finishing",
       [](HostSettings& s) {
         s.blocks.hsStaple = 1;
         s.blocks.hsStaplePosition = 1;
         s.blocks.hsPunch = 1;
         s.blocks.hsPunchPosition = 2;
       },
       [](const Sheet& s) {
         EXPECT_EQ(s.info.BmpRotate, 0);
         EXPECT_EQ(s.header.Staple, 0);
         EXPECT_EQ(s.header.StaplePoint, 0);
         EXPECT_EQ(s.header.Punch, 0);
         EXPECT_EQ(s.header.PunchHoles, 0);
         EXPECT_EQ(s.header.Angle, 0);
         EXPECT_EQ(s.header.Collated, 0) << "stapling collates only on the printer";
       }},
      {"the finisher leaves the output bin as chosen",
       [](HostSettings& s) {
         s.blocks.hsFinisher = 1;
         s.blocks.hsOutbin = 1;
       },
       [](const Sheet& s) { EXPECT_EQ(s.header.Outbin, 1); }},
      {"two copies in duplex keep the collate setting, the binding as stored",
       [](HostSettings& s) {
         s.hsCopies = 2;
         s.blocks.hsDuplex = 1;
         s.blocks.hsDuplexBinding = 2;
       },
       [](const Sheet& s) {
         EXPECT_EQ(s.header.CopyNum, 2);
         EXPECT_EQ(s.header.Collated, 0);
         EXPECT_EQ(s.header.Duplex, 1);
         EXPECT_EQ(s.header.DuplexBinding, 2);
       }},
      {"automatic fax fields",
       [](HostSettings& s) {
         std::strcpy(s.blocks.hsFaxPassword, "pw1234");
         s.blocks.hsFaxAuto = 1;
         s.blocks.hsFaxItem = 4;
         s.blocks.hsFaxTxDocList = 1;
       },
       [](const Sheet& s) {
         EXPECT_EQ(std::string(s.header.FaxPassword), "pw1234");
         EXPECT_EQ(s.header.FaxAuto, 1);
         EXPECT_EQ(s.header.FaxItem, 4);
         EXPECT_EQ(s.header.FaxTxDocList, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JobDevMode job(HostVariant::kFax);
    // An empty std::function is skipped, leaving the fax defaults in place.
    if (c.settings) c.settings(job.settings);
    CapturedOutputReset();
    auto sheets = PrintPages(job.Build(), 1);
    ASSERT_EQ(sheets.size(), 1u);
    c.expect(sheets[0]);
  }
}

// The matrix the fax set expands to, row 0 at the top.
constexpr int kFaxMatrix[12][12] = {
    {199, 216, 160, 106, 47, 32, 193, 209, 152, 116, 53, 37},
    {253, 237, 181, 65, 10, 2, 250, 234, 174, 71, 13, 3},
    {245, 228, 138, 85, 20, 5, 242, 223, 130, 94, 24, 6},
    {95, 39, 25, 190, 207, 149, 105, 44, 30, 183, 201, 141},
    {55, 6, 1, 249, 233, 171, 62, 9, 2, 246, 229, 163},
    {74, 14, 3, 241, 222, 127, 82, 18, 4, 238, 217, 117},
    {195, 212, 156, 113, 50, 35, 198, 214, 157, 109, 49, 34},
    {251, 235, 176, 70, 12, 3, 252, 236, 178, 67, 11, 2},
    {243, 225, 132, 91, 22, 5, 244, 226, 135, 88, 20, 5},
    {102, 42, 28, 186, 204, 143, 98, 41, 26, 189, 206, 146},
    {61, 8, 1, 247, 230, 166, 58, 7, 1, 248, 232, 168},
    {80, 17, 4, 239, 219, 121, 77, 15, 4, 240, 220, 124},
};

// A printer of the fax driver with a threshold set and a contrast in its
// data, as an installer of the host-based driver would leave them; the
// library's device enable is called as the engine calls it.
class FaxThresholdTest : public MachineTest {
 protected:
  // The fax variant is enabled through hbgraph's entry points, then the driver and printer are
  // installed. The printer is opened with full access so printer data can be written.
  void SetUp() override {
    MachineTest::SetUp();
    DRVENABLEDATA data{};
    ASSERT_TRUE(hbgraph::EnableDriver(HostVariant::kFax, ENGINE_VERSION, sizeof(data), &data));
    ASSERT_TRUE(InstallDriver({kDriver, u"faxgraph.dll", u"faxui.dll", u"", u"", {u"K460F.ini"}, u"", u"RAW"}));
    ASSERT_TRUE(AddPrinter({kPrinter, kDriver, u"FILE:"}));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, &defaults));
  }
  void TearDown() override {
    // The driver is disabled before the printer is closed and the spooler shut down.
    hbgraph::DisableDriver();
    if (printer_) ClosePrinter(printer_);
    ShutdownSpooler();
    MachineTest::TearDown();
  }

  void Store(std::u16string name, std::vector<std::uint8_t> value) {
    std::u16string sizeName = name + u"Size";
    DWORD size = static_cast<DWORD>(value.size());
    // Writes the length first under "<name>Size" as a 4-byte REG_DWORD, then the bytes under the
    // name itself. A failed ASSERT returns from this helper only.
    ASSERT_EQ(SetPrinterDataW(printer_, sizeName.data(), REG_DWORD, reinterpret_cast<BYTE*>(&size), 4), ERROR_SUCCESS);
    ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_BINARY, value.data(), size), ERROR_SUCCESS);
  }

  // The same name as the DriverName the fax record carries in the test above.
  static constexpr char16_t kDriver[] = u"Velkaro Ar+Vento2 K-410/460Fax";
  static constexpr char16_t kPrinter[] = u"K460 Fax";
  HANDLE printer_ = nullptr;
};

TEST_F(FaxThresholdTest, DeviceEnableTakesTheFaxSetWhateverThePrinterDataAndDensitySay) {
  // A usable set (144 thresholds from 200 down, order 5i mod 144) with a contrast.
  std::vector<std::uint8_t> base = {144, 0};
  // The thresholds run 200, 199, down to 57.
  for (int i = 0; i < 144; ++i) base.push_back(static_cast<std::uint8_t>(200 - i));
  base.insert(base.end(), {12, 0});
  // 5 and 144 share no factor, so 5i mod 144 visits each of 0 to 143 exactly once.
  for (int i = 0; i < 144; ++i) base.push_back(static_cast<std::uint8_t>(5 * i % 144));
  base.insert(base.end(), {0, 0});
  const struct {
    const char* what;
    bool stored;
    std::int32_t density;
  } cases[] = {{"plain", false, 0}, {"printer data", true, 0}, {"density", false, -20}, {"both", true, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored) {
      Store(u"DitherBase", base);
      Store(u"DitherContrast", {0x05});
    }
    JobDevMode job(HostVariant::kFax);
    job.settings.blocks.hsDensity = c.density;
    GDIINFO caps{};
    DEVINFO info{};
    HSURF patterns[HS_DDI_MAX] = {};
    std::u16string logAddress = u"FILE:";
    // The device is enabled the way the engine enables it, with the built job's device mode and
    // FILE: as the port. It is disabled at once, since only the matrix it leaves behind is read.
    DHPDEV dev = hbgraph::DrvEnablePDEV(const_cast<DEVMODEW*>(job.Build()), logAddress.data(), HS_DDI_MAX, patterns,
                                        sizeof(caps), &caps, sizeof(info), &info, nullptr, nullptr, printer_);
    ASSERT_NE(dev, nullptr);
    hbgraph::DrvDisablePDEV(dev);
    // Matrix() still returns the set that the enable chose after DrvDisablePDEV; every case must
    // match kFaxMatrix cell by cell.
    const hbgraph::DitherMatrix& m = hbgraph::Matrix();
    ASSERT_EQ(m.width, 12);
    ASSERT_EQ(m.rows, 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) EXPECT_EQ(m.RowFor(y)[x], kFaxMatrix[y][x]) << "row " << y << ", column " << x;
  }
}

}  // namespace
}  // namespace k460::testing
