// Brushes on the sheet through the engine's device context: the six
// hatches enlarged for 600 dpi, one-bit pattern brushes (and the 50 %
// checkerboard kept as it is), two-colour hatches and colour patterns
// reduced to one bit, all tiled from the sheet's origin.
#include <gtest/gtest.h>

#include <vector>

#include "tests/driver/winnt/printer/src/km/halftone_expectations.h"

namespace k460::testing {
namespace {

using engine::Brush;
using engine::DeviceContext;
using engine::Image;
using engine::RGB;

constexpr RECTL kArea{480, 960, 720, 1200};  // 240 x 240 page pixels

class BrushDrawingTest : public HbgraphTest {
 protected:
  Sheet Fill(const Brush& brush) {
    CapturedOutputReset();
    auto sheets = PrintPages(job_.Build(), 1, [&](DeviceContext& dc, int) { EXPECT_TRUE(dc.PatBlt(kArea, brush, 0xF0)); });
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? Sheet{} : sheets[0];
  }
  // Pixels of the area whose colour differs from `black(sheetX, sheetY)`.
  template <typename Expect>
  int Wrong(const Sheet& sheet, Expect black) {
    int wrong = 0;
    for (LONG y = kArea.top; y < kArea.bottom; ++y)
      for (LONG x = kArea.left; x < kArea.right; ++x) wrong += PageBlack(sheet, x, y) != black(x + kPageX, y + kPageY);
    return wrong;
  }
  JobDevMode job_;
};

TEST_F(BrushDrawingTest, HatchLinesAreThreePixelsWideOnAFortyEightPixelPitchAt600Dpi) {
  // The line pixels of each style on the 16 x 16 cell (row r, column c).
  const struct {
    ULONG style;
    bool (*line)(int r, int c);
  } cases[] = {
      {HS_HORIZONTAL, [](int r, int) { return r == 15; }},
      {HS_VERTICAL, [](int, int c) { return c == 15; }},
      {HS_FDIAGONAL, [](int r, int c) { return c == r; }},
      {HS_BDIAGONAL, [](int r, int c) { return c == 15 - r; }},
      {HS_CROSS, [](int r, int c) { return r == 15 || c == 15; }},
      {HS_DIAGCROSS, [](int r, int c) { return c == r || c == 15 - r; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    const Sheet sheet = Fill(Brush::Hatched(c.style, RGB(0, 0, 0)));
    EXPECT_EQ(Wrong(sheet, [&](LONG x, LONG y) { return c.line((y / 3) % 16, (x / 3) % 16); }), 0);
  }
}

TEST_F(BrushDrawingTest, HatchLinesAndSpacesTakeThePatternsOfTheirColours) {
  const Sheet sheet = Fill(Brush::Hatched(HS_HORIZONTAL, RGB(255, 255, 0), RGB(128, 128, 128)));
  const int line = SolidGrey(255, 255, 0), space = SolidGrey(128, 128, 128);
  EXPECT_EQ(Wrong(sheet,
                  [&](LONG x, LONG y) {
                    const int grey = (y / 3) % 16 == 15 ? line : space;
                    return !DitheredWhite(grey, x - kPageX, y - kPageY);
                  }),
            0);
}

struct PatternCase {
  const char* name;
  std::uint8_t rows[8];
  int scale;  // sheet pixels a pattern pixel
};

TEST_F(BrushDrawingTest, OneBitPatternsAreEnlargedExceptTheCheckerboard) {
  const PatternCase cases[] = {
      {"checkerboard", {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 1},
      {"checkerboard from its other phase", {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}, 1},
      {"bricks", {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}, 3},
      {"stripes that start as a checkerboard does", {0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55}, 3},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bits(32);
    for (int r = 0; r < 8; ++r) bits[4 * r] = c.rows[r];
    Image image{8, 8, BMF_1BPP, bits.data(), 4, true, {RGB(0, 0, 0), RGB(255, 255, 255)}};
    const Sheet sheet = Fill(Brush::Pattern(image));
    EXPECT_EQ(Wrong(sheet,
                    [&](LONG x, LONG y) {
                      const int r = (y / c.scale) % 8, col = (x / c.scale) % 8;
                      return !((c.rows[r] >> (7 - col)) & 1);
                    }),
              0);
  }
}

TEST_F(BrushDrawingTest, ColourPatternsAreReducedByThePrintersMethod) {
  // 8 x 8, 24 bits: the left half dark blue (luminance 46), the right half
  // light grey (luminance 200).
  std::vector<std::uint8_t> px(8 * 8 * 3);
  for (int i = 0; i < 64; ++i) {
    std::uint8_t* p = &px[3 * i];
    if (i % 8 < 4) p[0] = 160, p[1] = 20, p[2] = 20;  // blue, green, red
    else p[0] = p[1] = p[2] = 200;
  }
  const Image image{8, 8, BMF_24BPP, px.data(), 24, true, {}};
  const struct {
    const char* name;
    std::int16_t method, threshold;
    bool leftBlack, rightBlack;
  } cases[] = {
      {"luminance at 50 %", 3, 50, true, false},
      {"luminance at 90 %", 3, 90, true, true},
      {"standard: by grey value", 0, 75, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    job_.settings.blocks.hsReduction = c.method;
    job_.settings.blocks.hsReductionThreshold = c.threshold;
    const Sheet sheet = Fill(Brush::Pattern(image));
    EXPECT_EQ(Wrong(sheet, [&](LONG x, LONG) { return (x / 3) % 8 < 4 ? c.leftBlack : c.rightBlack; }), 0);
  }
}

// At 300 dpi the hatches are used as they are. The A4 page lies at (8, 6)
// on the 2496 x 3520 sheet, behind 54-pixel margins.
TEST_F(BrushDrawingTest, HatchLinesAreOnePixelWideOnASixteenPixelPitchAt300Dpi) {
  job_.settings.hsResolutionIndex = 1;
  CapturedOutputReset();
  const RECTL area{200, 200, 328, 328};
  auto sheets = PrintPages(job_.Build(), 1, [&](DeviceContext& dc, int) {
    EXPECT_TRUE(dc.PatBlt(area, Brush::Hatched(HS_CROSS, RGB(0, 0, 0)), 0xF0));
  });
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].header.Resolution, 300);
  int wrong = 0;
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      const LONG sx = x + 8, sy = y + 6;
      wrong += sheets[0].Black(sx + 54, sy + 54) != (sx % 16 == 15 || sy % 16 == 15);
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace k460::testing
