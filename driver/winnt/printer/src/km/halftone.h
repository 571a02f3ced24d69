// The driver's own halftoning onto the one-bit sheet (1 white, 0 black): a
// 12 x 12 ordered dither whose threshold set comes built in or from the
// printer's data, shifted by a density; the grey value of a colour; the 128
// precomputed 24-pixel pattern rows of the solid grey levels; the six hatch
// patterns; and the reduction of colour pattern brushes to one bit.
//
// The tables are process-wide: loaded at every device enable (under the
// driver's lock), rebuilt at DrvStartDoc and before a call with a pattern
// brush, and read by the drawing calls without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/winnt/printer/src/km/driver_state.h"
#include "platform/engine/engine.h"

namespace k460::hbgraph {

inline constexpr int kPatternLevels = 128;      // level k stands for grey 2k
inline constexpr int kPatternRows = 12;
inline constexpr int kPatternRowBytes = 3;      // 24 pixels: the matrix row twice
inline constexpr int kHatchSize = 16;

// grey = (3R + 6G + B) / 10 (0 black .. 255 white).
inline std::uint8_t GreyOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>((3 * r + 6 * g + b) / 10);
}
// The pattern level of a solid colour (0x00BBGGRR): (3R + 6G + B + 5) / 10 / 2.
inline int PatternLevelOf(COLORREF rgb) {
  const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return (3 * r + 6 * g + b + 5) / 10 / 2;
}

// The active threshold set, expanded: cell (row, column) of the matrix.
struct DitherMatrix {
  int width = 12;
  int rows = 12;
  std::uint8_t cells[144] = {};
  // The thresholds of the matrix row under sheet row y (`width` of them).
  const std::uint8_t* RowFor(int y) const { return cells + (y % rows) * width; }
};

// Loads the threshold set for a device being enabled, as the library's
// profile chooses it (see ChooseThresholdSet); any density shift is applied
// to a fresh copy every time.
// Rebuilds the matrix and the pattern table.
void LoadHalftone(const DitherInputs& inputs);
// Rebuilds the expanded matrix and the pattern table from the active set.
void RebuildHalftone();

const DitherMatrix& Matrix();
// White (true) when the grey value reaches the threshold under sheet pixel (x, y).
inline bool DitherWhite(const DitherMatrix& m, std::uint8_t grey, int x, int y) {
  return grey >= m.RowFor(y)[x % m.width];
}

// The three bytes of pattern row `y mod 12` of `level` (0..127); the byte
// under sheet column x is byte (x / 8) mod 3.
const std::uint8_t* PatternRow(int level, int y);

// Row `row` (0..15) of the hatch style (0..5) as 16 pixels, the leftmost in
// the most significant bit; 1 white, 0 black (the line).
std::uint16_t HatchRow(int style, int row);

// A 24-bit colour pattern (rows of blue, green, red; `stride` bytes a row;
// top row first) reduced to one bit a pixel by `hsReduction` 1 to 3 with
// `hsReductionThreshold` percent: rows padded to whole bytes, leftmost pixel
// in the most significant bit, 1 white. Method 0, or any other, is not done
// here (the engine's own colour-to-monochrome copy): empty result.
std::vector<std::uint8_t> ReduceColourPattern(int method, int thresholdPercent, int width, int height,
                                              const std::uint8_t* bits, std::ptrdiff_t stride);

}  // namespace k460::hbgraph
