// What the one-bit sheet of a 600-dpi A4 page should hold, worked out apart
// from the driver: the built-in 12 x 12 threshold matrix as printed in the
// driver's documentation, and where a page pixel lands in the page record's
// raster (the 108-pixel margins of 600 dpi).
#pragma once

#include <cstdint>

#include "tests/driver/winnt/printer/src/km/hbgraph_test_support.h"

namespace k460::testing {

inline constexpr int kThresholds[12][12] = {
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

// Arial at `points`, the text of the test pages.
inline engine::Font ArialOf(FLOATL points) {
  engine::Font font;
  font.points = points;
  return font;
}

inline constexpr int kMargin600 = 108;
// A single A4 page at 600 dpi is centred on the 4992 x 7040 sheet: its
// 4960 x 7015 paper leaves (32, 25) pixels, half on each side, the origin's
// column on a byte boundary ((16 + 4) / 8 bytes).
inline constexpr int kPageX = 16, kPageY = 12;

// A grey value at page pixel (x, y) is printed white when it reaches the
// threshold of the sheet pixel under it: the dither is anchored to the sheet.
// Even black passes the threshold of 0: one white cell in every block.
inline bool DitheredWhite(int grey, int x, int y) {
  const int t = kThresholds[(y + kPageY) % 12][(x + kPageX) % 12];
  return grey >= t;
}
// The grey a solid fill colour is printed with: its level (3R + 6G + B + 5) / 10 / 2, times two.
inline int SolidGrey(int r, int g, int b) { return (3 * r + 6 * g + b + 5) / 10 / 2 * 2; }

inline bool PageBlack(const Sheet& sheet, int x, int y) {
  return sheet.Black(x + kPageX + kMargin600, y + kPageY + kMargin600);
}
// A page rectangle in the raster's pixels.
inline RECTL InRaster(const RECTL& r) {
  constexpr LONG dx = kPageX + kMargin600, dy = kPageY + kMargin600;
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The share of black cells of the matrix for a grey value.
inline double BlackShare(int grey) {
  int black = 0;
  for (const auto& row : kThresholds)
    for (int t : row) black += grey < t;
  return black / 144.0;
}

}  // namespace k460::testing
