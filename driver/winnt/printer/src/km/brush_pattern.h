// The pattern input of a transfer, anchored to the sheet: whole sheet rows
// that repeat every `period` rows, built on first use. A solid colour is the
// precomputed pattern of its grey level; a hatch and a one-bit pattern brush
// take their two colours where their bits say, enlarged for the resolution.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "driver/winnt/printer/src/km/realized_brush.h"
#include "driver/winnt/printer/src/km/sheet_transfer.h"

namespace k460::hbgraph {

class PatternRows : public RowInput {
 public:
  using Build = std::function<void(std::int32_t y, std::uint8_t* row)>;  // row y of the first period
  PatternRows(std::int32_t bytesPerRow, std::int32_t period, Build build);
  // The whole sheet row y.
  const std::uint8_t* SheetRow(std::int32_t y);
  const std::uint8_t* Row(std::int32_t y, std::int32_t x0, std::int32_t) override { return SheetRow(y) + x0 / 8; }

 private:
  std::int32_t bytesPerRow_, period_;
  Build build_;
  std::vector<std::vector<std::uint8_t>> rows_;
};

// The pattern of the grey level of a solid colour (0x00BBGGRR).
std::unique_ptr<PatternRows> SolidRows(COLORREF colour, std::int32_t bytesPerRow);
// A colour mixed with others: black and white stay plain, other colours take their level's pattern.
std::unique_ptr<PatternRows> ColourRows(COLORREF colour, std::int32_t bytesPerRow);
// A realised hatch or pattern brush.
std::unique_ptr<PatternRows> RealizedRows(const RealizedBrush& brush, std::int32_t bytesPerRow);
// The pattern of a call's brush: white without one, the solid colour's
// level, or the driver's realisation; null when the brush has none.
std::unique_ptr<PatternRows> BrushRows(BRUSHOBJ* brush, std::int32_t bytesPerRow);

// How much a one-bit pattern brush is enlarged: resolution / 200, except
// the 50 % checkerboard at 600 dpi, kept as it is, and patterns that are
// not 8 x 8.
std::int32_t PatternScale(std::int32_t resolution, std::int32_t width, std::int32_t height,
                          const std::uint8_t* firstRows, std::int32_t rowPitch);

}  // namespace k460::hbgraph
