/*
 * Draws the rectangles and raster glyphs of a text call onto the sheet. Rectangles go through
 * Fill. Fill tries the sheet blitter when both halves of the ROP4 agree; otherwise, or when the
 * blitter hands the work back, it calls the engine within a logical page scope. Glyphs are
 * collected from the string, and their bits are taken from the position data or asked of the font.
 * Each glyph is then combined onto the sheet through ForEachPart, with a one-bit source over the
 * glyph and a pattern of the foreground colour.
 */
#include "driver/winnt/printer/src/km/text_drawing.h"

#include <vector>

#include "driver/winnt/printer/src/km/brush_pattern.h"
#include "driver/winnt/printer/src/km/device_surface.h"

namespace k460::hbgraph {

namespace {

// D = S ? P : D: the glyph's ink takes the colour, the rest stays.
constexpr std::uint8_t kInkOnly = 0xE2;

BYTE RopOfMix(MIX mix, BYTE fallback) {
  // Only the low byte is a code; codes outside R2_BLACK to R2_WHITE give `fallback`.
  const MIX code = mix & 0xFF;
  return code >= R2_BLACK && code <= R2_WHITE ? Rop3FromMix(code) : fallback;
}

bool Fill(HbDevice& d, const TextCall& call, RECTL* rect, BRUSHOBJ* brush, ROP4 rop4) {
  const BYTE fore = rop4 & 0xFF;
  BlitCall blit{call.target, nullptr, call.clip, nullptr, brush, *rect, {}, fore};
  // Only a fill whose foreground and background operations match is tried on the sheet; kEngine
  // means the sheet path handed the work back.
  const Transfer done = fore == ((rop4 >> 8) & 0xFF) ? BlitToSheet(d, blit) : Transfer::kEngine;
  // Any other answer is final, and only kDone counts as success.
  if (done != Transfer::kEngine) return done == Transfer::kDone;
  LogicalPageScope page(d, call.target);
  // An empty page scope succeeds without an engine call.
  return page.Empty() ||
         EngBitBlt(call.target, nullptr, nullptr, call.clip, nullptr, rect, nullptr, nullptr, brush, nullptr, rop4);
}

std::vector<GLYPHPOS> GlyphsOf(STROBJ* string) {
  std::vector<GLYPHPOS> glyphs;
  STROBJ_vEnumStart(string);
  ULONG count = 0;
  GLYPHPOS* batch = nullptr;
  BOOL more = TRUE;
  while (more) {
    more = STROBJ_bEnum(string, &count, &batch);
    if (batch) glyphs.insert(glyphs.end(), batch, batch + count);
    // An empty batch ends the loop even when the engine reports more.
    if (count == 0) break;
  }
  // If enumeration gave nothing, the string's own position array is used.
  if (glyphs.empty() && string->pgp) glyphs.assign(string->pgp, string->pgp + string->cGlyphs);
  return glyphs;
}

GLYPHBITS* BitsOf(FONTOBJ* font, GLYPHPOS& glyph) {
  if (glyph.pgdf && glyph.pgdf->pgb) return glyph.pgdf->pgb;
  HGLYPH handle = glyph.hg;
  PVOID data = nullptr;
  // Asks the font for the bits of this one glyph when the position data has none.
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &handle, &data) != 1 || !data) return nullptr;
  return static_cast<GLYPHDATA*>(data)->gdf.pgb;
}

bool DrawGlyph(HbDevice& d, const TextCall& call, const GLYPHBITS& bits, POINTL at, PatternRows& ink) {
  SURFOBJ glyph{};
  glyph.sizlBitmap = bits.sizlBitmap;
  glyph.pvBits = glyph.pvScan0 = const_cast<BYTE*>(bits.aj);
  // Glyph rows are taken as packed to whole bytes: width rounded up to bytes.
  glyph.lDelta = (bits.sizlBitmap.cx + 7) / 8;
  glyph.iBitmapFormat = BMF_1BPP;
  // The glyph's origin offset is added to its position to give its box in page pixels.
  const RECTL box{at.x + bits.ptlOrigin.x, at.y + bits.ptlOrigin.y, at.x + bits.ptlOrigin.x + bits.sizlBitmap.cx,
                  at.y + bits.ptlOrigin.y + bits.sizlBitmap.cy};
  const SheetBits sheet = SheetOf(d);
  return ForEachPart(call.target, call.clip, box, PageOf(d), [&](const SheetArea& area, std::int32_t dx, std::int32_t dy) {
    // dx and dy are the piece's offset inside the glyph, so the source pixel under the area's
    // top-left is (dx, dy).
    OneBitSource source(glyph, dx, dy, area);
    CombineArea(sheet, area, kInkOnly, &source, &ink);
    // Always true, so a part stops only through ForEachPart's abort check.
    return true;
  });
}

}  // namespace

ROP4 Rop4OfMix(MIX mix) {
  // The background falls back to the foreground's operation, so a mix with an unknown high byte
  // draws both the same.
  const BYTE foreground = RopOfMix(mix, ROP3_PATCOPY);
  return MakeRop4(foreground, RopOfMix(mix >> 8, foreground));
}

bool DrawTextRectangles(HbDevice& d, const TextCall& call) {
  // The opaque rectangle is filled first with a plain pattern copy.
  if (call.opaque && call.opaqueBrush &&
      !Fill(d, call, call.opaque, call.opaqueBrush, MakeRop4(ROP3_PATCOPY, ROP3_PATCOPY))) {
    return false;
  }
  // The walk stops at a null list, a missing foreground brush, or an all-zero rectangle.
  for (RECTL* r = call.extra; r && call.fore && (r->left | r->top | r->right | r->bottom) != 0; ++r) {
    if (!Fill(d, call, r, call.fore, Rop4OfMix(call.mix))) return false;
  }
  return true;
}

bool DrawRasterGlyphs(HbDevice& d, const TextCall& call) {
  if (!call.font || !(call.font->flFontType & FO_TYPE_RASTER) || !call.string) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  const ULONG colour = call.fore ? BRUSHOBJ_ulGetBrushColor(call.fore) : 0;
  // A non-solid foreground brush is drawn with colour 0.
  std::unique_ptr<PatternRows> ink = ColourRows(colour == BRUSHOBJ_NOT_SOLID ? 0 : colour, d.geometry.bytesPerRow);
  for (GLYPHPOS& glyph : GlyphsOf(call.string)) {
    const GLYPHBITS* bits = BitsOf(call.font, glyph);
    if (!bits || bits->sizlBitmap.cx <= 0 || bits->sizlBitmap.cy <= 0) continue;
    if (!DrawGlyph(d, call, *bits, glyph.ptl, *ink)) {
      // DrawGlyph fails only when ForEachPart stops, so a failure is reported as a cancelled job.
      SetLastError(ERROR_PRINT_CANCELLED);
      return false;
    }
  }
  return true;
}

}  // namespace k460::hbgraph
