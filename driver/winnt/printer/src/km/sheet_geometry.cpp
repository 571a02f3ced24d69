/*
 * Turns paper lengths into pixels at a resolution factor and works out how logical pages lie on a
 * sheet and how much they are scaled. Metric sizing derives paper, surface and margins from tenths
 * of a millimetre; other sizing takes the raster sizes, in inches and raster units, straight from
 * the paper side. ComputeScale picks the sheet's orientation from the job, the first page and
 * whether the n-up count turns the sheet. It then fits the logical page's printable size into one
 * grid cell, with a further adjustment when the job's and the first page's orientations differ.
 */
#include "driver/winnt/printer/src/km/sheet_geometry.h"

#include <algorithm>

namespace k460::hbgraph {

std::int32_t PaperPixels(std::int32_t tenthMm, std::int32_t r) {
  // Computed in 64 bits; e.g. 2100 at r = 3 gives 2100 * 300 / 254 = 2480 pixels.
  return static_cast<std::int32_t>(std::int64_t{tenthMm} * r * 100 / 254);
}

std::int32_t SurfacePixels(std::int32_t tenthMm, std::int32_t r) {
  // e.g. 2100 at r = 3: 6300000 / 2539 = 2481, then (2481 + 31) / 32 * 32 = 2496.
  return static_cast<std::int32_t>((std::int64_t{tenthMm} * r * 1000 / 2539 + 31) / 32 * 32);
}

std::int32_t MarginPixels(std::int32_t r) { return 18 * r; }

PixelSize PaperSize(const hostsettings::PaperSide& side, std::int32_t r) {
  return {PaperPixels(side.width, r), PaperPixels(side.length, r)};
}

PixelSize SurfaceSize(const hostsettings::PaperSide& side, std::int32_t r) {
  return {SurfacePixels(side.width, r), SurfacePixels(side.length, r)};
}

SidePixels SidePixelsOf(const hostsettings::PaperSide& side, std::int32_t r, SheetSizing sizing) {
  if (sizing == SheetSizing::kMetric) {
    const std::int32_t margin = MarginPixels(r);
    return {PaperSize(side, r), SurfaceSize(side, r), margin, margin};
  }
  // The raster sizes are what the fax device takes (its line widths across
  // the page): not rounded, rows are padded instead.
  return {{r * side.widthInch, r * side.lengthInch},
          {r * side.rasterWidth, r * side.rasterLength},
          r * side.offsetX,
          r * side.offsetY};
}

Grid GridOf(std::int32_t pagesPerSheet, bool landscape) {
  switch (pagesPerSheet) {
    case 2: return landscape ? Grid{1, 2} : Grid{2, 1};
    case 4: return {2, 2};
    case 8: return landscape ? Grid{2, 4} : Grid{4, 2};
    case 9: return {3, 3};
    default: return {1, 1};
  }
}

namespace {

// The printable size of one cell of `grid` on a sheet side.
PixelSize CellPrintable(PixelSize side, Grid grid, std::int32_t margin) {
  // Every cell loses a margin on both sides and is at least 1 pixel; e.g. width 2480, 2 columns,
  // margin 54: (2480 - 216) / 2 = 1132.
  return {std::max<std::int32_t>(1, (side.width - 2 * margin * grid.columns) / grid.columns),
          std::max<std::int32_t>(1, (side.height - 2 * margin * grid.rows) / grid.rows)};
}

// A ratio in thousandths with a divisor of at least 1, e.g. Ratio(1132, 2264) = 500.
std::int64_t Ratio(std::int64_t a, std::int64_t b) { return a * 1000 / std::max<std::int64_t>(1, b); }

}  // namespace

Grid PlacementGrid(const ScaleInputs& in) {
  return GridOf(in.pagesPerSheet, in.inDocument ? in.firstLandscape : in.jobLandscape);
}

std::int32_t ComputeScale(const ScaleInputs& in) {
  const Grid grid = PlacementGrid(in);
  const bool turns = TurnsSheet(in.pagesPerSheet);
  const bool L = in.jobLandscape;
  const bool F = in.firstLandscape;
  // Side D: the sheet as this job's orientation lays it out; side E: the sheet
  // of the document's first page.
  bool landscapeD = L != turns;
  // Against the default, this only changes the case L != F: the sheet is then laid out in the
  // job's own orientation, unturned.
  if (in.inDocument && turns) landscapeD = L == F ? !L : L;
  if (in.inDocument && !turns) landscapeD = L;
  const PixelSize sideD = in.sheetPaper.Oriented(landscapeD);
  const PixelSize sideE = in.inDocument ? in.firstSheetPaper.Oriented(F != turns) : sideD;
  const PixelSize c = CellPrintable(sideD, grid, in.margin);
  const PixelSize e = CellPrintable(sideE, grid, in.margin);

  // The smaller of the two ratios, so the page fits both ways; e.g. a 1132 x 1600 cell and a 2264
  // x 3000 page give min(533, 500) = 500.
  std::int64_t s = std::min(Ratio(c.height, in.pagePrintable.height), Ratio(c.width, in.pagePrintable.width));
  if (in.pagesPerSheet > 1 && in.inDocument && L != F) {
    if (in.samePaperAsFirst) {
      // On the same paper the scale shrinks further by the smaller of the cell ratios of side E to
      // side D.
      s = std::min(s * Ratio(e.width, c.width) / 1000, s * Ratio(e.height, c.height) / 1000);
    } else if (F && !L) {
      s = s * Ratio(e.height, c.height) / 1000;
    } else {
      s = s * Ratio(e.width, c.width) / 1000;
    }
  }
  if (!in.fit) s = in.zoom;
  // The result is kept between 1 and 1000000 thousandths, whether fitted or zoomed.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, 1, 1000000));
}

}  // namespace k460::hbgraph
