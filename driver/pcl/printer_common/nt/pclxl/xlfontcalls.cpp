// The engine's font queries: the resident fonts described as device fonts
// (their metrics, kerning pairs and the default glyph set), the advances of
// their glyphs and the extents of a realised font. The printer draws the
// glyphs, so no bitmaps or outlines are given.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"
#include "driver/pcl/printer_common/nt/pclxl/xldevicefonts.h"
#include "driver/pcl/printer_common/nt/pclxl/xldriver.h"
#include "driver/pcl/printer_common/nt/pclxl/xlfontmetrics.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgraph.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpfm.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

// The answer DrvQueryFontData gives on every failure.
constexpr LONG kFontDataError = -1;
constexpr ULONG kGlyphHandles = 1;  // glyphs are delivered as glyph handles
// XFORMOBJ_iGetXform's error value; on it ScaleOf falls back to the point size.
constexpr ULONG kXformError = 0xFFFFFFFF;

// The engine hands back the PDEV pointer as the DHPDEV. The result is null when validation fails,
// with the error already set.
PDEV* ValidDevice(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (bValidatePDEV(pdev)) return pdev;
  XlTrace("bValidatePDEV function failed \n");
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// A face the engine may ask about: one of the fonts offered.
bool OfferedFace(const PDEV* pdev, ULONG iFace) {
  const XlFontState& f = pdev->fonts;
  // Faces are numbered from 1. A face must be within both the offered and the loaded counts, so no
  // table row past the loaded ones is read.
  return iFace >= 1 && iFace <= f.cDeviceFonts && iFace <= f.cLoadedFonts;
}

// How metric units (2048 an em) of a realised font land on the device: the
// font's transform, or its point size at the device's resolution.
struct FontScale {
  XFORML m;
  // along is the length of the transformed x axis and scales advances; across is the length of the
  // y axis and scales heights. For example, {0.01, 0, 0, -0.01} gives 0.01 for both.
  double along() const { return std::hypot(m.eM11, m.eM12); }
  double across() const { return std::hypot(m.eM21, m.eM22); }
};

// Without a usable transform, the scale is point size × vertical dpi / 72 / em units, with y
// flipped. For example, 12 pt at 600 dpi with 2048 units gives about 0.0488 pixels a unit. A zero,
// negative, infinite or NaN scale returns false.
bool ScaleOf(FONTOBJ* pfo, const XlPfm& pfm, FontScale* scale) {
  XFORML m{};
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  if (!pxo || XFORMOBJ_iGetXform(pxo, &m) == kXformError) {
    double s = double(pfo->ulStyleSize) * pfo->sizLogResPpi.cy / 72 / pfm.emUnits;
    m = {FLOATL(s), 0, 0, FLOATL(-s), 0, 0};
  }
  *scale = {m};
  return std::isfinite(scale->along()) && std::isfinite(scale->across()) && scale->along() > 0 &&
         scale->across() > 0;
}

// FIX is 28.4 fixed point, so a pixel is 16; 2.5 pixels gives 40.
FIX Fix(double pixels) { return static_cast<FIX>(std::lround(pixels * 16)); }
LONG Round(double pixels) { return static_cast<LONG>(std::lround(pixels)); }

bool FillupGlyphData(FONTOBJ* pfo, const XlPfm& pfm, HGLYPH hg, GLYPHDATA* pgd) {
  FontScale scale;
  if (!ScaleOf(pfo, pfm, &scale)) return false;
  // Handles above 0xFF have no entry in the width table. They, and glyphs whose table width is 0,
  // take the average width.
  WORD width = hg <= 0xFF ? XL_PfmWidth(pfm, static_cast<BYTE>(hg)) : 0;
  if (width == 0) width = pfm.avgWidth;
  const double sx = scale.along(), sy = scale.across();
  // dx and dy are the advance along the transform's x axis in pixels. ptqD holds them as 32.32
  // fixed point, hence the factor 2^32.
  const double dx = width * scale.m.eM11, dy = width * scale.m.eM12;
  *pgd = GLYPHDATA{};
  pgd->hg = hg;
  pgd->fxD = Fix(width * sx);
  pgd->fxAB = pgd->fxD;
  pgd->fxInkTop = Fix(pfm.ascent * sy);
  pgd->fxInkBottom = Fix(-XL_PfmDescent(pfm) * sy);
  // The ink box runs from the ascent above the baseline, as a negative y, to the descent below it.
  pgd->rclInk = {0, -Round(pfm.ascent * sy), Round(width * sx), Round(XL_PfmDescent(pfm) * sy)};
  pgd->ptqD.x = static_cast<LONGLONG>(std::llround(dx * 4294967296.0));
  pgd->ptqD.y = static_cast<LONGLONG>(std::llround(dy * 4294967296.0));
  return true;
}

// Callers pass vectors whose lengths ScaleOf has already proven positive and finite, so the
// division is never by zero.
POINTE Unit(double x, double y) {
  double length = std::hypot(x, y);
  return {FLOATL(x / length), FLOATL(y / length)};
}

bool FillupDeviceMetrics(FONTOBJ* pfo, const XlPfm& pfm, FD_DEVICEMETRICS* dm) {
  FontScale scale;
  if (!ScaleOf(pfo, pfm, &scale)) return false;
  const double sx = scale.along(), sy = scale.across();
  *dm = FD_DEVICEMETRICS{};
  dm->pteBase = Unit(scale.m.eM11, scale.m.eM12);
  dm->pteSide = Unit(-scale.m.eM21, -scale.m.eM22);  // towards the ascender
  // For a fixed-pitch face lD is the one advance; it is 0 for a proportional face.
  dm->lD = XL_PfmFixedPitch(pfm) ? Round(pfm.avgWidth * sx) : 0;
  dm->fxMaxAscender = Fix(pfm.ascent * sy);
  dm->fxMaxDescender = Fix(XL_PfmDescent(pfm) * sy);
  dm->ptlUnderline1 = {0, Round(pfm.underlineOffset * sy)};
  dm->ptlStrikeOut = {0, -Round(pfm.strikeoutOffset * sy)};
  dm->ptlULThickness = {0, std::max<LONG>(1, Round(pfm.underlineWidth * sy))};
  dm->ptlSOThickness = {0, std::max<LONG>(1, Round(pfm.strikeoutWidth * sy))};
  dm->cxMax = static_cast<ULONG>(std::ceil(pfm.maxWidth * sx));
  dm->cyMax = static_cast<ULONG>(std::ceil(pfm.pixHeight * sy));
  // The size of a 1-bit GLYPHBITS for the largest cell, with rows padded to whole bytes. For
  // example, cxMax 20 and cyMax 30 give 3 × 30 = 90 bytes plus the header.
  dm->cjGlyphMax = static_cast<ULONG>(offsetof(GLYPHBITS, aj) + (dm->cxMax + 7) / 8 * dm->cyMax);
  dm->fdxQuantized = {scale.m.eM11, scale.m.eM12, scale.m.eM21, scale.m.eM22};
  dm->lNonLinearExtLeading = Round(pfm.externalLeading * sy);
  dm->lNonLinearIntLeading = Round(pfm.internalLeading * sy);
  dm->lNonLinearMaxCharWidth = static_cast<LONG>(dm->cxMax);
  dm->lNonLinearAvgCharWidth = Round(pfm.avgWidth * sx);
  return true;
}

}  // namespace

// Glyph handles only; the printer draws the glyphs itself.
K460_API ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return kGlyphHandles; }

K460_API IFIMETRICS* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR* pid) {
  PDEV* pdev = ValidDevice(dhpdev);
  if (!pdev) return nullptr;
  if (pid) *pid = 0;
  // With no device fonts at all, every face is answered with null and no error is set.
  if (pdev->fonts.cDeviceFonts == 0) return nullptr;
  if (!OfferedFace(pdev, iFace)) {
    XlTrace("Validation of font index failed\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return XL_DeviceFontIfiMetrics(pdev, iFace);
}

K460_API PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  PDEV* pdev = ValidDevice(dhpdev);
  if (!pdev) return nullptr;
  if (pid) *pid = 0;
  // The same default glyph set is given for every face, without checking iFace. Any mode other
  // than the glyph set or kerning pairs gets null.
  if (iMode == QFT_GLYPHSET) return DriverState().pDefaultGlyphSet;
  if (iMode != QFT_KERNPAIRS) return nullptr;
  if (!OfferedFace(pdev, iFace)) {
    XlTrace("Validation of font index failed\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return XL_DeviceFontKerning(pdev, iFace);
}

K460_API LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                               ULONG cjSize) {
  PDEV* pdev = ValidDevice(dhpdev);
  if (!pdev) return kFontDataError;
  XlPfm pfm;
  // The font table is indexed by face number, and OfferedFace rejects 0, so row 0 is never read
  // here.
  const DeviceFontRow* row = pfo && OfferedFace(pdev, pfo->iFace) ? &pdev->fonts.pFontTable[pfo->iFace] : nullptr;
  if (!row || !XL_ReadPfm(row->pMetrics, row->cbMetrics, &pfm)) {
    XlTrace("Validation of the PCLFontIndex failed\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return kFontDataError;
  }
  switch (iMode) {
    case QFD_GLYPHANDBITMAP:
    case QFD_GLYPHANDOUTLINE:
      // A null pgd still returns 0, and nothing is written to pv for the bitmap or outline modes.
      if (pgd && !FillupGlyphData(pfo, pfm, hg, pgd)) {
        XlTrace("Fn FillupGLYPHDATAStruct failed\n");
        return kFontDataError;
      }
      XlTrace("Not being handled currently\n");  // the printer draws the glyphs
      return 0;
    case QFD_MAXEXTENTS:
      // A null pv only asks for the size, which is returned the same as after a fill.
      if (pv && (cjSize < sizeof(FD_DEVICEMETRICS) ||
                 !FillupDeviceMetrics(pfo, pfm, static_cast<FD_DEVICEMETRICS*>(pv)))) {
        XlTrace("Fn FillupDeviceMetricsStruct failed\n");
        return kFontDataError;
      }
      return sizeof(FD_DEVICEMETRICS);
    default:
      return kFontDataError;
  }
}
