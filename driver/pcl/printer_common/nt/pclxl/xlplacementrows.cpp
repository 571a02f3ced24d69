/*
 * Picks a row of the device's paper table for the sheet, the drawing paper or the fit-to-paper
 * output paper, each from its own paper number and custom size. The row moves to its landscape
 * counterpart when the job's orientation is landscape. The last two functions rescale a 600-dpi
 * row's lengths.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlplacementrows.h"

#include <algorithm>

namespace {

// Row `portrait` of the table, or its landscape row.
PaperRow Row(const PDEV* pdev, int portrait) {
  return DevicePaperRow(pdev, portrait + (LandscapeJob(pdev) ? kLandscapeRowOffset : 0));
}

// A paper that is not in the list (negative index) falls back to row 0.
int ListedRow(int paperId) { return std::max(FindPaperListIndex(paperId), 0); }

// A custom size counts when both lengths are given and its row could be filled.
int RowOf(const PDEV* pdev, int paperId, LONG width, LONG length, int customRow) {
  // Both lengths must be positive and the custom row, as the page lies, must be usable; otherwise
  // the listed paper's row is used.
  if (width > 0 && length > 0 && IsUsablePaperRow(Row(pdev, customRow))) return customRow;
  return ListedRow(paperId);
}

}  // namespace

bool LandscapeJob(const PDEV* pdev) { return LeGet(pdev->settings.dm.dmOrientation) == DMORIENT_LANDSCAPE; }

PaperRow SheetRow(const PDEV* pdev) {
  const CurrentPaper& paper = pdev->paper;
  int customRow = pdev->settings.pv.pvPrintToPaper != 0 ? kFitOutputPaperRow : kCustomPaperRow;
  return Row(pdev, RowOf(pdev, paper.paperId, paper.widthMm, paper.lengthMm, customRow));
}

PaperRow DrawingPaperRow(const PDEV* pdev) {
  const DEVMODEW& dm = pdev->settings.dm;
  return Row(pdev, RowOf(pdev, LeGet(dm.dmPaperSize), LeGet(dm.dmPaperWidth), LeGet(dm.dmPaperLength),
                         kCustomPaperRow));
}

PaperRow OutputPaperRow(const PDEV* pdev) {
  const PrivateSettings& pv = pdev->settings.pv;
  return Row(pdev, RowOf(pdev, pv.pvPrintToPaperSize, pv.pvPrintToPaperWidth, pv.pvPrintToPaperLength,
                         kFitOutputPaperRow));
}

LONG LengthAtResolution(LONG pixels600, LONG resolution) {
  // Integer steps, so 4961 at 300 dpi gives 2480; any resolution other than 300 or 1200 keeps the
  // value.
  if (resolution == 300) return pixels600 / 2;
  if (resolution == 1200) return pixels600 * 2;
  return pixels600;
}

PaperRow RowAtResolution(const PaperRow& row, LONG resolution) {
  PaperRow r = row;
  for (LONG* length : {&r.printableWidth, &r.printableHeight, &r.physicalWidth, &r.physicalHeight, &r.leftMargin,
                       &r.topMargin})
    *length = LengthAtResolution(*length, resolution);
  return r;
}
