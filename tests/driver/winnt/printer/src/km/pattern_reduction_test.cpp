// Colour pattern brushes reduced to one bit a pixel by the three methods of
// the job settings, on small patterns worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "driver/winnt/printer/src/km/halftone.h"

namespace k460::hbgraph {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb Grey(std::uint8_t v) { return {v, v, v}; }

// A 24-bit pattern, top row first, blue-green-red pixels; rows padded to
// `stride` bytes with bytes that must not be read as pixels.
struct ColourPattern {
  int width, height;
  std::ptrdiff_t stride;
  Bytes bits;

  ColourPattern(std::vector<std::vector<Rgb>> rows, std::ptrdiff_t rowStride)
      : width(static_cast<int>(rows[0].size())), height(static_cast<int>(rows.size())), stride(rowStride),
        bits(static_cast<std::size_t>(rowStride) * rows.size(), 0xEE) {
    for (std::size_t y = 0; y < rows.size(); ++y)
      for (std::size_t x = 0; x < rows[y].size(); ++x) {
        std::uint8_t* p = &bits[y * static_cast<std::size_t>(stride) + x * 3];
        p[0] = rows[y][x].b;
        p[1] = rows[y][x].g;
        p[2] = rows[y][x].r;
      }
  }
  Bytes Reduce(int method, int threshold) const {
    return ReduceColourPattern(method, threshold, width, height, bits.data(), stride);
  }
};

constexpr int kBitDensity = 1, kErrorDiffusion = 2, kLuminance = 3;

TEST(PatternReductionTest, BitDensityCountsTheSetBitsOfThePixel) {
  // Set bits (B, G, R) of 24: 16 (67 %), 0, 24 (100 %), 1 (4 %), 6 (25 %), 3 (12.5 %, rounded to 13).
  const ColourPattern p({{{0x00, 0xFF, 0xFF}, kBlack, kWhite, {0x00, 0x00, 0x01}, {0x00, 0x03, 0x0F},
                          {0x00, 0x00, 0x07}}},
                        20);
  const struct {
    int threshold;
    std::uint8_t row;  // six pixels from the most significant bit
  } cases[] = {
      {67, 0b10100000}, {68, 0b00100000}, {13, 0b10101100}, {14, 0b10101000}, {4, 0b10111100},
      {5, 0b10101100},  {0, 0b11111100},  {101, 0b00000000},
  };
  for (const auto& c : cases) EXPECT_EQ(p.Reduce(kBitDensity, c.threshold), Bytes{c.row}) << c.threshold;
}

TEST(PatternReductionTest, LuminanceComparesWithThePercentOf256) {
  // Luminance: red 77, green 150, blue 28, white 255, grey 100, black 0.
  // Ten pixels a row: two bytes, the last six bits padding (black).
  const ColourPattern p({{kRed, kGreen, kBlue, kWhite, Grey(100), kRed, kGreen, kBlue, kWhite, kBlack},
                         {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}},
                        32);
  const struct {
    int threshold;  // limit = threshold x 256 / 100
    Bytes bits;
  } cases[] = {
      {30, {0b11011110, 0b10000000, 0xFF, 0b11000000}},   // 76: red white
      {31, {0b01011010, 0b10000000, 0xFF, 0b11000000}},   // 79: red black
      {58, {0b01010010, 0b10000000, 0xFF, 0b11000000}},   // 148: green white, grey 100 black
      {59, {0b00010000, 0b10000000, 0xFF, 0b11000000}},   // 151: green black
      {11, {0b11111111, 0b10000000, 0xFF, 0b11000000}},   // 28: blue white
      {100, {0x00, 0x00, 0x00, 0x00}},                    // 256: nothing reaches it
      {0, {0xFF, 0b11000000, 0xFF, 0b11000000}},          // 0: black reaches it too
  };
  for (const auto& c : cases) EXPECT_EQ(p.Reduce(kLuminance, c.threshold), c.bits) << c.threshold;
}

// Grey v has luminance v. The 4 x 2 pattern
//     200 145  60  90
//      10 120 128 240
// worked through (shares cut toward zero, those beyond the edges dropped):
//   (0,0) 200 white, e = -55: right -17 -> 128, below -17 -> -7, lower right -10 -> 110
//   (1,0) 128 white, e = -127: right -39 -> 21, lower left -23 -> -30, below -39 -> 71,
//         lower right -23 -> 105
//   (2,0)  21 black, e = 21: right 6 -> 96, lower left 3 -> 74, below 6 -> 111, lower right 3 -> 243
//   (3,0)  96 black, e = 96: lower left 18 -> 129, below 30 -> 273
//   (0,1) -30 black, e = -30: right -9 -> 65
//   (1,1)  65 black, e = 65: right 20 -> 149
//   (2,1) 149 white, e = -106: right -33 -> 240
//   (3,1) 240 white
// Rounding the shares down instead would leave (1,0) at 127, black; so
// would a white that needs more than 128.
TEST(PatternReductionTest, ErrorDiffusionSpreadsTheErrorOverFourNeighbours) {
  const ColourPattern p({{Grey(200), Grey(145), Grey(60), Grey(90)}, {Grey(10), Grey(120), Grey(128), Grey(240)}}, 12);
  for (int threshold : {0, 75, 100}) EXPECT_EQ(p.Reduce(kErrorDiffusion, threshold), (Bytes{0b11000000, 0b00110000}));
}

TEST(PatternReductionTest, ErrorDiffusionOfALargePatternMatchesItsGreyOnAverage) {
  // 64 x 64 of grey 64: a quarter of the pixels white, within a few pixels.
  std::vector<std::vector<Rgb>> rows(64, std::vector<Rgb>(64, Grey(64)));
  const Bytes bits = ColourPattern(rows, 64 * 3).Reduce(kErrorDiffusion, 75);
  ASSERT_EQ(bits.size(), 64u * 8);
  int white = 0;
  for (std::uint8_t b : bits) white += std::popcount(b);
  EXPECT_NEAR(white, 64 * 64 * 64 / 255, 40);
}

TEST(PatternReductionTest, TheStandardMethodIsLeftToTheEngine) {
  const ColourPattern p({{kRed, kWhite}}, 8);
  for (int method : {0, 4, -1}) EXPECT_TRUE(p.Reduce(method, 75).empty()) << method;
  EXPECT_TRUE(ReduceColourPattern(kLuminance, 75, 0, 1, p.bits.data(), 8).empty());
}

}  // namespace
}  // namespace k460::hbgraph
