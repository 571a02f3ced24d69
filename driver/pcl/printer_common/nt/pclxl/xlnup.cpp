// Chooses how the page is placed: n-up cells, a zoom or fit-to-paper apply
// to a sheet of one page, in that order; a plain page fills the printable
// area.
#include "driver/pcl/printer_common/nt/pclxl/xlnup.h"

#include "driver/pcl/printer_common/nt/pclxl/xlfittopaper.h"
#include "driver/pcl/printer_common/nt/pclxl/xlnupcells.h"
#include "driver/pcl/printer_common/nt/pclxl/xlnupplace.h"
#include "driver/pcl/printer_common/nt/pclxl/xlplacementrows.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr int kFullSize = 100;

// The whole surface scaled by the zoom: a page enlarged to the sheet starts
// at its corner, a smaller one keeps the printer's margin.
void PlaceZoomed(PDEV* pdev, int zoom) {
  PagePlacement& p = pdev->placement;
  p.rclPage = {0, 0, pdev->surfaceWidth, pdev->surfaceHeight};
  p.rclFrame = p.rclPage;
  FLOAT scale = static_cast<FLOAT>(zoom) / kFullSize;
  p.scaleX = p.scaleY = scale;
  LONG origin = scale >= 1.0f ? 0 : pdev->resolution / 6;
  p.ptlOrigin = {origin, origin};
}

// Booklet sheets are read from the left, or down the sheet in landscape.
int NupOrder(const PDEV* pdev) {
  if (BookletOn(pdev)) return LandscapeJob(pdev) ? kNupOrderDownFromLeft : kNupOrderAcrossFromLeft;
  return pdev->settings.pv.pvNupOrder;
}

}  // namespace

BOOL PlaceLogicalPage(PDEV* pdev, BYTE* pOrientation) {
  const PrivateSettings& pv = pdev->settings.pv;
  const DWORD n = PagesPerSheet(pdev);
  int cell = 1;
  if (n > 1 && !GetPageNumberForNUp(n, pdev->cPages, LandscapeJob(pdev), NupOrder(pdev), &cell)) {
    XlTrace("Warning: Fn GetPageNumberForNUp() failed \n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (n == 1 && pv.pvZoom != kFullSize && pv.pvZoom > 0) {
    PlaceZoomed(pdev, pv.pvZoom);
    return TRUE;
  }
  if (n == 1 && pv.pvPrintToPaper != 0) {
    GetFitToPaperPageValues(pdev, &pdev->placement);
    return TRUE;
  }
  if (!GetPageCoordinatesForNUp(pdev, cell, &pdev->placement, pOrientation)) {
    XlTrace("Warning: Fn GetPageCoordinatesForNUp() failed \n");
    SetLastError(ERROR_NOT_SUPPORTED);  // a layout this printer cannot place
    return FALSE;
  }
  return TRUE;
}
