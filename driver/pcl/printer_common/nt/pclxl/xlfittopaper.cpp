/*
 * Places a page drawn for the drawing paper onto the output paper, taking both paper rows at the
 * device's resolution. Without fitting, the page keeps scale 1 and starts at the drawing paper's
 * margins. When fitting, the smaller of the two printable-area ratios scales both axes, and the
 * slack on the other axis is split evenly above the output margin. An unknown mode leaves scale 1
 * and origin 0,0, and the page and frame rectangles are the output paper's printable area in every
 * case.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlfittopaper.h"

#include "driver/pcl/printer_common/nt/pclxl/xlplacementrows.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

void GetFitToPaperPageValues(const PDEV* pdev, PagePlacement* pPlacement) {
  const PaperRow in = RowAtResolution(DrawingPaperRow(pdev), pdev->resolution);
  const PaperRow out = RowAtResolution(OutputPaperRow(pdev), pdev->resolution);
  PagePlacement& p = *pPlacement;
  p = PagePlacement{};
  p.scaleX = p.scaleY = 1.0f;
  switch (static_cast<int>(pdev->settings.pv.pvFitToPaper)) {
    case kFitModeNone:
      p.ptlOrigin = {in.leftMargin, in.topMargin};
      break;
    case kFitModeFit: {
      const double h = static_cast<double>(out.printableHeight) / in.printableHeight;
      const double w = static_cast<double>(out.printableWidth) / in.printableWidth;
      // Example: with a drawing area of 4800 by 6600 and an output area of 4800 by 6000, h is
      // 0.909 and w is 1.0. The else branch runs, the scale is 0.909, and x is 4800 × 0.091 / 2 ≈
      // 218 plus the left margin.
      if (h > w) {
        p.scaleX = p.scaleY = static_cast<FLOAT>(w);
        p.ptlOrigin = {out.leftMargin, static_cast<LONG>(in.printableHeight * (h - w) / 2 + out.topMargin)};
      } else {
        p.scaleX = p.scaleY = static_cast<FLOAT>(h);
        p.ptlOrigin = {static_cast<LONG>(in.printableWidth * (w - h) / 2 + out.leftMargin), out.topMargin};
      }
      break;
    }
    default:
      XlTrace("Unknown fit-to-paper mode, the page is printed unscaled\n");
      break;
  }
  p.rclPage = {0, 0, out.printableWidth, out.printableHeight};
  p.rclFrame = p.rclPage;
}
