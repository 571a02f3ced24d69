// Drawing through the engine's device context into hbgraph, read back from
// the page record: one-bit transfers, brushes, clipped and stretched
// sources, strokes and images of every depth on the one-bit sheet.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/driver/winnt/printer/src/km/halftone_expectations.h"

namespace k460::testing {
namespace {

using engine::Brush;
using engine::DeviceContext;
using engine::Image;
using engine::Pen;
using engine::RGB;

// A one-bit image of random bits (1 white), rows padded to 32 bits.
struct OneBitImage {
  // Owns the pixel bytes that image points at through bits.data(), so each OneBitImage must stay
  // alive for as long as its image is drawn.
  std::vector<std::uint8_t> bits;
  Image image;
  OneBitImage(LONG width, LONG height, unsigned seed) {
    std::mt19937 random(seed);
    // Rounds the row up to whole 32-bit words, in bytes. For example, width 70 gives (70 + 31) /
    // 32 = 3 words, which is 12 bytes.
    const LONG stride = (width + 31) / 32 * 4;
    bits.resize(static_cast<std::size_t>(stride) * height);
    // The padding bytes past the width get random values as well. White only reads bits below the
    // width, so those padding bits never decide an expected pixel.
    for (auto& b : bits) b = static_cast<std::uint8_t>(random());
    // Palette entry 0 is black and entry 1 is white, so a set bit is a white pixel, which is
    // exactly what White reports.
    image = Image{width, height, BMF_1BPP, bits.data(), stride, true, {RGB(0, 0, 0), RGB(255, 255, 255)}};
  }
  // Reads bit x of row y with the most significant bit first, stepping rows by image.stride.
  bool White(LONG x, LONG y) const { return (bits[y * image.stride + x / 8] >> (7 - x % 8)) & 1; }
};

class SheetDrawingTest : public HbgraphTest {
 protected:
  // Clears the captured output, prints one page through draw and expects exactly one sheet. It
  // returns an empty Sheet when there is none, so later reads fail their checks instead of
  // indexing past the vector.
  Sheet PrintOne(const std::function<void(DeviceContext&)>& draw) {
    CapturedOutputReset();
    auto sheets = PrintPages(job_.Build(), 1, [&](DeviceContext& dc, int) { draw(dc); });
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? Sheet{} : sheets[0];
  }
  // The job is rebuilt by each PrintOne, so settings changed on job_ apply to the next print in
  // the same test.
  JobDevMode job_;
};

TEST_F(SheetDrawingTest, OneBitTransfersAtOddBitOffsetsChangeOnlyTheirRectangle) {
  struct Case {
    LONG x, width;
  } cases[] = {{203, 1}, {205, 5}, {211, 17}, {213, 70}, {219, 3}};
  // The ground covers 192..352 by y-4..y+12, framing every ink rectangle with untouched pixels on
  // all four sides.
  const OneBitImage ground(160, 16, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const OneBitImage ink(c.width, 8, 2);
    const LONG y = 300;
    const Sheet sheet = PrintOne([&](DeviceContext& dc) {
      EXPECT_TRUE(dc.DrawImage(ground.image, {192, y - 4, 352, y + 12}));
      // For ROP 0x66, the bits are set at indices 1, 2, 5 and 6 of 4P + 2S + D. Those are exactly
      // the inputs where S differs from D, with P ignored. For example, S 1 and D 0 give index 2,
      // and bit 2 is set.
      EXPECT_TRUE(dc.DrawImage(ink.image, {c.x, y, c.x + c.width, y + 8}, nullptr, 0x66));  // S xor D
    });
    int wrong = 0;
    for (LONG py = y - 4; py < y + 12; ++py) {
      for (LONG px = 192; px < 352; ++px) {
        bool white = ground.White(px - 192, py - (y - 4));
        // Inside the ink rectangle the expected colour is the ground flipped wherever the ink bit
        // is white; outside it, the ground is unchanged.
        if (px >= c.x && px < c.x + c.width && py >= y && py < y + 8) white ^= ink.White(px - c.x, py - y);
        // A pixel counts as wrong when PageBlack agrees with white, which means an expected white
        // came out black or an expected black came out white.
        wrong += PageBlack(sheet, px, py) == white;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(SheetDrawingTest, ASolidYellowFillIsThePatternOfItsGreyLevel) {
  const Sheet sheet = PrintOne([](DeviceContext& dc) { EXPECT_TRUE(dc.FillRect({240, 480, 480, 720}, RGB(255, 255, 0))); });
  // The dither comparison below only means something for this grey value, so a different mapping
  // stops the test here.
  ASSERT_EQ(SolidGrey(255, 255, 0), 230);  // level 115
  int wrong = 0;
  for (int y = 480; y < 720; ++y)
    for (int x = 240; x < 480; ++x) wrong += PageBlack(sheet, x, y) == DitheredWhite(230, x, y);
  EXPECT_EQ(wrong, 0);
  // Checks that every black pixel on the sheet lies inside the filled rectangle, so nothing leaked
  // outside it.
  EXPECT_EQ(sheet.BlackCount(), sheet.BlackIn(InRaster({240, 480, 480, 720})));
}

TEST_F(SheetDrawingTest, ColouredPensStrokeSolidBlackAndAWhitePenErases) {
  const Sheet sheet = PrintOne([](DeviceContext& dc) {
    EXPECT_TRUE(dc.Line({100, 500}, {1000, 500}, Pen::Solid(RGB(0, 0, 255))));
    // ROP 0x00 makes the band black whatever the brush is, giving the white pen something to
    // erase.
    EXPECT_TRUE(dc.PatBlt({100, 600, 1000, 700}, Brush::Solid(RGB(0, 0, 0)), 0x00));  // blackness
    EXPECT_TRUE(dc.Line({100, 650}, {1000, 650}, Pen::Solid(RGB(255, 255, 255))));
  });
  int blueGaps = 0, whiteInk = 0;
  for (int x = 100; x < 1000; ++x) {
    blueGaps += !PageBlack(sheet, x, 500);
    whiteInk += PageBlack(sheet, x, 650);
  }
  EXPECT_EQ(blueGaps, 0);
  EXPECT_EQ(whiteInk, 0);
  // The rows just above and below the white line stay black, so the pen is one pixel thick and did
  // not clear the band.
  EXPECT_TRUE(PageBlack(sheet, 500, 649));
  EXPECT_TRUE(PageBlack(sheet, 500, 651));
}

TEST_F(SheetDrawingTest, AClipThatTrimsTheLeftEdgeReadsTheSourceFurtherRight) {
  const OneBitImage ground(64, 32, 3), source(64, 32, 4);
  const LONG x = 400, y = 400;
  // Serves as the pattern P in the ternary operation.
  const Brush grey = Brush::Solid(RGB(128, 128, 128));
  const Sheet sheet = PrintOne([&](DeviceContext& dc) {
    EXPECT_TRUE(dc.DrawImage(ground.image, {x, y, x + 64, y + 32}));
    // The clip removes the ten left columns. Those keep the ground, and the source's column 10
    // must still land at x + 10, not at the clip's left edge.
    dc.SetClip({{x + 10, y, x + 64, y + 32}});
    // In 0xB8 the set bits are 3, 4, 5 and 7. With S 0 the result follows P (indices 0, 1, 4, 5),
    // and with S 1 it follows D (indices 2, 3, 6, 7).
    EXPECT_TRUE(dc.DrawImage(source.image, {x, y, x + 64, y + 32}, nullptr, 0xB8, &grey));
  });
  const int greyLevel = SolidGrey(128, 128, 128);
  int wrong = 0;
  for (int py = y; py < y + 32; ++py) {
    for (int px = x; px < x + 64; ++px) {
      const int d = ground.White(px - x, py - y), s = source.White(px - x, py - y);
      const int p = DitheredWhite(greyLevel, px, py);
      // Outside the clip the ground shows; inside it the result is bit 4P + 2S + D of 0xB8.
      const bool white = px < x + 10 ? d : (0xB8 >> (4 * p + 2 * s + d)) & 1;
      wrong += PageBlack(sheet, px, py) == white;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SheetDrawingTest, StretchingOneHundredPixelsToTwoHundredFiftyRepeatsEachTwoOrThreeTimes) {
  std::vector<std::uint8_t> pixels(100 * 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 100; ++x) pixels[y * 100 + x] = x % 2 ? 255 : 0;
  Image image{100, 12, BMF_8BPP, pixels.data(), 100, true, {}};
  // An identity grey palette, so each index is its own grey level.
  for (int i = 0; i < 256; ++i) image.palette.push_back(RGB(i, i, i));
  const Sheet sheet = PrintOne([&](DeviceContext& dc) { EXPECT_TRUE(dc.DrawImage(image, {600, 1200, 850, 1212})); });
  std::vector<int> runs;
  // Starts from the first pixel's colour so the first run is not closed with length zero.
  bool last = PageBlack(sheet, 600, 1201);
  int length = 0;
  for (int x = 600; x < 850; ++x) {
    const bool black = PageBlack(sheet, x, 1201);
    if (black != last) runs.push_back(length), length = 0, last = black;
    ++length;
  }
  // Closes the last run, which the loop never reaches a colour change for.
  runs.push_back(length);
  ASSERT_EQ(runs.size(), 100u);
  // Fifty runs of 2 and fifty runs of 3 add up to 50 × 2 + 50 × 3 = 250 columns, the destination
  // width.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(runs[i], i % 2 ? 3 : 2) << "source pixel " << i;
}

// Three bands of an image: black, white and grey 128, each 16 pixels wide.
struct BandCase {
  const char* name;
  ULONG format;
  bool topDown;
};

std::vector<std::uint8_t> BandPixels(const BandCase& c, LONG& stride) {
  constexpr LONG kWidth = 48, kHeight = 24;
  // Every format other than 4, 8, 16 and 24 bits is built as 32 bits a pixel.
  const int bits = c.format == BMF_4BPP ? 4 : c.format == BMF_8BPP ? 8 : c.format == BMF_16BPP ? 16
                   : c.format == BMF_24BPP ? 24 : 32;
  // Rounds each row to 4 bytes. For example, 4 bits gives (192 + 31) / 32 × 4 = 24, and 24 bits
  // gives (1152 + 31) / 32 × 4 = 144.
  stride = (kWidth * bits + 31) / 32 * 4;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(stride) * kHeight);
  for (LONG row = 0; row < kHeight; ++row) {
    std::uint8_t* line = &px[static_cast<std::size_t>(row) * stride];
    for (LONG x = 0; x < kWidth; ++x) {
      const int band = x / 16;                                 // 0 black, 1 white, 2 grey
      const std::uint8_t value = band == 0 ? 0 : band == 1 ? 255 : 128;
      const int index = band;                                  // palette: black, white, grey
      // Even pixels go in the high nibble and odd pixels in the low nibble. The OR depends on the
      // vector starting zero-filled.
      if (bits == 4) line[x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
      if (bits == 8) line[x] = static_cast<std::uint8_t>(index);
      if (bits == 16) {
        // Multiplying by 0x421 copies the five bits into bit positions 0, 5 and 10. For example,
        // 255 >> 3 = 31 gives 0x7FFF, and 128 >> 3 = 16 gives 0x4210. The value is stored low byte
        // first.
        const unsigned v = (value >> 3) * 0x421u;  // five bits each of red, green and blue
        line[2 * x] = v & 0xFF, line[2 * x + 1] = v >> 8;
      }
      // Writes three equal channel bytes; for 32 bits the fourth byte stays zero.
      if (bits >= 24) std::fill_n(&line[x * (bits / 8)], 3, value);
    }
  }
  return px;
}

TEST_F(SheetDrawingTest, ImagesOfEveryDepthBecomeTheDitherOfTheirGreys) {
  const BandCase cases[] = {{"4 bpp", BMF_4BPP, true},   {"8 bpp", BMF_8BPP, true},   {"16 bpp", BMF_16BPP, true},
                            {"24 bpp", BMF_24BPP, true}, {"24 bpp bottom-up", BMF_24BPP, false},
                            {"32 bpp", BMF_32BPP, true}};
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    LONG stride = 0;
    std::vector<std::uint8_t> px = BandPixels(c, stride);
    Image image{48, 24, c.format, px.data(), stride, c.topDown, {}};
    // Palette formats index black, white and grey as 0, 1 and 2, the band numbers that BandPixels
    // writes.
    if (c.format <= BMF_8BPP) image.palette = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(128, 128, 128)};
    // Extends the palette to the full entry count for the depth.
    if (c.format == BMF_4BPP) image.palette.resize(16);
    if (c.format == BMF_8BPP) image.palette.resize(256);
    const LONG x0 = 333, y0 = 777;
    const Sheet sheet = PrintOne([&](DeviceContext& dc) { EXPECT_TRUE(dc.DrawImage(image, {x0, y0, x0 + 48, y0 + 24})); });
    int wrong = 0;
    for (LONG y = y0; y < y0 + 24; ++y) {
      for (LONG x = x0; x < x0 + 48; ++x) {
        // Five bits of white, 31, read back as 31 << 3 = 248. Grey 128 is 16 in five bits and
        // comes back exactly as 128.
        const int white = c.format == BMF_16BPP ? 248 : 255;
        const int grey = (x - x0) < 16 ? 0 : (x - x0) < 32 ? white : 128;
        wrong += PageBlack(sheet, x, y) == DitheredWhite(grey, x, y);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(sheet.BlackCount(), sheet.BlackIn(InRaster({x0, y0, x0 + 48, y0 + 24})));
  }
}

TEST_F(SheetDrawingTest, OutlineTextIsLeftToTheEngineAndStillPrinted) {
  const Sheet sheet = PrintOne([](DeviceContext& dc) {
    EXPECT_TRUE(dc.TextOut({300, 400}, u"Halftone", ArialOf(24)));
  });
  // The box reaches 200 rows above and 20 rows below the text's reference point, so it holds the
  // drawn glyphs.
  EXPECT_GT(sheet.BlackIn(InRaster({300, 200, 1200, 420})), 2000u);
}

TEST_F(SheetDrawingTest, ATransparentPhotographWithAWhiteFrameLeavesTheTextUnderTheFrame) {
  job_.settings.blocks.hsGraphicEnhance = 1;
  job_.settings.blocks.hsTransparent = 1;
  constexpr LONG kW = 600, kH = 300, kFrame = 100;
  // The whole photograph starts white. Its inside, 400 × 100 pixels at grey 96, is surrounded by a
  // 100-pixel white frame.
  std::vector<std::uint8_t> photo(kW * 3 * kH, 0xFF);
  for (LONG y = kFrame; y < kH - kFrame; ++y)
    for (LONG x = kFrame; x < kW - kFrame; ++x) std::fill_n(&photo[(y * kW + x) * 3], 3, 96);
  const Image image{kW, kH, BMF_24BPP, photo.data(), kW * 3, true, {}};
  const RECTL place{200, 300, 200 + kW, 300 + kH};
  const auto text = [](DeviceContext& dc) {
    EXPECT_TRUE(dc.TextOut({220, 360}, u"TEXT UNDER", ArialOf(10)));
  };
  // Prints the text alone, as the reference for the black count under the frame.
  const Sheet plain = PrintOne(text);
  const Sheet covered = PrintOne([&](DeviceContext& dc) {
    text(dc);
    EXPECT_TRUE(dc.DrawImage(image, place));
  });
  const RECTL frameTop = InRaster({place.left, place.top, place.right, place.top + kFrame});
  // Makes sure the text actually falls in the top frame band, so that the equality below tests
  // something.
  ASSERT_GT(plain.BlackIn(frameTop), 100u);
  EXPECT_EQ(covered.BlackIn(frameTop), plain.BlackIn(frameTop)) << "the text under the white frame";

  int wrong = 0;
  for (LONG y = place.top + kFrame; y < place.bottom - kFrame; ++y)
    for (LONG x = place.left + kFrame; x < place.right - kFrame; ++x) wrong += PageBlack(covered, x, y) == DitheredWhite(96, x, y);
  EXPECT_EQ(wrong, 0) << "the photograph's inside";
}

// A 100 x 100 8-bit image whose top-left quarter is black, stretched to
// 400 x 400 at a zoom: a document from the system's Paint program is scaled
// by the driver itself, reduced pages through the destination, enlarged
// ones through the source.
TEST_F(SheetDrawingTest, StretchesFromThePaintProgramAreScaledByTheZoom) {
  std::vector<std::uint8_t> pixels(100 * 100, 255);
  for (int y = 0; y < 50; ++y) std::fill_n(&pixels[y * 100], 50, 0);
  Image image{100, 100, BMF_8BPP, pixels.data(), 100, true, {}};
  for (int i = 0; i < 256; ++i) image.palette.push_back(RGB(i, i, i));
  const struct {
    const char* name;
    int fromPaint, zoom;
    int blackSide;  // of the black square
  } cases[] = {
      {"not from Paint", 0, 500, 200},
      {"from Paint at 50 %: the destination halved", 1, 500, 100},
      {"from Paint at 200 %: half the source on the destination", 1, 2000, 400},
  };
  // Each case changes job_ before PrintOne builds the job.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    job_.settings.blocks.hsFromPaint = c.fromPaint;
    job_.settings.blocks.hsZoom = c.zoom;
    const Sheet sheet = PrintOne([&](DeviceContext& dc) { EXPECT_TRUE(dc.DrawImage(image, {400, 400, 800, 800})); });
    // The black square is 50 source pixels. It becomes 200 at the plain 4× stretch, 100 when the
    // destination is halved, and 400 when half the source fills the destination.
    EXPECT_PRED4(DitheredBlack, sheet.BlackCount(), 1, c.blackSide, c.blackSide);
  }
}

// A one-pixel pen of a cross hatch over white paper: the line shows the
// hatch's black where it crosses the hatch's lines, and nothing else.
TEST_F(SheetDrawingTest, APatternPenStrokesWithItsPattern) {
  Pen pen;
  pen.brush = Brush::Hatched(HS_CROSS, RGB(0, 0, 0));
  const LONG y = 1000;  // sheet row 1012: inside no horizontal line of the hatch
  const Sheet sheet = PrintOne([&](DeviceContext& dc) { EXPECT_TRUE(dc.Line({100, y}, {1000, y}, pen)); });
  int wrong = 0;
  // Along the line, black is expected only in one group of three sheet columns out of every 48,
  // counted from x + kPageX.
  for (LONG x = 100; x < 1000; ++x) wrong += PageBlack(sheet, x, y) != (((x + kPageX) / 3) % 16 == 15);
  EXPECT_EQ(wrong, 0);
  // Nothing may be black outside the line's one-pixel row.
  EXPECT_EQ(sheet.BlackCount(), sheet.BlackIn(InRaster({100, y, 1000, y + 1})));
}

}  // namespace
}  // namespace k460::testing
