// The engine's six hatch styles as 16 x 16 one-bit patterns: one-pixel
// black lines on white, the leftmost pixel in the most significant bit.
#include <array>

#include "driver/winnt/printer/src/km/halftone.h"

namespace k460::hbgraph {

namespace {

constexpr int kHatchStyles = 6;
using HatchPattern = std::array<std::uint16_t, kHatchSize>;

constexpr std::uint16_t kWhite = 0xFFFF;
constexpr std::uint16_t kLastColumn = 0x0001;

constexpr std::uint16_t ColumnBit(int column) { return static_cast<std::uint16_t>(0x8000u >> column); }

constexpr std::array<HatchPattern, kHatchStyles> BuildHatches() {
  std::array<HatchPattern, kHatchStyles> h{};
  for (int r = 0; r < kHatchSize; ++r) {
    const bool lastRow = r == kHatchSize - 1;
    const auto blackAt = [](std::uint16_t black) { return static_cast<std::uint16_t>(kWhite & ~black); };
    h[0][r] = lastRow ? 0 : kWhite;                                        // horizontal
    h[1][r] = blackAt(kLastColumn);                                        // vertical
    h[2][r] = blackAt(ColumnBit(r));                                       // forward diagonal
    h[3][r] = blackAt(ColumnBit(kHatchSize - 1 - r));                      // backward diagonal
    h[4][r] = lastRow ? 0 : blackAt(kLastColumn);                          // cross
    h[5][r] = blackAt(ColumnBit(r) | ColumnBit(kHatchSize - 1 - r));       // diagonal cross
  }
  return h;
}

constexpr std::array<HatchPattern, kHatchStyles> kHatches = BuildHatches();

}  // namespace

std::uint16_t HatchRow(int style, int row) {
  if (style < 0 || style >= kHatchStyles) return kWhite;
  return kHatches[style][row & (kHatchSize - 1)];
}

}  // namespace k460::hbgraph
