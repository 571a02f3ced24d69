// The hooked drawing calls. Each validates the device, notes the surface
// object, stops when the job was cancelled and marks the sheet; then the
// driver draws onto the logical page's place on the sheet with its own
// raster operations and halftoning. What it leaves to the engine (two
// different raster operations in one ROP4, sources without bits, brushes it
// has no realisation of, fills) the engine draws into the same sheet.
#include "driver/winnt/printer/src/km/device_surface.h"
#include "driver/winnt/printer/src/km/enhance_copy.h"
#include "driver/winnt/printer/src/km/entry_points.h"
#include "driver/winnt/printer/src/km/realized_brush.h"
#include "driver/winnt/printer/src/km/stroke_drawing.h"
#include "driver/winnt/printer/src/km/text_drawing.h"

namespace k460::hbgraph {

namespace {

constexpr std::uint8_t kSourceCopy = 0xCC;

// The device of a drawing call on `pso`, ready to draw, or null.
HbDevice* BeginDrawing(SURFOBJ* pso) {
  HbDevice* d = DeviceOfSurface(pso);
  if (!d) return nullptr;
  d->surfaceObject = pso;
  if (!d->aborted && EngCheckAbort(pso)) d->aborted = true;
  if (d->aborted) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return nullptr;
  }
  if (!BindSheet(*d, pso)) return nullptr;
  d->marked = true;
  return d;
}

BOOL Refuse(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool Enhanced(const HbDevice& d) { return d.settings.blocks.hsGraphicEnhance == 1; }

// The engine's bit-block transfer on the logical page, for what the driver leaves to it.
BOOL EngineBlit(HbDevice& d, SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  LogicalPageScope page(d, psoTrg);
  if (page.Empty()) return TRUE;
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BlitCall BlitOf(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* pco, XLATEOBJ* pxlo, const RECTL& dest, POINTL* from,
                BRUSHOBJ* pbo, std::uint8_t rop3) {
  const POINTL corner = from ? *from : POINTL{0, 0};
  return {target, source, pco, pxlo, pbo, dest, {corner.x, corner.y, corner.x, corner.y}, rop3};
}

// The stretch of a document from the system's Paint program: the driver
// scales it to the page itself.
void ScaleForPaint(const HbDevice& d, BlitCall& call) {
  const std::int32_t s = d.geometry.scale;
  if (d.settings.blocks.hsFromPaint == 0 || s == 1000 || s <= 0) return;
  auto by = [](LONG v, std::int64_t num, std::int64_t den) { return static_cast<LONG>(v * num / den); };
  if (d.job.fit || s <= 1000) {
    RECTL& r = call.destination;
    r = {by(r.left, s, 1000), by(r.top, s, 1000), by(r.right, s, 1000), by(r.bottom, s, 1000)};
    call.clipScale = s;
  } else {
    RECTL& r = call.sourceRect;
    r.right = r.left + by(r.right - r.left, 1000, s);
    r.bottom = r.top + by(r.bottom - r.top, 1000, s);
  }
}

}  // namespace

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  HbDevice* d = BeginDrawing(psoTrg);
  if (!d) return FALSE;
  if (!prclTrg) return Refuse(ERROR_INVALID_PARAMETER);
  const auto rop3 = static_cast<std::uint8_t>(rop4 & 0xFF);
  if (rop3 == ((rop4 >> 8) & 0xFF)) {
    const Transfer done = BlitToSheet(*d, BlitOf(psoTrg, psoSrc, pco, pxlo, *prclTrg, pptlSrc, pbo, rop3));
    if (done != Transfer::kEngine) return done == Transfer::kDone;
  }
  return EngineBlit(*d, psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  if (!psoDest || !psoSrc || !prclDest) return Refuse(ERROR_INVALID_PARAMETER);
  if (!DeviceOfSurface(psoDest)) {
    // The engine reads the sheet back: the device's surface is the source.
    HbDevice* d = DeviceOfSurface(psoSrc);
    if (!d || !BindSheet(*d, psoSrc)) return FALSE;
    if (Enhanced(*d)) return Refuse(ERROR_INVALID_PARAMETER);  // enhance copies only onto the sheet
    LogicalPageScope page(*d, psoSrc);
    return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  }
  HbDevice* d = BeginDrawing(psoDest);
  if (!d) return FALSE;
  const BlitCall call = BlitOf(psoDest, psoSrc, pco, pxlo, *prclDest, pptlSrc, nullptr, kSourceCopy);
  const Transfer done = Enhanced(*d) ? EnhanceCopy(*d, call) : BlitToSheet(*d, call);
  if (done != Transfer::kEngine) return done == Transfer::kDone;
  const ROP4 rop4 = Enhanced(*d) && d->settings.blocks.hsEnhanceRop ? d->settings.blocks.hsEnhanceRop : 0xCCCC;
  return EngineBlit(*d, psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, rop4);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
  HbDevice* d = BeginDrawing(psoDest);
  if (!d) return FALSE;
  if (!prclDest || !prclSrc || !psoSrc) return Refuse(ERROR_INVALID_PARAMETER);
  BlitCall call{psoDest, psoSrc, pco, pxlo, nullptr, *prclDest, *prclSrc, kSourceCopy};
  ScaleForPaint(*d, call);
  const Transfer done = StretchToSheet(*d, call);
  if (done != Transfer::kEngine) return done == Transfer::kDone;
  LogicalPageScope page(*d, psoDest);
  if (page.Empty()) return TRUE;
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (!pco) return Refuse(ERROR_INVALID_PARAMETER);
  HbDevice* d = BeginDrawing(pso);
  if (!d) return FALSE;
  RECTL area = pco->rclBounds;
  const ROP4 rop4 = Rop4OfMix(mix);
  const auto rop3 = static_cast<std::uint8_t>(rop4 & 0xFF);
  if (rop3 == ((rop4 >> 8) & 0xFF)) {
    const Transfer done = BlitToSheet(*d, BlitOf(pso, nullptr, pco, nullptr, area, nullptr, pbo, rop3));
    if (done != Transfer::kEngine) return done == Transfer::kDone;
  }
  return EngineBlit(*d, pso, nullptr, nullptr, pco, nullptr, &area, nullptr, nullptr, pbo, pptlBrushOrg, rop4);
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
  HbDevice* d = BeginDrawing(pso);
  if (!d) return FALSE;
  if (pfo && (pfo->flFontType & FO_TYPE_DEVICE)) return Refuse(ERROR_NOT_SUPPORTED);
  const TextCall call{pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, mix};
  if (!DrawTextRectangles(*d, call)) return FALSE;
  if (!pstro || pstro->cGlyphs == 0) return TRUE;
  if (DrawRasterGlyphs(*d, call)) return TRUE;
  // Outline fonts are drawn by the engine, onto the logical page the surface is left showing.
  if (GetLastError() == ERROR_NOT_SUPPORTED) PresentLogicalPage(*d, pso);
  return FALSE;
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX) {
  HbDevice* d = BeginDrawing(pso);
  if (!d) return FALSE;
  return StrokeOnSheet(*d, {pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs});
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
  BeginDrawing(pso);
  return FALSE;  // the engine fills by other calls
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                          FLONG) {
  // The engine draws the path by other calls; what it draws straight into
  // the sheet lands on the logical page, kept within its part of the sheet.
  if (HbDevice* d = BeginDrawing(pso)) PresentLogicalPage(*d, pso);
  return FALSE;
}

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch) {
  HbDevice* d = BeginDrawing(psoTarget);
  if (!d || !pbo) return d ? Refuse(ERROR_INVALID_PARAMETER) : FALSE;
  return RealizeBrush(*d, pbo, psoPattern, pxlo, iHatch);
}

ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

BOOL DrvSetPalette(DHPDEV, PALOBJ*, FLONG, ULONG, ULONG) { return FALSE; }

}  // namespace k460::hbgraph
