#include "driver/pcl/printer_common/nt/pclxl/xlrasterline.h"

#include <cstdlib>

#include "driver/pcl/printer_common/nt/pclxl/xlbrush.h"
#include "driver/pcl/printer_common/nt/pclxl/xldownload.h"
#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgstate.h"

namespace {

LONG Pixel(FIX v) { return v >> 4; }

// Which steps of a styled line are drawn: `dash` steps on, then `gap` off,
// carried on from one segment to the next.
class DashWalk {
 public:
  DashWalk(LONG dash, LONG gap, bool startWithGap) : dash_(dash), gap_(gap) {
    if (startWithGap) at_ = dash_;
  }
  static DashWalk Solid() { return DashWalk(1, 0, false); }
  bool NextStepDrawn() {
    bool drawn = at_ < dash_;
    at_ = (at_ + 1) % (dash_ + gap_);
    return drawn;
  }

 private:
  LONG dash_;
  LONG gap_;
  LONG at_ = 0;
};

struct LineDrawer {
  XlStream* s;
  LONG dy;         // band to page
  RECTL visible;   // band coordinates: the engine replays the line for every band
  DashWalk dashes;

  void Pixel(LONG x, LONG y) {
    if (!dashes.NextStepDrawn()) return;
    if (x < visible.left || x >= visible.right || y < visible.top || y >= visible.bottom) return;
    HP_Rectangle(s, XlShort(x), XlShort(y + dy), XlShort(x + 1), XlShort(y + dy + 1));
  }

  // Bresenham's walk from (x0, y0), already drawn, to (x1, y1).
  void Segment(LONG x0, LONG y0, LONG x1, LONG y1) {
    LONG ax = std::labs(x1 - x0), ay = std::labs(y1 - y0);
    LONG sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    if (ax >= ay) {
      LONG error = ax / 2;
      for (LONG i = 0; i < ax; ++i) {
        x0 += sx;
        if ((error -= ay) < 0) y0 += sy, error += ax;
        Pixel(x0, y0);
      }
    } else {
      LONG error = ay / 2;
      for (LONG i = 0; i < ay; ++i) {
        y0 += sy;
        if ((error -= ax) < 0) x0 += sx, error += ay;
        Pixel(x0, y0);
      }
    }
  }
};

// Solid, or styled with a start gap; nothing else is drawn here.
bool DashesOf(const LINEATTRS* pla, DashWalk* walk) {
  if (!pla || (pla->fl & (LA_GEOMETRIC | LA_ALTERNATE))) return false;
  if (pla->cstyle == 0 || !pla->pstyle) {
    *walk = DashWalk::Solid();
    return true;
  }
  if (!(pla->fl & LA_STARTGAP) || pla->cstyle < 2) return false;
  LONG on = pla->pstyle[0].l, off = pla->pstyle[1].l;
  if (on < 0 || off < 0 || on + off <= 0) return false;
  LONG dash = on * 100 / (on + off);
  *walk = DashWalk(dash, 100 - dash, true);
  return true;
}

}  // namespace

bool XL_StrokeInBands(PDEV* pdev, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, const LINEATTRS* pla, BYTE rop3) {
  DashWalk dashes = DashWalk::Solid();
  if (!DashesOf(pla, &dashes)) return false;
  if (pco && pco->iDComplexity == DC_COMPLEX) return false;
  if (ppo->fl & PO_BEZIERS) return false;  // the engine flattens curves for this mode
  if (!pbo || pbo->iSolidColor == BRUSHOBJ_NOT_SOLID) return false;
  ULONG color = BRUSHOBJ_ulGetBrushColor(pbo);
  if (color == BRUSHOBJ_NOT_SOLID) return false;

  const LONG dy = BandOffset(pdev);
  RECTFX fx{};
  PATHOBJ_vGetBounds(ppo, &fx);
  RECTL bounds{Pixel(fx.xLeft), Pixel(fx.yTop), Pixel(fx.xRight) + 1, Pixel(fx.yBottom) + 1};
  if (!SetBandClip(pdev, pco, MovedDown(bounds, dy))) return false;
  XL_SetROP(pdev, rop3);
  // Each rectangle is the pixel alone: no outline around it.
  HP_SetPenSource_NullPen(pdev->pStream);
  PCL_SetRGBColor(pdev, color);

  // Only the pixels the clip leaves: the same line comes again for the other bands.
  RECTL visible = bounds;
  if (pco && pco->iDComplexity == DC_RECT) visible = pco->rclBounds;
  LineDrawer drawer{pdev->pStream, dy, visible, dashes};
  PATHDATA pd{};
  POINTL at{}, start{};
  PATHOBJ_vEnumStart(ppo);
  BOOL more;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    for (ULONG i = 0; pd.pptfx && i < pd.count; ++i) {
      POINTL p{Pixel(pd.pptfx[i].x), Pixel(pd.pptfx[i].y)};
      if (i == 0 && (pd.flags & PD_BEGINSUBPATH)) {
        drawer.Pixel(p.x, p.y);
        start = p;
      } else {
        drawer.Segment(at.x, at.y, p.x, p.y);
      }
      at = p;
    }
    if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) {
      drawer.Segment(at.x, at.y, start.x, start.y);
      at = start;
    }
  } while (more);
  return true;
}
