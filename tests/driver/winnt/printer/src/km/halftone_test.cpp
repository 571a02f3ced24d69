// The driver's threshold matrix, its density shift and the printer data
// that replaces it, the pattern rows of the solid grey levels, and the
// hatch patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

#include "driver/winnt/printer/src/km/halftone.h"

namespace k460::hbgraph {
namespace {

using Cells = std::array<int, 144>;

// The matrix the built-in set expands to, row 0 at the top.
constexpr int kPrintedMatrix[12][12] = {
    {176, 193, 156, 125, 91, 80, 170, 188, 150, 129, 96, 84},
    {251, 218, 164, 105, 46, 11, 246, 213, 161, 109, 56, 17},
    {238, 205, 142, 115, 68, 28, 231, 200, 137, 118, 72, 34},
    {119, 86, 74, 168, 186, 149, 123, 90, 78, 165, 179, 144},
    {98, 36, 0, 244, 211, 160, 104, 43, 8, 240, 207, 157},
    {110, 58, 20, 228, 199, 135, 114, 67, 26, 221, 194, 130},
    {172, 190, 152, 127, 95, 82, 174, 191, 154, 126, 93, 81},
    {247, 214, 162, 108, 53, 15, 249, 215, 163, 107, 50, 13},
    {234, 202, 139, 117, 71, 33, 237, 204, 141, 116, 69, 30},
    {122, 89, 77, 166, 182, 146, 121, 87, 75, 167, 184, 148},
    {102, 41, 6, 241, 208, 158, 100, 39, 3, 243, 209, 159},
    {112, 65, 23, 224, 196, 132, 111, 61, 22, 225, 198, 134},
};

Cells PrintedCells() {
  Cells cells{};
  for (int i = 0; i < 144; ++i) cells[i] = kPrintedMatrix[i / 12][i % 12];
  return cells;
}

Cells ActiveCells() {
  const DitherMatrix& m = Matrix();
  Cells cells{};
  for (int i = 0; i < 144; ++i) cells[i] = m.cells[i];
  return cells;
}

class HalftoneTest : public ::testing::Test {
 protected:
  void TearDown() override { LoadHalftone(DitherInputs{}); }
};

TEST_F(HalftoneTest, TheBuiltInSetExpandsToThePrintedMatrix) {
  LoadHalftone(DitherInputs{});
  EXPECT_EQ(Matrix().width, 12);
  EXPECT_EQ(Matrix().rows, 12);
  EXPECT_EQ(ActiveCells(), PrintedCells());
}

// Bit x of a 24-pixel pattern row, the leftmost pixel in the most significant bit.
bool PatternBitWhite(const std::uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

TEST_F(HalftoneTest, EveryPatternLevelIsTheMatrixComparedPixelByPixel) {
  LoadHalftone(DitherInputs{});
  for (int level = 0; level < kPatternLevels; ++level)
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const bool expected = 2 * level >= kPrintedMatrix[y % 12][x % 12];
        ASSERT_EQ(PatternBitWhite(PatternRow(level, y), x), expected) << "level " << level << " at " << x << ", " << y;
        ASSERT_EQ(DitherWhite(Matrix(), static_cast<std::uint8_t>(2 * level), x, y), expected);
      }
}

}  // namespace
}  // namespace k460::hbgraph
