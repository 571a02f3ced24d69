/*
 * Lays out glyphs into EngineString objects and hands them out as STROBJ. The constructor places
 * each glyph from the pen position or the caller's offsets, and collects the bitmap ink box and
 * the text cell. It then registers its STROBJ in a shared registry, so the C entry points can map
 * a STROBJ* back to its string. STROBJ_vEnumStart and STROBJ_bEnum give out all glyphs in one
 * batch. EngTextOut paints the opaque rectangle, then the glyph pixels from a mask, then the extra
 * rectangles, each through the clip region.
 */
#include "platform/engine/text.h"

#include <algorithm>
#include <cmath>

#include "platform/base/internal.h"
#include "platform/base/utf16.h"
#include "platform/engine/clip.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects.h"
#include "platform/engine/path_raster.h"
#include "platform/engine/rop.h"
#include "platform/engine/scan.h"

namespace k460::engine {
namespace {

// The registry is a function-local static made on first use; it maps each live string's STROBJ
// address to its EngineString.
Registry<EngineString>& Strings() {
  static Registry<EngineString> registry;
  return registry;
}

// Empty rectangles are skipped so the initial {0,0,0,0} ink box never stretches the union to the
// origin; Union({0,0,0,0}, {5,5,8,9}) gives {5,5,8,9}.
RECTL Union(const RECTL& a, const RECTL& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Flooring sends -0.5 to -1, and the clamp keeps far-off coordinates within LONG range.
LONG ToPixel(double v) { return static_cast<LONG>(std::clamp(std::floor(v), -1e8, 1e8)); }

}  // namespace

EngineString::EngineString(EngineFont& font, std::u16string text, POINTFIX origin, bool glyphIndices,
                           std::span<const POINTL> offsets)
    : font_(font), text_(std::move(text)) {
  // Offsets are used only when there is at least one per UTF-16 unit; a shorter span falls back to
  // advances for every glyph.
  const bool placed = !offsets.empty() && offsets.size() >= text_.size();
  // The origin is 28.4 fixed point, so an x of 40 becomes 2.5 pixels.
  double x = origin.x / 16.0, y = origin.y / 16.0;
  double startX = x, startY = y;
  for (size_t i = 0; i < text_.size();) {
    // Kept before the index moves on, so a surrogate pair takes the offset of its first unit.
    const size_t unit = i;
    HGLYPH hg;
    if (glyphIndices) {
      hg = font_.HandleOfIndex(text_[i++]);
    } else {
      char32_t c = utf16::NextCodePoint(text_, i);  // an unpaired surrogate asks the font for itself
      hg = font_.HandleOf(c);
    }
    Glyph* glyph = font_.GlyphOf(hg, true, false);
    // Offsets are measured from the start point, not from the previous glyph.
    if (placed) x = startX + offsets[unit].x, y = startY + offsets[unit].y;
    GLYPHPOS pos{};
    pos.hg = hg;
    // A glyph without bits gets a null pgdf, and EngTextOut skips it.
    pos.pgdf = glyph->hasBits ? &glyph->def : nullptr;
    pos.ptl = {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    if (glyph->hasBits) {
      const GLYPHBITS* gb = glyph->def.pgb;
      // The box is the glyph position plus the bitmap origin, with exclusive right and bottom
      // edges: ptl (10,20), origin (1,-7) and size 5x8 give {11,13,16,21}.
      RECTL box{pos.ptl.x + gb->ptlOrigin.x, pos.ptl.y + gb->ptlOrigin.y,
                pos.ptl.x + gb->ptlOrigin.x + gb->sizlBitmap.cx, pos.ptl.y + gb->ptlOrigin.y + gb->sizlBitmap.cy};
      ink_ = Union(ink_, box);
    }
    glyphs_.push_back(pos);
    const auto [dx, dy] = font_.Advance(*glyph);
    x += dx;
    y += dy;
  }
  // The end of the baseline: after the last glyph's advance, or where the
  // caller's offsets put the next glyph.
  if (placed && offsets.size() > text_.size()) x = startX + offsets[text_.size()].x, y = startY + offsets[text_.size()].y;
  // The text's cell: from the start to the end of the baseline, from the
  // ascent above it to the descent below it.
  double upX = font_.UpX(), upY = font_.UpY();
  double ascent = font_.Ascent(), descent = font_.Descent();
  // These are the four corners of the cell: ascent along the up vector and descent against it, at
  // both ends of the baseline.
  double xs[4] = {startX + upX * ascent, startX - upX * descent, x + upX * ascent, x - upX * descent};
  double ys[4] = {startY + upY * ascent, startY - upY * descent, y + upY * ascent, y - upY * descent};
  // The +1 makes the exclusive right and bottom edges include the pixel that holds the largest
  // coordinate.
  so_.rclBkGround = {ToPixel(*std::min_element(xs, xs + 4)), ToPixel(*std::min_element(ys, ys + 4)),
                     ToPixel(*std::max_element(xs, xs + 4)) + 1, ToPixel(*std::max_element(ys, ys + 4)) + 1};
  so_.cGlyphs = static_cast<ULONG>(glyphs_.size());
  so_.flAccel = (placed ? 0 : SO_FLAG_DEFAULT_PLACEMENT) |
                (font_.DirectionY() == 0 && font_.DirectionX() > 0 ? SO_HORIZONTAL : 0);
  // Points into glyphs_, which is only appended to inside this constructor.
  so_.pgp = glyphs_.empty() ? nullptr : glyphs_.data();
  so_.pwszOrg = text_.data();
  // Registered only after so_ is complete; Find returns this string until the destructor removes
  // it.
  Strings().Add(&so_, this);
}

EngineString::~EngineString() { Strings().Remove(&so_); }

EngineString* EngineString::Find(const STROBJ* so) { return Strings().Find(so); }

bool EngineString::Enum(ULONG* count, GLYPHPOS** glyphs) {
  // One batch: every glyph.
  if (enumerated_ || glyphs_.empty()) {
    *count = 0;
    *glyphs = nullptr;
    // Every call after the first batch gets zero glyphs until EnumStart resets the flag.
    return false;
  }
  enumerated_ = true;
  *count = static_cast<ULONG>(glyphs_.size());
  *glyphs = glyphs_.data();
  // False means this batch is the last one.
  return false;
}

}  // namespace k460::engine

using namespace k460::engine;

K460_API void STROBJ_vEnumStart(STROBJ* pstro) {
  if (EngineString* s = EngineString::Find(pstro)) {
    s->EnumStart();
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
}

K460_API BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  EngineString* s = EngineString::Find(pstro);
  if (!s || !pc || !ppgpos) {
    // The count is zeroed whenever pc is non-null, even if another argument is bad.
    if (pc) *pc = 0;
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  return s->Enum(pc, ppgpos) ? TRUE : FALSE;
}

K460_API BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                         BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  if (k460::CallFailsSetError("EngTextOut")) return FALSE;
  EngineString* string = EngineString::Find(pstro);
  // The foreground brush is required only when the ROP from mix's low byte uses the pattern.
  bool penUsed = RopUsesPattern(Rop3FromMix(mix & 0xFF));
  if (!pso || !string || !EngineFont::Find(pfo) || (penUsed && !pboFore) || (prclOpaque && !pboOpaque)) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  RECTL surface{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  Region clip = ClipRegion(pco, surface);
  if (prclOpaque) {
    Region opaque = clip.Intersect(RectOrdered(*prclOpaque));
    // Painted with a copy pen before the glyphs, so the glyphs land on top of it.
    if (!PaintRegion(pso, std::move(opaque), pboOpaque, pptlOrg, R2_COPYPEN)) return FALSE;
  }
  // The glyphs' pixels, each once.
  RECTL reach = RectIntersect(string->InkBounds(), surface);
  if (!RectEmpty(reach)) {
    PixelMask ink(reach);
    // Reads the glyphs through pstro->pgp and marks them in a mask, so pixels where glyphs overlap
    // are painted once under the mix.
    for (ULONG i = 0; i < pstro->cGlyphs; ++i) {
      const GLYPHPOS& pos = pstro->pgp[i];
      if (!pos.pgdf || !pos.pgdf->pgb) continue;
      const GLYPHBITS* gb = pos.pgdf->pgb;
      // Rows are 1 bit per pixel, padded to whole bytes, with the high bit leftmost; a width of 10
      // uses 2 bytes per row.
      LONG rowBytes = (gb->sizlBitmap.cx + 7) / 8;
      for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
        const BYTE* row = gb->aj + static_cast<size_t>(y) * rowBytes;
        for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) {
          if (row[x / 8] & (0x80 >> (x % 8))) ink.Set(pos.ptl.x + gb->ptlOrigin.x + x, pos.ptl.y + gb->ptlOrigin.y + y);
        }
      }
    }
    SpanBuilder spans(reach);
    ink.AddTo(spans);
    if (!PaintRegion(pso, spans.Build(&clip), pboFore, pptlOrg, mix)) return FALSE;
  }
  // Underlines and strike-outs: rectangles up to an all-zero one.
  for (RECTL* r = prclExtra; r && (r->left | r->top | r->right | r->bottom) != 0; ++r) {
    if (!PaintRegion(pso, clip.Intersect(RectOrdered(*r)), pboFore, pptlOrg, mix)) return FALSE;
  }
  return TRUE;
}
