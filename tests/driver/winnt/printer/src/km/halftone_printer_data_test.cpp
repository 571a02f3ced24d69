// The threshold set a real device enable takes from the printer's data:
// "DitherBase" and "DitherContrast" as an installer stores them, beside the
// job's density.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/winnt/printer/src/km/entry_points.h"
#include "driver/winnt/printer/src/km/halftone.h"
#include "platform/spooler/host.h"
#include "platform/engine/device_context.h"
#include "platform/spooler/spooler.h"
#include "tests/driver/winnt/printer/src/km/hbgraph_test_support.h"

namespace k460::hbgraph {
namespace {

constexpr int kJobDensity = -20;

// "DitherBase" byte by byte: s16 cell count, 144 thresholds (200 down to
// 57), s16 width, 144 order entries (5i mod 144), s16 trailer.
std::vector<std::uint8_t> StoredDitherBase(std::uint16_t width) {
  std::vector<std::uint8_t> value = {144, 0};
  for (int i = 0; i < 144; ++i) value.push_back(static_cast<std::uint8_t>(200 - i));
  value.push_back(static_cast<std::uint8_t>(width));
  value.push_back(static_cast<std::uint8_t>(width >> 8));
  for (int i = 0; i < 144; ++i) value.push_back(static_cast<std::uint8_t>(5 * i % 144));
  value.insert(value.end(), {0x34, 0x12});
  return value;
}

std::vector<std::uint8_t> CutShort(std::vector<std::uint8_t> value) {
  value.resize(value.size() - 10);
  return value;
}

class HalftonePrinterDataTest : public testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    DRVENABLEDATA data{};
    ASSERT_TRUE(EnableDriver(hostsettings::HostVariant::kHostBased, ENGINE_VERSION, sizeof(data), &data));
    // A printer of the host-based driver, whose data an installer has written to.
    ASSERT_TRUE(InstallDriver({kDriver, u"hbgraph.dll", u"hbui.dll", u"", u"", {u"K460.ini"}, u"", u"RAW"}));
    ASSERT_TRUE(AddPrinter({kPrinter, kDriver, u"FILE:"}));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, &defaults));
  }
  void TearDown() override {
    DisableDriver();
    if (printer_) ClosePrinter(printer_);
    ShutdownSpooler();
    LoadHalftone(DitherInputs{});
    MachineTest::TearDown();
  }

  void Store(std::u16string name, std::vector<std::uint8_t> value) {
    std::u16string sizeName = name + u"Size";
    DWORD size = static_cast<DWORD>(value.size());
    ASSERT_EQ(SetPrinterDataW(printer_, sizeName.data(), REG_DWORD, reinterpret_cast<BYTE*>(&size), 4), ERROR_SUCCESS);
    ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_BINARY, value.data(), size), ERROR_SUCCESS);
  }

  // Enables a device for a job with density kJobDensity and returns the
  // first matrix row it left behind.
  std::vector<int> EnabledMatrixRow() {
    testing::JobDevMode job;
    job.settings.blocks.hsDensity = kJobDensity;
    GDIINFO caps{};
    DEVINFO info{};
    HSURF patterns[HS_DDI_MAX] = {};
    std::u16string logAddress = u"CapturePort";
    DHPDEV dev = DrvEnablePDEV(const_cast<DEVMODEW*>(job.Build()), logAddress.data(), HS_DDI_MAX, patterns,
                               sizeof(caps), &caps, sizeof(info), &info, nullptr, nullptr, printer_);
    EXPECT_NE(dev, nullptr);
    if (dev) DrvDisablePDEV(dev);
    const std::uint8_t* row = Matrix().RowFor(0);
    return std::vector<int>(row, row + Matrix().width);
  }

  // Prints a black square and a grey 160 square (fill level 80) through the
  // spooler and the library as the driver host loads it, and returns the
  // share of black pixels of each, read back from the job's page record.
  std::pair<double, double> PrintedShares(std::int32_t density) {
    testing::JobDevMode job;
    job.settings.blocks.hsDensity = density;
    auto dc = engine::DeviceContext::Open(u"hbgraph.dll", printer_, job.Build(), {kPrinter, u"FILE:"});
    EXPECT_TRUE(dc) << GetLastError();
    if (!dc) return {};
    constexpr RECTL kBlackSquare{240, 240, 480, 480}, kGreySquare{600, 240, 840, 480};  // whole 12 x 12 periods
    EXPECT_TRUE(dc->StartDoc(u"Densities") && dc->StartPage());
    EXPECT_TRUE(dc->FillRect(kBlackSquare, engine::RGB(0, 0, 0)));
    EXPECT_TRUE(dc->FillRect(kGreySquare, engine::RGB(160, 160, 160)));
    EXPECT_TRUE(dc->EndPage() && dc->EndDoc());
    const DWORD jobId = dc->JobId();
    dc->Close();
    std::ifstream in(root() / "output" / ("K460_Halftone-" + std::to_string(jobId) + ".prn"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto sheets = testing::ReadSheets(bytes.str());
    EXPECT_EQ(sheets.size(), 1u);
    if (sheets.size() != 1) return {};
    const RECTL ink = sheets[0].BlackBounds();  // the black square's corner: the page's origin on the sheet
    const auto share = [&](const RECTL& r) {
      const RECTL at{ink.left + r.left - 240, ink.top + r.top - 240, ink.left + r.right - 240, ink.top + r.bottom - 240};
      return static_cast<double>(sheets[0].BlackIn(at)) / (240.0 * 240.0);
    };
    return {share(kBlackSquare), share(kGreySquare)};
  }

  static constexpr char16_t kDriver[] = u"Velkaro Ar+Vento2 K-410/460";
  static constexpr char16_t kPrinter[] = u"K460 Halftone";
  HANDLE printer_ = nullptr;
};

TEST_F(HalftonePrinterDataTest, DeviceEnableTakesTheStoredSetOnlyWithItsContrast) {
  // Row 0 of the stored set shifted by the contrast +5 (0x05): cell 0 holds
  // its first threshold and becomes 254, cell c holds 200 - 5c, plus 5.
  const std::vector<int> storedPlus5 = {254, 200, 195, 190, 185, 180, 175, 170, 165, 160, 155, 150};
  // Row 0 of the built-in matrix shifted by the job's -20.
  const std::vector<int> builtInMinus20 = {156, 173, 136, 105, 71, 60, 150, 168, 130, 109, 76, 64};
  const struct {
    const char* name;
    std::vector<std::uint8_t> base, contrast;  // empty: not stored
    std::vector<int> row0;
  } cases[] = {
      {"both", StoredDitherBase(12), {0x05}, storedPlus5},
      {"base only", StoredDitherBase(12), {}, builtInMinus20},
      {"contrast only", {}, {0x85}, builtInMinus20},
      {"width 0", StoredDitherBase(0), {0x05}, builtInMinus20},
      {"cut short", CutShort(StoredDitherBase(12)), {0x05}, builtInMinus20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char16_t* name : {u"DitherBase", u"DitherBaseSize", u"DitherContrast", u"DitherContrastSize"})
      DeletePrinterDataW(printer_, const_cast<char16_t*>(name));
    if (!c.base.empty()) Store(u"DitherBase", c.base);
    if (!c.contrast.empty()) Store(u"DitherContrast", c.contrast);
    EXPECT_EQ(EnabledMatrixRow(), c.row0);
  }
}

// What the stored set and the densities do to a printed page. Shares of
// black per 144 cells, worked from the sets: the built-in set leaves grey 0
// one white cell (its threshold 0) and keeps grey 160 white in the 92 cells
// whose threshold is at most 160; a job density of +10 raises thresholds
// 1..142 (cell 143 becomes 1), so black is solid and thresholds above 150
// (59 of them) cover grey 160; the stored set (200 down to 57) with a
// contrast of 0 has no threshold below 57 and 40 above 160.
TEST_F(HalftonePrinterDataTest, TheStoredSetAndTheDensityChangeThePrintedPage) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> base, contrast;
    std::int32_t density;
    int blackCells, greyCells;
  } cases[] = {
      {"built-in set", {}, {}, 0, 143, 52},
      {"job density +10", {}, {}, 10, 144, 59},
      {"stored set, contrast 0", StoredDitherBase(12), {0x00}, 0, 144, 40},
      {"stored set without contrast: built-in", StoredDitherBase(12), {}, 0, 143, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char16_t* name : {u"DitherBase", u"DitherContrast"}) DeletePrinterDataW(printer_, const_cast<char16_t*>(name));
    if (!c.base.empty()) Store(u"DitherBase", c.base);
    if (!c.contrast.empty()) Store(u"DitherContrast", c.contrast);
    const auto [black, grey] = PrintedShares(c.density);
    EXPECT_NEAR(black, c.blackCells / 144.0, 1e-9);
    EXPECT_NEAR(grey, c.greyCells / 144.0, 1e-9);
  }
}

}  // namespace
}  // namespace k460::hbgraph
