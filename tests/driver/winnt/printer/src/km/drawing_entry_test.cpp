// The drawing entry points called the way the engine calls them, for what
// no device-context call produces: glyphs of raster fonts, ROP4s whose two
// operations differ, and run-length compressed sources. The device draws
// into its own sheet, shown to the engine as a one-bit bitmap.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "driver/winnt/printer/src/km/device_instance.h"
#include "driver/winnt/printer/src/km/entry_points.h"
#include "platform/spooler/capture.h"
#include "tests/driver/winnt/printer/src/km/halftone_expectations.h"

namespace k460::hbgraph {
namespace {

using testing::kPageX;
using testing::kPageY;

// Calls the library's Drv entry points directly on a device enabled with no device mode. The
// fixture allocates the device's sheet itself.
class DrawingEntryTest : public testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    DRVENABLEDATA data{};
    // The driver must be enabled, here as the host-based variant, before DrvEnablePDEV.
    ASSERT_TRUE(EnableDriver(hostsettings::HostVariant::kHostBased, ENGINE_VERSION, sizeof(data), &data));
    printer_ = OpenCapturePrinter();
    GDIINFO caps{};
    DEVINFO info{};
    dev_ = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof(caps), &caps, sizeof(info), &info, nullptr, nullptr,
                         printer_);
    ASSERT_NE(dev_, nullptr);
    // The returned handle is the library's HbDevice, so the tests reach its geometry and sheet
    // directly.
    device_ = reinterpret_cast<HbDevice*>(dev_);
    const DeviceGeometry& g = device_->geometry;
    // No document or page is started, so the sheet and scratch buffers are allocated here, each of
    // sheetBytes.
    device_->sheet.reset(new std::uint8_t[g.sheetBytes]);
    device_->scratch.reset(new std::uint8_t[g.sheetBytes]);
    // 0xFF is all white: a 0 bit is black, as Black and BlackCount read it.
    std::memset(device_->sheet.get(), 0xFF, g.sheetBytes);
    device_->logicalPages = 1;  // the first page of the document
    // The engine bitmap wraps the sheet's own memory, so drawing through surface_ lands in
    // device_->sheet.
    bitmap_ = reinterpret_cast<HSURF>(
        EngCreateBitmap({g.surface.width, g.surface.height}, g.bytesPerRow, BMF_1BPP, BMF_TOPDOWN, device_->sheet.get()));
    surface_ = EngLockSurface(bitmap_);
    ASSERT_NE(surface_, nullptr);
    // Links the surface to the device, so the Drv calls find it through dhpdev.
    surface_->dhpdev = dev_;
  }
  void TearDown() override {
    // Teardown releases in the reverse order of SetUp: surface, bitmap, device, driver, then
    // printer handle.
    if (surface_) EngUnlockSurface(surface_);
    if (bitmap_) EngDeleteSurface(bitmap_);
    if (dev_) DrvDisablePDEV(dev_);
    DisableDriver();
    CloseHandle(printer_);
    MachineTest::TearDown();
  }
  // Page pixel (x, y) on the sheet.
  bool Black(LONG x, LONG y) const {
    // Shifts page coordinates by kPageX and kPageY onto the sheet. Bits run from the most
    // significant bit first within each byte.
    const std::uint8_t* row = device_->sheet.get() + static_cast<std::ptrdiff_t>(y + kPageY) * device_->geometry.bytesPerRow;
    return !((row[(x + kPageX) / 8] >> (7 - (x + kPageX) % 8)) & 1);
  }
  std::uint64_t BlackCount() const {
    std::uint64_t n = 0;
    // Counts 0 bits over the whole sheet, margins included, so stray ink anywhere is caught.
    for (std::size_t i = 0; i < device_->geometry.sheetBytes; ++i) n += 8 - std::popcount(device_->sheet[i]);
    return n;
  }

  HANDLE printer_ = nullptr;
  DHPDEV dev_ = nullptr;
  HbDevice* device_ = nullptr;
  HSURF bitmap_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// An 8 x 8 glyph: a frame with an empty middle.
struct FrameGlyph {
  // Holds the GLYPHBITS header plus one byte per row of the 8-pixel-wide glyph, aligned for the
  // header cast below.
  alignas(GLYPHBITS) std::uint8_t bytes[sizeof(GLYPHBITS) + 8] = {};
  GLYPHDEF def{};
  FrameGlyph() {
    auto* bits = reinterpret_cast<GLYPHBITS*>(bytes);
    // With origin (0, -8) the glyph's top row sits 8 rows above its position, so a glyph placed at
    // y 200 covers rows 192 to 199.
    bits->ptlOrigin = {0, -8};
    bits->sizlBitmap = {8, 8};
    const std::uint8_t rows[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
    std::memcpy(bits->aj, rows, 8);
    def.pgb = bits;
  }
  // The frame's ink pixels: 28 of the 64.
  static bool Ink(int x, int y) { return y == 0 || y == 7 || x == 0 || x == 7; }
};

TEST_F(DrawingEntryTest, RasterFontGlyphsAreDrawnAndOtherFontsAreLeftToTheEngine) {
  FrameGlyph glyph;
  GLYPHPOS positions[2] = {{1, &glyph.def, {100, 200}}, {2, &glyph.def, {120, 200}}};
  STROBJ string{2, SO_HORIZONTAL, 0, {100, 192, 128, 200}, positions, nullptr};
  BRUSHOBJ black{0x000000, nullptr, 0};
  CLIPOBJ clip{};
  clip.iDComplexity = DC_RECT;
  clip.rclBounds = {0, 0, 124, 1000};  // half of the second glyph
  struct Case {
    FLONG type;
    bool drawn;
  } cases[] = {{FO_TYPE_RASTER, true}, {FO_TYPE_TRUETYPE, false}, {0, false}, {FO_TYPE_DEVICE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each case starts on a white sheet, so an earlier case's ink is not counted.
    std::memset(device_->sheet.get(), 0xFF, device_->geometry.sheetBytes);
    FONTOBJ font{};
    font.flFontType = c.type;
    EXPECT_EQ(DrvTextOut(surface_, &string, &font, &clip, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D), c.drawn);
    if (!c.drawn) {
      EXPECT_EQ(BlackCount(), 0u);
      continue;
    }
    int wrong = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        wrong += Black(100 + x, 192 + y) != FrameGlyph::Ink(x, y);
        // The clip's right edge at 124 keeps columns 0 to 3 of the second glyph. That gives 4 + 4
        // pixels on its top and bottom rows plus 6 on its left column, 14 in all.
        wrong += Black(120 + x, 192 + y) != (x < 4 && FrameGlyph::Ink(x, y));
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(BlackCount(), 28u + 14u) << "the frames' ink only: what lies inside them is kept";
  }
}

TEST_F(DrawingEntryTest, ARop4WithTwoDifferentOperationsIsDrawnByTheEngineThroughTheMask) {
  // Source all black; the mask selects the source (0xCC) on its 1 bits and
  // keeps the destination (0xAA) on its 0 bits.
  const SIZEL size{32, 4};
  // A 32-pixel row is 4 bytes, so all 4 rows take the 16 bytes the memsets fill.
  HSURF source = reinterpret_cast<HSURF>(EngCreateBitmap(size, 4, BMF_1BPP, BMF_TOPDOWN, nullptr));
  HSURF mask = reinterpret_cast<HSURF>(EngCreateBitmap(size, 4, BMF_1BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* src = EngLockSurface(source);
  SURFOBJ* msk = EngLockSurface(mask);
  ASSERT_TRUE(src && msk);
  std::memset(src->pvBits, 0x00, 16);
  // Each mask byte has 4 bits set and 4 clear, so the mask alternates in 4-pixel groups along
  // every row.
  std::memset(msk->pvBits, 0xF0, 16);
  RECTL target{200, 300, 232, 304};
  POINTL origin{0, 0};
  EXPECT_TRUE(DrvBitBlt(surface_, src, msk, nullptr, nullptr, &target, &origin, &origin, nullptr, nullptr, 0xAACC));
  int wrong = 0;
  // Pixels alternate in groups of 4: black where the mask takes the source, white where the white
  // destination is kept.
  for (LONG x = 0; x < 32; ++x) wrong += Black(200 + x, 301) != ((x / 4) % 2 == 0);
  EXPECT_EQ(wrong, 0);
  // 16 black pixels on each of the 4 rows.
  EXPECT_EQ(BlackCount(), 16u * 4);
  EngUnlockSurface(src);
  EngUnlockSurface(msk);
  EngDeleteSurface(source);
  EngDeleteSurface(mask);
}

// Run-length compressed sources: 16 x 2 pixels, bottom row first; index 0
// black, the highest index white (a grey ramp without a translation).
struct RleCase {
  const char* name;
  ULONG format;
  std::vector<std::uint8_t> data;
  const char* top;     // the expected top row, '#' black
  const char* bottom;
};

TEST_F(DrawingEntryTest, RunLengthCompressedSourcesAreDecodedRowByRow) {
  // Each case gives the format, the compressed bytes, and both expected rows as 16 characters.
  const RleCase cases[] = {
      {"8-bit runs and an absolute run", BMF_8RLE,
       {16, 0xFF, 0, 0, 8, 0x00, 0, 3, 0xFF, 0x00, 0xFF, 0, 5, 0x00, 0, 0, 0, 1},
       "########.#.#####", "................"},
      {"4-bit runs of alternating nibbles", BMF_4RLE,
       {16, 0xF0, 0, 0, 4, 0x00, 0, 4, 0xF0, 0xF0, 8, 0x0F, 0, 0, 0, 1},
       "####.#.##.#.#.#.", ".#.#.#.#.#.#.#.#"},
      {"8-bit with a delta: skipped pixels take index 0", BMF_8RLE,
       {8, 0xFF, 0, 2, 4, 1, 4, 0xFF, 0, 1},
       "############....", "........########"},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(device_->sheet.get(), 0xFF, device_->geometry.sheetBytes);
    // Only the fields the copy reads are set: pvScan0 points at the start of the compressed
    // stream, and cjBits gives its length.
    SURFOBJ src{};
    src.sizlBitmap = {16, 2};
    src.pvBits = const_cast<std::uint8_t*>(c.data.data());
    src.cjBits = static_cast<ULONG>(c.data.size());
    src.iBitmapFormat = c.format;
    src.pvScan0 = src.pvBits;
    RECTL target{400, 500, 416, 502};
    POINTL origin{0, 0};
    // 0xCCCC is a plain source copy in both halves of the ROP4, with no mask.
    EXPECT_TRUE(DrvBitBlt(surface_, &src, nullptr, nullptr, nullptr, &target, &origin, nullptr, nullptr, nullptr, 0xCCCC));
    std::string top, bottom;
    for (LONG x = 0; x < 16; ++x) {
      top += Black(400 + x, 500) ? '#' : '.';
      bottom += Black(400 + x, 501) ? '#' : '.';
    }
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
  }
}

TEST_F(DrawingEntryTest, ACopyFromTheSheetOntoAnOverlappingPlaceReadsThePageAsItWas) {
  // Random bits on the page's rows 100 to 119, then that part copied 10
  // pixels right and 4 down, over itself.
  std::uint32_t seed = 28;
  std::vector<std::vector<bool>> before(20, std::vector<bool>(64));
  for (LONG y = 0; y < 20; ++y) {
    for (LONG x = 0; x < 64; ++x) {
      seed = seed * 1103515245 + 12345;
      before[y][x] = (seed >> 16) & 1;
      const LONG sx = x + 96 + kPageX, sy = y + 100 + kPageY;
      std::uint8_t& byte = device_->sheet[static_cast<std::size_t>(sy) * device_->geometry.bytesPerRow + sx / 8];
      // Only black bits are cleared in the all-white sheet, so before[y][x] is exactly the page as
      // drawn.
      if (before[y][x]) byte &= static_cast<std::uint8_t>(~(0x80 >> (sx % 8)));
    }
  }
  // The 44 x 12 target lies 10 right and 4 down of (96, 100). Source and target overlap, so
  // correct output needs the source bits read before they are overwritten.
  RECTL target{106, 104, 150, 116};
  POINTL from{96, 100};
  EXPECT_TRUE(DrvBitBlt(surface_, surface_, nullptr, nullptr, nullptr, &target, &from, nullptr, nullptr, nullptr, 0xCCCC));
  int wrong = 0;
  for (LONG y = 0; y < 12; ++y)
    for (LONG x = 0; x < 44; ++x) wrong += Black(106 + x, 104 + y) != before[y][x];
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace k460::hbgraph
