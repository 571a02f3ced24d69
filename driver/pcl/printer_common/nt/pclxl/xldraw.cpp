// Lines, paths and brushes. In vector graphics mode lines, outlines and
// fills become PCL XL paths painted with the call's pen and brush; wide
// (geometric) lines are left to the engine, which widens them into fills.
// In raster graphics mode only thin lines are drawn here (as rectangles,
// see xlrasterline.h); everything else is the engine's to draw.
#include <algorithm>

#include "driver/pcl/printer_common/nt/pclxl/xlbrush.h"
#include "driver/pcl/printer_common/nt/pclxl/xlclip.h"
#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"
#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgraph.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpath.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpattern.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpen.h"
#include "driver/pcl/printer_common/nt/pclxl/xlrasterline.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr BYTE kFillWinding = 0;
constexpr BYTE kFillEvenOdd = 1;

BOOL Invalid() {
  XlTrace("bValidatePDEV function failed \n");
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Left to the engine, which draws it with the calls the driver does take.
BOOL Refused() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

bool Geometric(const LINEATTRS* pla) { return pla && (pla->fl & LA_GEOMETRIC); }

// The path's bounds in whole pixels, right and bottom included.
RECTL PathBounds(PATHOBJ* ppo) {
  RECTFX fx{};
  PATHOBJ_vGetBounds(ppo, &fx);
  return {fx.xLeft >> 4, fx.yTop >> 4, (fx.xRight >> 4) + 1, (fx.yBottom >> 4) + 1};
}

// The clip of a vector path call: the clip object, or the path's bounds
// without one. FALSE, with what to answer the engine in *answer, for a path
// beyond PCL XL's coordinates (the engine draws it) or a clip that cannot be set.
bool ClipForPath(PDEV* pdev, CLIPOBJ* pco, PATHOBJ* ppo, BOOL* answer) {
  RECTL bounds = PathBounds(ppo);
  if (!XL_PathFitsPrinter(bounds)) return *answer = Refused(), false;
  if (!SetClip(pco, &bounds, pdev)) return *answer = FALSE, false;
  return true;
}

// Whether a fill can be drawn here: a valid device in vector graphics mode,
// a path, its clip set.
bool ReadyForFill(PDEV* pdev, CLIPOBJ* pco, PATHOBJ* ppo, BOOL* answer) {
  if (!bValidatePDEV(pdev)) return *answer = Invalid(), false;
  if (RasterGraphics(pdev)) return *answer = Refused(), false;  // the engine draws the fill in bands
  if (!ppo) return *answer = Invalid(), false;
  return ClipForPath(pdev, pco, ppo, answer);
}

// The outline of the path with the pen, nothing inside it.
BOOL PCL_StrokePath(PDEV* pdev, PATHOBJ* ppo, XFORMOBJ* pxo, BRUSHOBJ* pbo, const LINEATTRS* pla, BYTE rop3) {
  XlTrace("Entering PCL_StrokePath\n");
  XlStream* s = pdev->pStream;
  // A black mix draws the pen black with "pattern copy".
  const bool black = rop3 == ROP3_BLACKNESS;
  if (black) rop3 = ROP3_PATCOPY;
  XL_SetROP(pdev, rop3);
  XL_SetBrushSource(pdev, nullptr, rop3);
  if (black) {
    XlTrace("Entering SELECTPEN\n");
    HP_SetPenSource_GrayLevel(s, 0);
  } else if (!SELECTPEN(pdev, pbo, rop3)) {
    return Refused();
  }
  XL_SetLineAttributes(pdev, pla, pxo);
  HP_NewPath(s);
  if (!XL_WritePath(pdev, ppo, pxo, pla)) return FALSE;
  HP_PaintPath(s);
  XlTrace("Exiting PCL_StrokePath\n");
  return TRUE;
}

// The inside of the path with the fill brush; with a stroke brush also its
// outline with that pen, else no outline.
BOOL PCL_StrokeAndFillPath(PDEV* pdev, PATHOBJ* ppo, XFORMOBJ* pxo, BRUSHOBJ* pboStroke, const LINEATTRS* pla,
                           BRUSHOBJ* pboFill, BYTE rop3, FLONG flOptions) {
  XlTrace("Entering PCL_StrokeAndFillPath\n");
  XlStream* s = pdev->pStream;
  HP_NewPath(s);
  XL_SetROP(pdev, rop3);
  if (!XL_SetBrushSource(pdev, pboFill, rop3)) return Refused();
  if (pboStroke) {
    if (!SELECTPEN(pdev, pboStroke, rop3)) return Refused();
    XL_SetLineAttributes(pdev, pla, pxo);
  } else {
    HP_SetPenSource_NullPen(s);
  }
  HP_SetFillMode(s, (flOptions & FP_WINDINGMODE) ? kFillWinding : kFillEvenOdd);
  if (!XL_WritePath(pdev, ppo, pxo, pla)) return FALSE;
  HP_PaintPath(s);
  XlTrace("Exiting PCL_StrokeAndFillPath\n");
  return TRUE;
}

}  // namespace

K460_API BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL* prclBounds, MIX mix) {
  const BYTE rop3 = XL_RopOfMix(mix);
  PDEV* pdev = PdevOfSurface(pso);
  if (!bValidatePDEV(pdev)) return Invalid();
  if (RasterGraphics(pdev)) return Refused();
  if (!XL_PathFitsPrinter({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)})) return Refused();
  XlStream* s = pdev->pStream;
  XL_SetROP(pdev, rop3);
  if (!SetClip(pco, prclBounds, pdev)) return FALSE;
  HP_SetLineDash_SolidLine(s);
  HP_NewPath(s);
  if (!SELECTPEN(pdev, pbo, rop3)) return Refused();
  HP_SetPenWidth(s, 1);
  HP_SetCursor(s, XlShort(x1), XlShort(y1));
  HP_LinePath(s, XlShort(x2), XlShort(y2));
  HP_PaintPath(s);
  return TRUE;
}

K460_API BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* /*pptlBrushOrg*/, LINEATTRS* plineattrs, MIX mix) {
  const BYTE rop3 = XL_RopOfMix(mix);
  PDEV* pdev = PdevOfSurface(pso);
  if (!bValidatePDEV(pdev)) return Invalid();
  if (Geometric(plineattrs)) return Refused();  // the engine widens the path and fills it
  if (!ppo) return Invalid();
  if (RasterGraphics(pdev)) return XL_StrokeInBands(pdev, ppo, pco, pbo, plineattrs, rop3) ? TRUE : Refused();
  BOOL answer = FALSE;
  if (!ClipForPath(pdev, pco, ppo, &answer)) return answer;
  return PCL_StrokePath(pdev, ppo, pxo, pbo, plineattrs, rop3);
}

K460_API BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* /*pptlBrushOrg*/, MIX mix,
                          FLONG flOptions) {
  const BYTE rop3 = XL_RopOfMix(mix);
  BOOL answer = FALSE;
  PDEV* pdev = PdevOfSurface(pso);
  if (!ReadyForFill(pdev, pco, ppo, &answer)) return answer;
  return PCL_StrokeAndFillPath(pdev, ppo, nullptr, nullptr, nullptr, pbo, rop3, flOptions);
}

K460_API BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                   LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* /*pptlBrushOrg*/, MIX mixFill,
                                   FLONG flOptions) {
  const BYTE rop3 = XL_RopOfMix(mixFill);
  if (Geometric(plineattrs)) return Refused();
  BOOL answer = FALSE;
  PDEV* pdev = PdevOfSurface(pso);
  if (!ReadyForFill(pdev, pco, ppo, &answer)) return answer;
  return PCL_StrokeAndFillPath(pdev, ppo, pxo, pboStroke, plineattrs, pboFill, rop3, flOptions);
}

K460_API BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* /*psoMask*/,
                              XLATEOBJ* pxlo, ULONG /*iHatch*/) {
  if (!bValidatePDEV(PdevOfSurface(psoTarget))) {
    XlTrace("Exiting DrvRealizeBrush. bValidatePDEV = FALSE\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!pbo) return Invalid();
  if (pbo->iSolidColor != BRUSHOBJ_NOT_SOLID) return TRUE;  // a solid colour needs no realisation
  return XL_RealizeBrush(pbo, psoPattern, pxlo) ? TRUE : Refused();
}
