/*
 * Sets up the pen for PCL XL drawing. XL_RopOfMix maps an engine mix to a raster operation.
 * XL_SetPenSource selects a null pen, a downloaded pattern or a gray level. XL_SetLineAttributes
 * writes the join, cap, miter limit, dash and width. TransformedPenWidth scales a geometric width
 * by the transform for a line's direction, and the path writer also calls it.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlpen.h"

#include <cmath>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgray.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpattern.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

// R2 codes 16 and 1 .. 15 (the index is the code modulo 16).
constexpr BYTE kRopOfMix[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

enum : BYTE { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2, kJoinNone = 3 };
enum : BYTE { kCapButt = 0, kCapRound = 1, kCapSquare = 2, kCapTriangle = 3 };

BYTE LineJoinOf(ULONG join) {
  switch (join) {
    case JOIN_ROUND: return kJoinRound;
    case JOIN_BEVEL: return kJoinBevel;
    case JOIN_MITER: return kJoinMiter;
    // Any other join maps to kJoinNone; in the same way, any other cap maps to kCapTriangle.
    default: return kJoinNone;
  }
}

BYTE LineCapOf(ULONG cap) {
  switch (cap) {
    case ENDCAP_ROUND: return kCapRound;
    case ENDCAP_SQUARE: return kCapSquare;
    case ENDCAP_BUTT: return kCapButt;
    default: return kCapTriangle;
  }
}

void GeometricAttributes(XlStream* s, const LINEATTRS& la, XFORMOBJ* pxo) {
  HP_SetLineDash_SolidLine(s);
  HP_SetLineJoin(s, LineJoinOf(la.iJoin));
  HP_SetLineCap(s, LineCapOf(la.iEndCap));
  // A limit below 1 is raised to 1, and the WORD cast truncates, so 4.7 is sent as 4.
  FLOATL miter = la.eMiterLimit < 1.0f ? 1.0f : la.eMiterLimit;
  HP_SetMiterLimit(s, static_cast<WORD>(miter));
  // At 90 degrees the width is scaled by the transform's |eM11|.
  HP_SetPenWidth(s, TransformedPenWidth(la.elWidth.e, pxo, 90));
}

// The dash pattern always spans about 100 device units: each style entry
// is its share of the style's sum.
void CosmeticAttributes(XlStream* s, const LINEATTRS& la) {
  // Any other cosmetic width leaves the pen width as it was.
  if (la.elWidth.l == 1) HP_SetPenWidth(s, 1);
  if (la.fl & LA_ALTERNATE) {
    XlTrace("Alternate style not handled\n");
    // No dash is set here, so the previous one stays in force.
    return;
  }
  if (la.cstyle == 0 || !la.pstyle) {
    HP_SetLineDash_SolidLine(s);
    return;
  }
  LONG sum = 0;
  for (ULONG i = 0; i < la.cstyle; ++i) sum += la.pstyle[i].l;
  if (sum <= 0) {
    HP_SetLineDash_SolidLine(s);  // no dash has any length
    return;
  }
  std::vector<WORD> dashes(la.cstyle);
  // Style {3, 1} gives 75 and 25. Shares are truncated, so {1, 1, 1} gives 33 each, 99 in all.
  for (ULONG i = 0; i < la.cstyle; ++i) dashes[i] = static_cast<WORD>(la.pstyle[i].l * 100 / sum);
  HP_SetLineDash_LineDashStyle(s, dashes.data(), la.cstyle);
}

}  // namespace

BYTE XL_RopOfMix(MIX mix) {
  // The foreground is in the low bits and the background in bits 8 to 11. Only four bits of each
  // are used, so code 16 lands on index 0.
  BYTE fore = kRopOfMix[mix & 0x0F];
  BYTE back = kRopOfMix[(mix >> 8) & 0x0F];
  if (fore != back) XlTrace("Foreground and background mix differ; the foreground is used\n");
  return fore;
}

BOOL XL_SetPenSource(PDEV* pdev, BRUSHOBJ* pbo, BYTE rop3) {
  XlStream* s = pdev->pStream;
  if (!pbo) {
    HP_SetPenSource_NullPen(s);
    XlTrace("Exit XL_SetPenSource : Null Pen\n");
    return TRUE;
  }
  if (pbo->iSolidColor == BRUSHOBJ_NOT_SOLID) {
    if (!XL_DownloadPattern(pdev, pbo, rop3)) return FALSE;
    HP_SetPenSource_PatternSelectID(s, XL_PATTERN_ID);
    XlTrace("Exit XL_SetPenSource SUCCESS : USER_DEFINED_PEN\n");
    return TRUE;
  }
  ULONG color = BRUSHOBJ_ulGetBrushColor(pbo);
  if (color == BRUSHOBJ_NOT_SOLID) return FALSE;  // not a brush the engine made
  HP_SetPenSource_GrayLevel(s, GetGray(color));
  XlTrace("Exit XL_SetPenSource SUCCESS : SOLID_COLOR_PEN\n");
  return TRUE;
}

BOOL SELECTPEN(PDEV* pdev, BRUSHOBJ* pbo, BYTE rop3) {
  XlTrace("Entering SELECTPEN\n");
  return XL_SetPenSource(pdev, pbo, rop3);
}

void XL_SetLineAttributes(PDEV* pdev, const LINEATTRS* pla, XFORMOBJ* pxo) {
  if (!pla) return;
  if (pla->fl & LA_GEOMETRIC) {
    GeometricAttributes(pdev->pStream, *pla, pxo);
  } else {
    CosmeticAttributes(pdev->pStream, *pla);
  }
}

WORD TransformedPenWidth(FLOATL width, XFORMOBJ* pxo, LONG angle) {
  XFORML m{};
  ULONG kind = pxo ? XFORMOBJ_iGetXform(pxo, &m) : GX_IDENTITY;
  double scale = 1.0;
  if (kind == GX_SCALE || kind == GX_GENERAL) {
    // The scale is linear between |eM22| at 0 degrees and |eM11| at 90. With eM11 2, eM22 4 and
    // angle 45 the scale is 3, so width 1.5 becomes floor(4.5) = 4. Any other transform kind, or
    // no transform, leaves the scale at 1.
    scale = std::fabs(m.eM22) + (angle / 90.0) * (std::fabs(m.eM11) - std::fabs(m.eM22));
  }
  double pixels = std::floor(scale * width);
  if (!(pixels >= 1.0)) return 1;  // also for a width that is not a number
  // Wider results are clamped to 65535.
  return pixels > 0xFFFF ? 0xFFFF : static_cast<WORD>(pixels);
}
