// All lengths are 600-dpi pixels of the paper table until the placement is
// complete; then its coordinates (not its scale) are brought to the
// device's resolution.
#include "driver/pcl/printer_common/nt/pclxl/xlnupplace.h"

#include <algorithm>

#include "driver/pcl/printer_common/nt/pclxl/xlnupcells.h"
#include "driver/pcl/printer_common/nt/pclxl/xlplacementrows.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr BYTE kPortraitSheet = 0;
constexpr BYTE kLandscapeSheet = 1;
// The printer's 1/6-inch unprintable margin in 600-dpi pixels: no two-up
// page starts nearer the edge (at every resolution, as all lengths here).
constexpr LONG kUnprintable600 = 100;

LONG Trunc(double value) { return static_cast<LONG>(value); }

bool Wide(const PaperRow& r) { return r.printableWidth > r.printableHeight; }

// The scaled page with its corner at (left, top): page rectangle and frame.
PagePlacement ScaledPage(const PaperRow& page, double m, LONG left, LONG top) {
  PagePlacement p{};
  p.ptlOrigin = {left, top};
  p.scaleX = p.scaleY = static_cast<FLOAT>(m);
  p.rclPage = {left, top, Trunc(page.printableWidth * m + left), Trunc(page.printableHeight * m + top)};
  p.rclFrame = p.rclPage;
  return p;
}

PagePlacement FourUp(const PaperRow& r, int cell) {
  const LONG pw = r.printableWidth, ph = r.printableHeight, lm = r.leftMargin, tm = r.topMargin;
  const double sx = (pw - lm) * 0.5 / pw, sy = (ph - tm) * 0.5 / ph;
  const double m = std::min(sx, sy);
  LONG xSlack, ySlack;
  if (sx < sy) {
    ySlack = Trunc((sy - sx) * ph * 0.5);
    xSlack = Trunc(pw / 2 - pw * m);
  } else {
    xSlack = Trunc((sx - sy) * pw * 0.5);
    ySlack = Trunc(ph / 2 - ph * m);
  }
  const bool rightColumn = cell == 2 || cell == 4, bottomRow = cell == 3 || cell == 4;
  LONG left, top;
  if (Wide(r)) {
    left = rightColumn ? r.physicalWidth / 2 + xSlack + lm / 2 : lm + xSlack;
    top = bottomRow ? ph / 2 + tm + ySlack : tm;
  } else {
    left = rightColumn ? pw / 2 + lm + xSlack : lm;
    top = bottomRow ? tm / 2 + r.physicalHeight / 2 + ySlack : tm + ySlack;
  }
  return ScaledPage(r, m, left, top);
}

// A wide page goes on a portrait sheet in four rows of two; a tall one on a
// landscape sheet in two rows of four.
PagePlacement EightUp(const PDEV* pdev, const PaperRow& r, int position, BYTE* pOrientation) {
  const LONG pw = r.printableWidth, ph = r.printableHeight, lm = r.leftMargin, tm = r.topMargin;
  const LONG PW = r.physicalWidth, PH = r.physicalHeight;
  const int k = EightUpSlot(position, pdev->settings.pv.pvNupOrder, LandscapeJob(pdev));
  LONG left, top;
  double m;
  if (Wide(r)) {
    *pOrientation = kPortraitSheet;
    const double sx = (ph - tm) * 0.5 / pw, sy = (pw - 3 * lm) * 0.25 / ph;
    m = std::min(sx, sy);
    const int row = k / 2;
    left = k % 2 == 0 ? tm : PH / 2 + tm / 2;
    if (sx < sy) {
      top = (lm / 4 + pw / 4) * row + lm + Trunc((sy - sx) * ph * 0.5);
    } else {
      left += Trunc((sx - sy) * pw * 0.5);
      top = (pw / 4 + Trunc((pw / 4 - ph * m) / 3)) * row + lm;
    }
  } else {
    *pOrientation = kLandscapeSheet;
    const double sx = (ph - 3 * tm) * 0.25 / pw, sy = (pw - lm) * 0.5 / ph;
    m = std::min(sx, sy);
    const int column = k % 4;
    top = k < 4 ? lm : PW / 2 + lm / 2;
    if (sx < sy) {
      top += Trunc((sy - sx) * ph * 0.5);
      left = (ph / 4 + Trunc((ph / 4 - pw * m) / 3)) * column + tm;
    } else {
      left = (tm / 4 + ph / 4) * column + tm + Trunc((sx - sy) * pw * 0.5);
    }
  }
  return ScaledPage(r, m, left, top);
}

// Booklet binding 1 puts the first page of a sheet into the second half;
// no binding and binding 2 the second page.
bool SecondHalf(const PDEV* pdev, int cell) {
  int binding = pdev->settings.pv.pvBookletBinding;
  if (binding != 0 && binding != 2) binding = 1;
  return binding == 1 ? cell == 1 : cell == 2;
}

// Two pages one above the other on a portrait sheet (wide pages) or side by
// side on a landscape one. The sheet may be another paper than the page
// (a booklet's sheet).
PagePlacement TwoUp(const PDEV* pdev, const PaperRow& sheet, int cell, BYTE* pOrientation) {
  const PaperRow page = BookletOn(pdev) ? DrawingPaperRow(pdev) : sheet;
  const LONG pwIn = page.printableWidth, phIn = page.printableHeight;
  const LONG PW = sheet.physicalWidth, PH = sheet.physicalHeight;
  const bool second = SecondHalf(pdev, cell);
  PagePlacement p{};
  double m;
  if (Wide(sheet)) {
    *pOrientation = kPortraitSheet;
    m = std::min(static_cast<double>(sheet.printableHeight) / pwIn,
                 (sheet.printableWidth * 0.5 - sheet.leftMargin) / phIn);
    const LONG y1 = std::max(kUnprintable600, Trunc((PW * 0.5 - phIn * m) * 0.5));
    const LONG left = std::max(kUnprintable600, Trunc((PH - pwIn * m) * 0.5));
    const LONG top = y1 + (second ? Trunc(PW * 0.5) : 0);
    p.rclFrame = {left, top, PH - left, second ? PW - y1 : PW / 2 - y1};
  } else {
    *pOrientation = kLandscapeSheet;
    m = std::min(static_cast<double>(sheet.printableWidth) / phIn,
                 static_cast<double>(sheet.printableHeight / 2 - sheet.topMargin) / pwIn);
    const LONG x1 = std::max(kUnprintable600, Trunc((PH * 0.5 - pwIn * m) * 0.5));
    const LONG top = std::max(kUnprintable600, Trunc((PW - phIn * m) * 0.5));
    const LONG left = x1 + (second ? Trunc(PH * 0.5) : 0);
    p.rclFrame = {left, top, second ? PH - x1 : PH / 2 - x1, PW - top};
  }
  p.ptlOrigin = {p.rclFrame.left, p.rclFrame.top};
  p.scaleX = p.scaleY = static_cast<FLOAT>(m);
  // The page's own half of the sheet: the watermark is centred in it.
  p.rclPage = p.rclFrame;
  return p;
}

void BringToResolution(PagePlacement& p, LONG resolution) {
  for (LONG* c : {&p.rclPage.left, &p.rclPage.top, &p.rclPage.right, &p.rclPage.bottom, &p.rclFrame.left,
                  &p.rclFrame.top, &p.rclFrame.right, &p.rclFrame.bottom, &p.ptlOrigin.x, &p.ptlOrigin.y})
    *c = LengthAtResolution(*c, resolution);
}

PagePlacement OneUp(const PDEV* pdev) {
  PagePlacement p{};
  p.rclPage = {0, 0, pdev->surfaceWidth, pdev->surfaceHeight};
  p.rclFrame = p.rclPage;
  p.ptlOrigin = {pdev->resolution / 6, pdev->resolution / 6};
  p.scaleX = p.scaleY = 1.0f;
  return p;
}

}  // namespace

BOOL GetPageCoordinatesForNUp(const PDEV* pdev, int cell, PagePlacement* pPlacement, BYTE* pOrientation) {
  const PaperRow sheet = SheetRow(pdev);
  PagePlacement p;
  switch (PagesPerSheet(pdev)) {
    case 1: *pPlacement = OneUp(pdev); return TRUE;  // already in device pixels
    case 2: p = TwoUp(pdev, sheet, cell, pOrientation); break;
    case 4: p = FourUp(sheet, cell); break;
    case 8: p = EightUp(pdev, sheet, cell, pOrientation); break;
    default:
      XlTrace("Warning: None of the specified n-up options \n");
      return FALSE;
  }
  BringToResolution(p, pdev->resolution);
  *pPlacement = p;
  return TRUE;
}
