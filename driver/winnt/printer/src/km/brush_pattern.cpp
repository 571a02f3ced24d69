/*
 * Builds the pattern rows that a one-bit sheet transfer reads for a drawing call's brush.
 * BrushRows picks the source: white when there is no brush, the grey-level pattern for a solid
 * colour, or RealizedRows for a realised brush. RealizedRows mixes two ColourRows patterns bit by
 * bit through MixRow. Each PatternRows holds one buffer per row of its period and builds it on
 * first request. Every sheet row that maps to that period row gets the same buffer back.
 */
#include "driver/winnt/printer/src/km/brush_pattern.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "driver/winnt/printer/src/km/halftone.h"

namespace k460::hbgraph {

namespace {

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF;

// Whole-row bits of a pattern whose pixel x of the row is `bit(x)`, 1
// taking `one` and 0 `zero`. The row repeats every `periodBytes` bytes (the
// pattern's width and the colours' 24 pixels both divide it): that many are
// worked out pixel by pixel, the rest copied.
template <typename Bit>
void MixRow(std::int32_t y, std::uint8_t* row, std::int32_t bytes, std::int32_t periodBytes, Bit bit,
            PatternRows& one, PatternRows& zero) {
  const std::uint8_t* a = one.SheetRow(y);
  const std::uint8_t* b = zero.SheetRow(y);
  // Only one period is worked out pixel by pixel. With periodBytes 3 and bytes 10, bytes 0..2 are
  // computed here.
  const std::int32_t worked = std::min(bytes, periodBytes);
  for (std::int32_t j = 0; j < worked; ++j) {
    std::uint8_t mask = 0;
    // Pixel 8j + k lands in bit 7 - k, so the leftmost pixel is the most significant bit.
    for (int k = 0; k < 8; ++k) mask = static_cast<std::uint8_t>((mask << 1) | (bit(8 * j + k) ? 1 : 0));
    // Where a mask bit is 1 the byte takes the `one` pattern's bit, and where it is 0 the `zero`
    // pattern's.
    row[j] = static_cast<std::uint8_t>((a[j] & mask) | (b[j] & ~mask));
  }
  // Each byte copies the byte one period back. In the example above, bytes 3..9 repeat bytes 0..6.
  for (std::int32_t j = worked; j < bytes; ++j) row[j] = row[j - periodBytes];
}

}  // namespace

PatternRows::PatternRows(std::int32_t bytesPerRow, std::int32_t period, Build build)
    : bytesPerRow_(bytesPerRow), period_(period), build_(std::move(build)), rows_(static_cast<std::size_t>(period)) {}

const std::uint8_t* PatternRows::SheetRow(std::int32_t y) {
  // Sheet rows y and y + period share one buffer. With period 12, rows 5 and 17 both use buffer 5.
  auto& row = rows_[static_cast<std::size_t>(y % period_)];
  if (row.empty()) {
    // The length matches the bytesPerRow + 8 bytes that every builder in this file writes.
    row.resize(static_cast<std::size_t>(bytesPerRow_) + 8);
    // The builder receives the row index within the period, not the sheet row.
    build_(y % period_, row.data());
  }
  return row.data();
}

std::unique_ptr<PatternRows> SolidRows(COLORREF colour, std::int32_t bytesPerRow) {
  // Level 0 keeps its white dot where the matrix has a threshold of 0, as
  // the threshold set says; a density shift makes black solid.
  const int level = PatternLevelOf(colour);
  return std::make_unique<PatternRows>(bytesPerRow, kPatternRows, [level, bytesPerRow](std::int32_t y, std::uint8_t* row) {
    const std::uint8_t* bytes = PatternRow(level, y);
    // The level's pattern row is repeated across the sheet row, one pattern byte every
    // kPatternRowBytes.
    for (std::int32_t j = 0; j < bytesPerRow + 8; ++j) row[j] = bytes[j % kPatternRowBytes];
  });
}

std::unique_ptr<PatternRows> ColourRows(COLORREF colour, std::int32_t bytesPerRow) {
  // Only the low 24 bits take part in the black and white comparison.
  colour &= 0xFFFFFF;
  if (colour != kBlack && colour != kWhite) return SolidRows(colour, bytesPerRow);
  const std::uint8_t fill = colour == kWhite ? 0xFF : 0x00;
  // A plain fill is the same on every row, so a period of 1 keeps a single buffer.
  return std::make_unique<PatternRows>(bytesPerRow, 1, [fill, bytesPerRow](std::int32_t, std::uint8_t* row) {
    std::memset(row, fill, static_cast<std::size_t>(bytesPerRow) + 8);
  });
}

std::unique_ptr<PatternRows> RealizedRows(const RealizedBrush& b, std::int32_t bytesPerRow) {
  std::shared_ptr<PatternRows> one = ColourRows(b.colourOne, bytesPerRow);
  std::shared_ptr<PatternRows> zero = ColourRows(b.colourZero, bytesPerRow);
  // A scale of zero or less is treated as 1.
  const std::int32_t f = b.scale > 0 ? b.scale : 1;
  const bool hatch = b.style < kPatternStyle;
  const std::int32_t height = hatch ? kHatchSize : b.patternHeight;
  const std::int32_t width = hatch ? kHatchSize : b.patternWidth;
  // This is the byte length after which both the scaled brush row and the colour rows repeat
  // together. A brush 8 wide at scale 3 spans 24 pixels, and against a 24-pixel colour row that
  // gives lcm 24, which is 3 bytes.
  const std::int32_t periodBytes = std::lcm(width * f, kPatternRowBytes * 8) / 8;
  const RealizedBrush brush = b;  // the bits stay with the engine's brush for the call
  auto build = [=](std::int32_t y, std::uint8_t* row) {
    // Each brush row covers f sheet rows, and the rows wrap every `height` brush rows.
    const std::int32_t py = (y / f) % height;
    const std::int32_t bytes = bytesPerRow + 8;
    if (hatch) {
      const std::uint16_t bits = HatchRow(brush.style, py);
      MixRow(y, row, bytes, periodBytes,
             [bits, f](std::int32_t x) { return ((bits >> (15 - (x / f) % kHatchSize)) & 1) != 0; }, *one, *zero);
    } else {
      MixRow(y, row, bytes, periodBytes,
             [&brush, py, f](std::int32_t x) { return PatternBit(brush, (x / f) % brush.patternWidth, py); }, *one,
             *zero);
    }
  };
  // The colours' patterns repeat every 12 rows.
  return std::make_unique<PatternRows>(bytesPerRow, std::lcm(height * f, kPatternRows), build);
}

std::unique_ptr<PatternRows> BrushRows(BRUSHOBJ* brush, std::int32_t bytesPerRow) {
  if (!brush) return ColourRows(kWhite, bytesPerRow);
  if (brush->iSolidColor != BRUSHOBJ_NOT_SOLID) return SolidRows(brush->iSolidColor, bytesPerRow);
  const auto* realized = static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  // A non-solid brush with no realisation gives null, which the caller must handle.
  if (!realized) return nullptr;
  if (realized->style >= kPatternStyle) RebuildHalftone();
  return RealizedRows(*realized, bytesPerRow);
}

std::int32_t PatternScale(std::int32_t resolution, std::int32_t width, std::int32_t height,
                          const std::uint8_t* firstRows, std::int32_t rowPitch) {
  if (width != 8 || height != 8) return 1;
  // Only the first byte of each of the first two rows, rowPitch apart, is checked for the
  // checkerboard.
  const std::uint8_t a = firstRows[0], b = firstRows[rowPitch];
  const bool checkerboard = (a == 0xAA && b == 0x55) || (a == 0x55 && b == 0xAA);
  if (resolution == 600 && checkerboard) return 1;
  // At 600 dpi this gives 3, and at 300 dpi 1. Below 200 dpi the quotient of 0 is raised to 1.
  return std::max(resolution / 200, 1);
}

}  // namespace k460::hbgraph
