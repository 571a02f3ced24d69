// Transfers onto the one-bit sheet: every pixel of an area of the sheet gets
// op(P, S, D) of a raster operation, whole bytes at a time with masks only
// at the two ends of a row; one-bit sources aligned to the sheet's bytes;
// and the parts of a drawing call's target that its clip and the logical
// page leave, each with the offset at which its source is read.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "driver/winnt/printer/src/km/page_placement.h"
#include "driver/winnt/printer/src/km/sheet_raster.h"
#include "platform/engine/engine.h"

namespace k460::hbgraph {

// One input of a raster operation (source or pattern), row by row.
class RowInput {
 public:
  virtual ~RowInput() = default;
  // The bytes of sheet row y from the byte holding pixel x0 to the one
  // holding pixel x1 - 1, laid out as the sheet's bytes are. Bits outside
  // [x0, x1) are not used.
  virtual const std::uint8_t* Row(std::int32_t y, std::int32_t x0, std::int32_t x1) = 0;
};

// An area of the sheet, in sheet pixels: [left, right) x [top, bottom).
struct SheetArea {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// Every pixel of `area` (within the sheet) becomes op(P, S, D); `source`
// and `pattern` may be null when the operation does not read them.
void CombineArea(const SheetBits& sheet, const SheetArea& area, std::uint8_t rop3, RowInput* source,
                 RowInput* pattern);

// A one-bit bitmap read as a source: pixel (sx, sy) of it lies under sheet
// pixel (left, top) of the area it is combined into. Index 1 and index 0
// take the rows of their colours (white and black when plain).
class OneBitSource : public RowInput {
 public:
  using ColourRow = std::function<const std::uint8_t*(std::int32_t y)>;  // whole sheet rows
  OneBitSource(const SURFOBJ& bitmap, std::int32_t sx, std::int32_t sy, const SheetArea& area);
  // Bits of index 1 take `one`, of index 0 `zero` (either may be null: plain white or black).
  void SetColours(ColourRow one, ColourRow zero);
  const std::uint8_t* Row(std::int32_t y, std::int32_t x0, std::int32_t x1) override;

 private:
  const std::uint8_t* AlignedBits(std::int32_t y, std::int32_t x0, std::int32_t x1);
  const std::uint8_t* scan0_;
  std::intptr_t delta_;
  std::int32_t width_, height_;
  std::int32_t dx_, dy_;  // source = sheet + (dx, dy)
  ColourRow one_, zero_;
  std::vector<std::uint8_t> padded_, out_;
};

// Where the current logical page lies on the sheet.
struct PageOnSheet {
  std::int32_t x = 0, y = 0;
  PixelSize size;
};

// The parts of `target` (page pixels, left < right, top < bottom) that the
// clip and the page leave: `draw(area, dx, dy)` gets each as a sheet area and
// the distance of its top-left corner from the target's. Complex clips are
// enumerated 64 rectangles at a time; the enumeration stops when the job is
// cancelled (false) or `draw` answers false. Every clip rectangle is first
// multiplied by `clipScale` / 1000.
bool ForEachPart(SURFOBJ* pso, CLIPOBJ* pco, const RECTL& target, const PageOnSheet& page,
                 const std::function<bool(const SheetArea&, std::int32_t dx, std::int32_t dy)>& draw,
                 std::int32_t clipScale = 1000);

}  // namespace k460::hbgraph
