/*
 * Writes an engine path as PCL XL path operators in whole device pixels. XL_WritePath walks the
 * path's records, starts each subpath with SetCursor, and sends lines through LineRun and curves
 * as BezierPath. A Pen keeps the last point written across records, because every line step is
 * relative to it.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlpath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpen.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr BYTE kPointTypeByte = 1;
constexpr BYTE kPointTypeSInt16 = 3;
constexpr ULONG kPointsPerCurve = 3;

// Drops the four fraction bits of a 28.4 value: 53 (3.3125) gives 3.
SHORT Pixel(FIX v) { return static_cast<SHORT>(v >> 4); }

struct Pen {
  SHORT x = 0;
  SHORT y = 0;
};

// One LineRelPath of the points, each relative to the one before it; runs
// longer than the point count allows are split.
void LineRun(XlStream* s, Pen& pen, const POINTFIX* points, ULONG count) {
  std::vector<BYTE> data;
  while (count) {
    // A run's point count is a WORD, so one operator takes at most 65535 points. The rest follow
    // in later rounds, starting from the updated pen.
    ULONG n = std::min<ULONG>(count, 0xFFFF);
    std::vector<int> steps;
    steps.reserve(2 * n);
    Pen at = pen;
    bool bytes = true;
    for (ULONG i = 0; i < n; ++i) {
      SHORT x = Pixel(points[i].x), y = Pixel(points[i].y);
      for (int d : {x - at.x, y - at.y}) {
        steps.push_back(d);
        // One step outside a signed byte makes the whole chunk 16-bit: steps 10 and 300 go as 0A
        // 00 2C 01, low byte first.
        bytes = bytes && d >= -128 && d <= 127;
      }
      at = {x, y};
    }
    data.clear();
    for (int d : steps) {
      data.push_back(static_cast<BYTE>(d));
      if (!bytes) data.push_back(static_cast<BYTE>(static_cast<unsigned>(d) >> 8));
    }
    HP_LineRelPath(s, static_cast<WORD>(n), bytes ? kPointTypeByte : kPointTypeSInt16, data.data(),
                   static_cast<DWORD>(data.size()));
    pen = at;
    points += n;
    count -= n;
  }
}

// Degrees of a run from `from` to its last point: 0 horizontal, 90 vertical.
LONG RunAngle(const Pen& from, const POINTFIX& last) {
  constexpr double kDegreesPerRadian = 57.270124085268854;
  // Absolute deltas keep the angle between 0 and 90, whichever way the run goes.
  double dx = std::abs(Pixel(last.x) - from.x), dy = std::abs(Pixel(last.y) - from.y);
  return static_cast<LONG>(std::atan2(dy, dx) * kDegreesPerRadian);
}

}  // namespace

bool XL_PathFitsPrinter(const RECTL& b) {
  constexpr LONG kMin = -32768, kMax = 32767;
  auto inRange = [](LONG v) { return v >= kMin && v <= kMax; };
  // Extents are taken in 64 bits. With left -20000 and right 20000, both coordinates fit but the
  // width of 40000 does not, so the path is refused.
  return inRange(b.left) && inRange(b.top) && inRange(b.right) && inRange(b.bottom) &&
         LONGLONG(b.right) - b.left <= kMax && LONGLONG(b.bottom) - b.top <= kMax;
}

BOOL XL_WritePath(PDEV* pdev, PATHOBJ* ppo, XFORMOBJ* pxo, const LINEATTRS* pla) {
  const bool geometric = pla && (pla->fl & LA_GEOMETRIC);
  XlStream* s = pdev->pStream;
  Pen pen;
  PATHDATA pd{};
  PATHOBJ_vEnumStart(ppo);
  BOOL more;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    const POINTFIX* points = pd.pptfx;
    ULONG count = points ? pd.count : 0;
    if ((pd.flags & PD_BEGINSUBPATH) && count) {
      // The subpath's first point becomes the cursor, not a line end, so it is consumed here.
      pen = {Pixel(points->x), Pixel(points->y)};
      HP_SetCursor(s, pen.x, pen.y);
      ++points;
      --count;
    }
    if (pd.flags & PD_RESETSTYLE) XlTrace("PD_RESETSTYLE flag set.\n");
    if (pd.flags & PD_BEZIERS) {
      if (count % kPointsPerCurve) {
        XlTrace("WRONG DATA IN BEZIERS\n");
        return FALSE;
      }
      for (ULONG i = 0; i < count; i += kPointsPerCurve) {
        const POINTFIX* c = points + i;
        HP_BezierPath(s, Pixel(c[0].x), Pixel(c[0].y), Pixel(c[1].x), Pixel(c[1].y), Pixel(c[2].x), Pixel(c[2].y));
        // The curve's end becomes the pen, so the next line steps are relative to it.
        pen = {Pixel(c[2].x), Pixel(c[2].y)};
      }
    } else if (count) {
      if (geometric) HP_SetPenWidth(s, TransformedPenWidth(pla->elWidth.e, pxo, RunAngle(pen, points[count - 1])));
      LineRun(s, pen, points, count);
    }
    // Only a record that ends a closed figure closes the subpath.
    if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) HP_CloseSubPath(s);
  } while (more);
  return TRUE;
}
