// DrvTextOut: the string's opaque background, its glyphs in the chosen font
// (a resident font, or the application's font downloaded), and the
// underline and strike-out rectangles.
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlbrush.h"
#include "driver/pcl/printer_common/nt/pclxl/xlclip.h"
#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"
#include "driver/pcl/printer_common/nt/pclxl/xldownload.h"
#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgraph.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpen.h"
#include "driver/pcl/printer_common/nt/pclxl/xltextkind.h"
#include "driver/pcl/printer_common/nt/pclxl/xltextstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xltextwriter.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"
#include "driver/pcl/printer_common/nt/pclxl/xlttdownload.h"

namespace {

BOOL Invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// A rectangle of the text filled with the brush: its right and bottom
// edges drawn one pixel in, as the printer includes them.
void FillTextRect(PDEV* pdev, RECTL rcl, BRUSHOBJ* pbo, BYTE rop3) {
  XlStream* s = pdev->pStream;
  rcl = XlOrdered(rcl);
  rcl.right -= 1;
  rcl.bottom -= 1;
  HP_SetPenSource_NullPen(s);
  HP_SetPenWidth(s, 1);
  XL_SetBrushSource(pdev, pbo, rop3);
  HP_NewPath(s);
  HP_RectanglePath(s, XlShort(rcl.left), XlShort(rcl.top), XlShort(rcl.right), XlShort(rcl.bottom));
  HP_PaintPath(s);
}

// Every glyph of the string, batch by batch as the engine hands them.
std::vector<std::vector<GLYPHPOS>> GlyphBatches(STROBJ* pstro) {
  std::vector<std::vector<GLYPHPOS>> batches;
  if (pstro->pgp) {
    batches.emplace_back(pstro->pgp, pstro->pgp + pstro->cGlyphs);
    return batches;
  }
  STROBJ_vEnumStart(pstro);
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  BOOL more;
  do {
    more = STROBJ_bEnum(pstro, &count, &glyphs);
    if (glyphs && count) batches.emplace_back(glyphs, glyphs + count);
  } while (more && count);
  return batches;
}

// The font chosen for the string, selected; for a downloaded font its
// entry, with the string's glyphs sent.
BOOL SelectFont(PDEV* pdev, FONTOBJ* pfo, const XlTextFont& font, const std::vector<GLYPHPOS>& all,
                TTDownloadEntry** entry) {
  pdev->fonts.lPointSize = GetPointSize(pdev, pfo);
  if (font.kind == XlFontKind::Downloaded) {
    *entry = DownLoadFont(pdev, pfo, all.data(), static_cast<ULONG>(all.size()), font.outline);
    if (!*entry) XlTrace("Error DownloadFont");
    return *entry != nullptr;
  }
  return MakeDeviceFontEsc(pdev, pfo, font.row);
}

void ExtraRects(PDEV* pdev, const RECTL* prclExtra, BRUSHOBJ* pboFore, BYTE rop3, LONG dy) {
  for (const RECTL* r = prclExtra; r; ++r) {
    if (r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0) break;
    FillTextRect(pdev, MovedDown(*r, dy), pboFore, rop3);
  }
}

}  // namespace

K460_API BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
  if (!pso || !pstro || !pfo) return Invalid();
  PDEV* pdev = PdevOfSurface(pso);
  if (!bValidatePDEV(pdev)) {
    XlTrace("bValidatePDEV function failed \n");
    return Invalid();
  }
  const BYTE rop3 = XL_RopOfMix(mix);
  const LONG dy = RasterGraphics(pdev) ? BandOffset(pdev) : 0;
  XL_SetROP(pdev, rop3);
  RECTL bounds = pstro->rclBkGround;
  if (RasterGraphics(pdev)) {
    if (!SetBandClip(pdev, pco, MovedDown(bounds, dy))) {
      SetLastError(ERROR_NOT_SUPPORTED);  // a complex clip in bands: the engine draws the text
      return FALSE;
    }
  } else if (!SetClip(pco, &bounds, pdev)) {
    return FALSE;
  }
  const std::vector<std::vector<GLYPHPOS>> batches = GlyphBatches(pstro);
  std::vector<GLYPHPOS> all;
  for (const auto& batch : batches) all.insert(all.end(), batch.begin(), batch.end());
  const XlTextFont font = DecideFontKind(pdev, pfo, pstro, all);
  if (TextAsGraphics(pdev, font) && DownloadTextAsGraphics(pdev, pfo, pstro, pboFore)) return TRUE;
  if (prclOpaque) FillTextRect(pdev, MovedDown(*prclOpaque, dy), pboOpaque, rop3);
  if (GlyphsAsImages(pfo, font)) {
    XlTrace("Text transform not expressible - glyphs as images\n");
    if (!DownloadTextAsGraphics(pdev, pfo, pstro, pboFore)) return FALSE;
    XL_SetROP(pdev, rop3);
    ExtraRects(pdev, prclExtra, pboFore, rop3, dy);
    return TRUE;
  }
  XL_SetBrushSource(pdev, pboFore, rop3);
  TTDownloadEntry* entry = nullptr;
  if (!all.empty()) {
    if (!SelectFont(pdev, pfo, font, all, &entry)) return FALSE;
    const char16_t* chars = reinterpret_cast<const char16_t*>(pstro->pwszOrg);
    for (const auto& batch : batches) {
      if (!DrawGlyphs(pdev, pfo, font, entry, batch.data(), static_cast<ULONG>(batch.size()), chars)) return FALSE;
      if (chars) chars += batch.size();
    }
  }
  ExtraRects(pdev, prclExtra, pboFore, rop3, dy);
  return TRUE;
}
