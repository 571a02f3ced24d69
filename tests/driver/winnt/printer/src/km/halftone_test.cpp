// The driver's threshold matrix, its density shift and the printer data
// that replaces it, the pattern rows of the solid grey levels, and the
// hatch patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "driver/winnt/printer/src/km/halftone.h"
#include "tests/driver/winnt/printer/src/km/halftone_expectations.h"

namespace k460::hbgraph {
namespace {

using Cells = std::array<int, 144>;

// The matrix the built-in set expands to, row 0 at the top.
constexpr const auto& kPrintedMatrix = testing::kThresholds;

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


// Cells 12 (row 1, column 0) and 50 (row 4, column 2) hold the first and the
// last threshold of the built-in set.
constexpr int kFirstThresholdCell = 12;
constexpr int kLastThresholdCell = 50;

// A matrix after a density shift: the cell of the first threshold at 254,
// the cell of the last at 1, every other cell moved within 1..254.
Cells Shifted(const Cells& unshifted, int shift, int firstCell, int lastCell) {
  if (shift == 0) return unshifted;
  Cells cells{};
  for (int i = 0; i < 144; ++i) cells[i] = std::clamp(unshifted[i] + shift, 1, 254);
  cells[firstCell] = 254;
  cells[lastCell] = 1;
  return cells;
}

TEST_F(HalftoneTest, DensityShiftsMoveTheThresholdsOnceAtEveryLoad) {
  const struct {
    int shift;
    int cell12, cell0, cell50;  // rows 0, 1 and 4 as the shifted matrix holds them
  } cases[] = {
      {0, 251, 176, 0},     // unchanged: pure black keeps its white cell
      {50, 254, 226, 1},    // darker
      {-50, 254, 126, 1},   // lighter, yet the first threshold is 254 all the same
      {127, 254, 254, 1},   // 176 + 127 stops at 254
      {-127, 254, 49, 1},
      {-200, 254, 1, 1},    // 176 - 200 stops at 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift);
    DitherInputs inputs;
    inputs.density = c.shift;
    // Twice: a second enable with the same settings must not shift again.
    LoadHalftone(inputs);
    LoadHalftone(inputs);
    EXPECT_EQ(ActiveCells(), Shifted(PrintedCells(), c.shift, kFirstThresholdCell, kLastThresholdCell));
    EXPECT_EQ(Matrix().cells[kFirstThresholdCell], c.cell12);
    EXPECT_EQ(Matrix().cells[0], c.cell0);
    EXPECT_EQ(Matrix().cells[kLastThresholdCell], c.cell50);
    RebuildHalftone();  // a new document keeps the shift
    EXPECT_EQ(Matrix().cells[0], c.cell0);
  }
}

// A threshold set as an installer might store it: thresholds 200 down to
// 57, placed by order[i] = 5i mod 144; the first lands in cell 0, the last
// in cell 115 (5 x 115 = 575 = 143 mod 144).
hostsettings::DitherBaseRecord StoredSet() {
  hostsettings::DitherBaseRecord set{};
  set.cellCount = 144;
  set.matrixWidth = 12;
  for (int i = 0; i < 144; ++i) {
    set.thresholds[i] = static_cast<std::uint8_t>(200 - i);
    set.order[i] = static_cast<std::uint8_t>(5 * i % 144);
  }
  set.trailer = 0x1234;
  return set;
}

Cells StoredCells(int shift) {
  Cells cells{};
  for (int i = 0; i < 144; ++i) cells[i] = 200 - 5 * i % 144;
  return Shifted(cells, shift, 0, 115);
}

Cells BuiltInCells(int shift) { return Shifted(PrintedCells(), shift, kFirstThresholdCell, kLastThresholdCell); }

TEST_F(HalftoneTest, TheStoredSetIsUsedOnlyWithItsContrastAndOnlyWhenItFits) {
  using Damage = std::function<void(hostsettings::DitherBaseRecord&)>;
  const Damage intact = [](hostsettings::DitherBaseRecord&) {};
  const struct {
    const char* name;
    bool base, contrast;
    Damage damage;
    Cells expected;
  } cases[] = {
      {"both", true, true, intact, StoredCells(7)},
      {"base only", true, false, intact, BuiltInCells(-20)},
      {"contrast only", false, true, intact, BuiltInCells(-20)},
      {"neither", false, false, intact, BuiltInCells(-20)},
      {"143 cells", true, true, [](auto& s) { s.cellCount = 143; }, BuiltInCells(-20)},
      {"width 0", true, true, [](auto& s) { s.matrixWidth = 0; }, BuiltInCells(-20)},
      {"width 7", true, true, [](auto& s) { s.matrixWidth = 7; }, BuiltInCells(-20)},
      {"width 24", true, true, [](auto& s) { s.matrixWidth = 24; }, BuiltInCells(-20)},
      {"order 144", true, true, [](auto& s) { s.order[143] = 144; }, BuiltInCells(-20)},
      {"order 255", true, true, [](auto& s) { s.order[0] = 255; }, BuiltInCells(-20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DitherInputs inputs;
    inputs.density = -20;
    if (c.base) {
      inputs.base = StoredSet();
      c.damage(*inputs.base);
    }
    if (c.contrast) inputs.contrast = 7;
    LoadHalftone(inputs);
    EXPECT_EQ(ActiveCells(), c.expected);
    EXPECT_EQ(Matrix().width, 12);
    EXPECT_EQ(Matrix().rows, 12);
  }
}

// Row y of a level's pattern as a string of '.' (white) and '#' (black).
std::string PatternPicture(int level, int y) {
  std::string row;
  for (int x = 0; x < 24; ++x) row += PatternBitWhite(PatternRow(level, y), x) ? '.' : '#';
  return row;
}

TEST_F(HalftoneTest, PureBlackKeepsOneWhiteCellOnlyWithoutShift) {
  const struct {
    int shift;
    int whiteRow;  // -1: none
  } cases[] = {{0, 4}, {1, -1}, {-1, -1}, {50, -1}, {-50, -1}};
  const std::string black(24, '#');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift);
    DitherInputs inputs;
    inputs.density = c.shift;
    LoadHalftone(inputs);
    for (int y = 0; y < 12; ++y)
      EXPECT_EQ(PatternPicture(0, y), y == c.whiteRow ? "##.###########.#########" : black) << "row " << y;
  }
}

TEST_F(HalftoneTest, SolidColoursSelectTheLevelOfTheirGrey) {
  const struct {
    COLORREF rgb;  // 0x00BBGGRR
    int level;
    std::uint8_t grey;
  } cases[] = {
      {0x000000, 0, 0},   {0xFFFFFF, 127, 255}, {0x808080, 64, 128}, {0x00FFFF, 115, 229},  // yellow
      {0xFF0000, 13, 25}, {0x0000FF, 38, 76},   {0x00FF00, 76, 153}, {0x010101, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rgb);
    EXPECT_EQ(PatternLevelOf(c.rgb), c.level);
    EXPECT_EQ(GreyOf(c.rgb & 0xFF, (c.rgb >> 8) & 0xFF, (c.rgb >> 16) & 0xFF), c.grey);
  }
  // Grey 128: white exactly where the threshold is at most 128; white paper
  // everywhere, since no threshold is above 251.
  LoadHalftone(DitherInputs{});
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 24; ++x) {
      EXPECT_EQ(PatternBitWhite(PatternRow(64, y), x), kPrintedMatrix[y][x % 12] <= 128) << x << ", " << y;
      EXPECT_TRUE(PatternBitWhite(PatternRow(127, y), x));
    }
}

TEST_F(HalftoneTest, HatchRowsDrawOnePixelLinesOnA16PixelPitch) {
  using Black = bool (*)(int row, int column);
  const struct {
    int style;
    Black black;
  } cases[] = {
      {0, [](int r, int) { return r == 15; }},
      {1, [](int, int c) { return c == 15; }},
      {2, [](int r, int c) { return c == r; }},
      {3, [](int r, int c) { return c == 15 - r; }},
      {4, [](int r, int c) { return r == 15 || c == 15; }},
      {5, [](int r, int c) { return c == r || c == 15 - r; }},
  };
  for (const auto& c : cases)
    for (int r = 0; r < 16; ++r)
      for (int col = 0; col < 16; ++col) {
        const bool white = (HatchRow(c.style, r) >> (15 - col)) & 1;
        EXPECT_EQ(white, !c.black(r, col)) << "style " << c.style << " row " << r << " column " << col;
      }
}

}  // namespace
}  // namespace k460::hbgraph
