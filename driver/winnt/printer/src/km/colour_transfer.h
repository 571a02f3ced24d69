// Colour sources onto the one-bit sheet: the scaling rule that picks the
// source pixel of every destination pixel, and the source read as one-bit
// rows dithered by the threshold matrix anchored to the sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/winnt/printer/src/km/halftone.h"
#include "driver/winnt/printer/src/km/sheet_transfer.h"
#include "driver/winnt/printer/src/km/source_grey.h"

namespace k460::hbgraph {

// For each of `destination` pixels, the source pixel (0 .. source - 1) it
// takes: with enlargement every source pixel repeats destination / source
// times, once more whenever the running remainder reaches the source
// extent; with reduction every destination pixel advances source /
// destination pixels, once more whenever the remainder reaches the
// destination extent.
std::vector<std::int32_t> ScaleMap(std::int32_t source, std::int32_t destination);

// A colour source placed on the sheet: destination pixel (i, j) of the
// target (its top-left corner at sheet pixel (left, top)) takes source pixel
// (columns[i], rows[j]).
class DitheredSource : public RowInput {
 public:
  DitheredSource(SourceGrey& grey, std::vector<std::int32_t> columns, std::vector<std::int32_t> rows,
                 std::int32_t left, std::int32_t top, std::int32_t sheetWidth);
  const std::uint8_t* Row(std::int32_t y, std::int32_t x0, std::int32_t x1) override;

 private:
  const std::uint8_t* Thresholds(std::int32_t y);

  SourceGrey& grey_;
  std::vector<std::int32_t> columns_, rows_;
  std::int32_t left_, top_, sheetWidth_;
  const DitherMatrix& matrix_;
  std::vector<std::vector<std::uint8_t>> thresholds_;  // per matrix row, the whole sheet width
  bool consecutive_;  // the columns are read one after the other, unscaled
  std::vector<std::uint8_t> greys_, out_;
};

}  // namespace k460::hbgraph
