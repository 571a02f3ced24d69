/*
 * Realises fonts as FONTOBJ records for drivers: engine fonts are read from a font file with
 * FreeType, and device fonts are answered from the driver's glyph set and its DrvQueryFontData.
 * Each EngineFont adds its FONTOBJ to a shared registry when it is built and removes it when
 * destroyed, so the exported FONTOBJ_ functions find the font from the pointer a driver passes
 * back. Glyphs are cached per handle and loaded lazily: advance data on the first request, bits or
 * an outline on the first request that asks for them. Access to the FreeType face goes through the
 * font file's lock.
 */
#include "platform/engine/font.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/base/internal.h"
#include "platform/engine/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/objects.h"

namespace k460::engine {
namespace {

// A function-local static, so the registry exists before any font is built, whatever the order of
// static initialisation.
Registry<EngineFont>& Fonts() {
  static Registry<EngineFont> registry;
  return registry;
}

// Atomic, so fonts built on different threads still get distinct iUniq values; the count starts at
// 1.
ULONG NextUniq() {
  static std::atomic<ULONG> next{1};
  return next++;
}

// Simulated italic shifts x by this fraction of y in the em square.
constexpr double kItalicShear = 0.2;

// Outline callbacks: FreeType's 26.6 points (y up, from the glyph origin) as
// 28.4 device points (y down).
struct OutlineSink {
  EnginePath* path;
  FT_Vector last{};
  // 26.6 has six fraction bits and 28.4 has four, so dividing by 4 converts; y is negated for the
  // device. Example: x 128 (2.0 px) becomes 32 (2.0 px in 28.4).
  static POINTFIX Fix(const FT_Vector* v) { return {static_cast<FIX>(v->x / 4), static_cast<FIX>(-v->y / 4)}; }
  static int Move(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    // Closes the previous contour before a new one starts; on the first MoveTo there are no
    // figures, so nothing is closed.
    if (!s->path->Figures().empty()) s->path->CloseFigure();
    s->path->MoveTo(Fix(to));
    // Keeps the current point, which Conic needs to place its cubic control points.
    s->last = *to;
    return 0;
  }
  static int Line(const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->path->LineTo(Fix(to));
    s->last = *to;
    return 0;
  }
  static int Conic(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    // A quadratic curve as the cubic with control points 2/3 of the way to its control.
    FT_Vector c1{s->last.x + 2 * (control->x - s->last.x) / 3, s->last.y + 2 * (control->y - s->last.y) / 3};
    // Worked numbers: last.x 0, control.x 30, to.x 60 gives c1.x 20 and c2.x 40; integer division
    // truncates toward zero.
    FT_Vector c2{to->x + 2 * (control->x - to->x) / 3, to->y + 2 * (control->y - to->y) / 3};
    s->path->BezierTo(Fix(&c1), Fix(&c2), Fix(to));
    s->last = *to;
    return 0;
  }
  static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<OutlineSink*>(user);
    s->path->BezierTo(Fix(c1), Fix(c2), Fix(to));
    s->last = *to;
    return 0;
  }
};

}  // namespace

EngineFont::EngineFont(FontRequest request) : request_(std::move(request)) {
  const XFORML& t = request_.emToDevice;
  // A zero-length row of the transform leaves the default direction, (1,0) for the baseline and
  // (0,-1) for up.
  if (double len = std::hypot(t.eM11, t.eM12); len > 0) dirX_ = t.eM11 / len, dirY_ = t.eM12 / len;
  if (double len = std::hypot(t.eM21, t.eM22); len > 0) upX_ = t.eM21 / len, upY_ = t.eM22 / len;
  fo_.iUniq = NextUniq();
  fo_.sizLogResPpi = request_.resolution;
  // The em height in points: pixels times 72 over dpi, e.g. 32 px at 96 dpi gives 24. max guards
  // against a zero resolution.
  fo_.ulStyleSize = static_cast<ULONG>(std::lround(request_.emHeight * 72 / std::max<LONG>(1, request_.resolution.cy)));
  // Used when neither the device metrics nor the face give units per em.
  double unitsPerEm = 1000;
  if (request_.device) {
    fo_.iFace = request_.deviceFace;
    fo_.flFontType = FO_TYPE_DEVICE;
    if (request_.deviceMetrics && request_.deviceMetrics->fwdUnitsPerEm > 0) {
      unitsPerEm = request_.deviceMetrics->fwdUnitsPerEm;
    }
  } else {
    fo_.iFace = 1;
    fo_.iFile = request_.file->Id();
    fo_.iTTUniq = request_.file->Id();
    fo_.flFontType = request_.file->TrueType() ? FO_TYPE_TRUETYPE : 0;
    if (request_.file->Face()->units_per_EM > 0) unitsPerEm = request_.file->Face()->units_per_EM;
    double emWidth = std::hypot(t.eM11, t.eM12);
    // The widest advance in notional units, scaled by the length of the em's width vector; capped
    // at 1e9 so the cast fits a ULONG.
    fo_.cxMax = static_cast<ULONG>(std::min(1e9, std::ceil(request_.file->Face()->max_advance_width * emWidth / unitsPerEm)));
  }
  if (request_.simulateBold) fo_.flFontType |= FO_SIM_BOLD;
  if (request_.simulateItalic) fo_.flFontType |= FO_SIM_ITALIC;
  if (request_.vertical) fo_.flFontType |= FO_VERT_FACE;
  // Notional units (y up) to the device (y down).
  XFORML m{FLOATL(t.eM11 / unitsPerEm), FLOATL(t.eM12 / unitsPerEm), FLOATL(t.eM21 / unitsPerEm),
           FLOATL(t.eM22 / unitsPerEm), 0, 0};
  xform_ = std::make_unique<EngineXform>(m);
  // Registered only after every field of fo_ is set, so a lookup never sees a half-built record.
  Fonts().Add(&fo_, this);
}

EngineFont::~EngineFont() { Fonts().Remove(&fo_); }

EngineFont* EngineFont::Find(const FONTOBJ* fo) { return Fonts().Find(fo); }

HGLYPH EngineFont::HandleOf(char32_t c) {
  if (!request_.device) {
    std::lock_guard lock(request_.file->Lock());
    // FreeType answers 0, the missing glyph, for an unmapped character.
    return FT_Get_Char_Index(request_.file->Face(), c);
  }
  if (auto hg = DeviceHandle(c)) return *hg;
  if (request_.deviceMetrics) {
    if (auto hg = DeviceHandle(request_.deviceMetrics->wcDefaultChar)) return *hg;
  }
  return 0xFFFF;
}

HGLYPH EngineFont::HandleOfIndex(UINT index) {
  // An engine font's handles are glyph indices, so an index is valid when it is below num_glyphs;
  // otherwise 0.
  if (!request_.device) return index < static_cast<ULONG>(request_.file->Face()->num_glyphs) ? index : 0;
  const FD_GLYPHSET* set = request_.deviceGlyphs;
  // A linear scan of every run, so its cost grows with the size of the device's glyph set.
  for (ULONG i = 0; set && i < set->cRuns; ++i) {
    const WCRUN& run = set->awcrun[i];
    for (USHORT k = 0; k < run.cGlyphs; ++k) {
      if ((run.phg ? run.phg[k] : HGLYPH(run.wcLow + k)) == index) return index;
    }
  }
  // Falls back through HandleOf, which can still answer 0xFFFF.
  return HandleOf(request_.deviceMetrics ? request_.deviceMetrics->wcDefaultChar : u' ');
}

bool EngineFont::Covers(char32_t c) {
  if (!request_.device) return HandleOf(c) != 0;
  return DeviceHandle(c).has_value();
}

std::optional<HGLYPH> EngineFont::DeviceHandle(char32_t c) const {
  const FD_GLYPHSET* set = request_.deviceGlyphs;
  if (!set) return std::nullopt;
  for (ULONG i = 0; i < set->cRuns; ++i) {
    const WCRUN& run = set->awcrun[i];
    // Widening wcLow keeps wcLow + cGlyphs from wrapping in 16 bits. Example: run wcLow 0x41 with
    // 26 glyphs covers 'A' to 'Z', and 'C' maps to phg[2], or to 0x43 when phg is null.
    if (c >= run.wcLow && c < char32_t(run.wcLow) + run.cGlyphs) return run.phg ? run.phg[c - run.wcLow] : HGLYPH(c);
  }
  return std::nullopt;
}

std::pair<double, double> EngineFont::Advance(const Glyph& glyph) const {
  // ptqD is 32.32 fixed point and wins when nonzero; otherwise fxD (28.4) is laid along the
  // baseline, so fxD 160 with direction (1,0) gives (10,0).
  if (glyph.data.ptqD.x != 0 || glyph.data.ptqD.y != 0)
    return {glyph.data.ptqD.x / double(1LL << 32), glyph.data.ptqD.y / double(1LL << 32)};
  return {glyph.data.fxD / 16.0 * DirectionX(), glyph.data.fxD / 16.0 * DirectionY()};
}

Glyph* EngineFont::GlyphOf(HGLYPH hg, bool bits, bool outline) {
  // operator[] makes an empty entry on the first request; std::map keeps each Glyph at a fixed
  // address, which the pointers handed to drivers rely on.
  Glyph& glyph = glyphs_[hg];
  bool needBits = bits && !glyph.hasBits, needOutline = outline && !glyph.outline;
  if (glyph.loaded && !needBits && !needOutline) return &glyph;
  if (request_.device) {
    // A device glyph is fully re-queried when bits are first asked for; no outline is ever loaded
    // for a device font.
    if (!glyph.loaded || needBits) LoadDeviceGlyph(glyph, hg, bits);
  } else {
    LoadEngineGlyph(glyph, hg, needBits, needOutline);
  }
  glyph.loaded = true;
  return &glyph;
}

void EngineFont::LoadEngineGlyph(Glyph& glyph, HGLYPH hg, bool bits, bool outline) {
  FontFile& file = *request_.file;
  std::lock_guard lock(file.Lock());
  FT_Face face = file.Face();
  // FreeType scales to the em height, then the matrix turns, slants,
  // mirrors or stretches (y up on both sides: the device's y is flipped).
  double em = std::clamp(request_.emHeight, 1.0, 16384.0);
  // A 26.6 size at 72 dpi, so one point is one pixel; em is clamped to 1..16384 first.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em * 64), 72, 72);
  const XFORML& t = request_.emToDevice;
  // FreeType has already scaled to em, so the transform is divided by em and clamped to stay
  // within 16.16 range.
  auto fixed = [em](double v) { return static_cast<FT_Fixed>(std::clamp(v / em, -32000.0, 32000.0) * 65536); };
  // The row-vector XFORML turned into FreeType's column form, with the output y negated so
  // FreeType stays y up.
  FT_Matrix matrix{fixed(t.eM11), fixed(t.eM21), fixed(-t.eM12), fixed(-t.eM22)};
  if (request_.simulateItalic) {
    // Slanted in the em square, before the transform.
    matrix.xy += FT_MulFix(matrix.xx, static_cast<FT_Fixed>(kItalicShear * 65536));
    matrix.yy += FT_MulFix(matrix.yx, static_cast<FT_Fixed>(kItalicShear * 65536));
  }
  FT_Set_Transform(face, &matrix, nullptr);
  // The advance is set only on the first load, so later loads of bits or an outline keep it.
  bool first = !glyph.loaded;
  if (first) {
    glyph.data = GLYPHDATA{};
    glyph.data.hg = hg;
  }
  // The same hinting for advances, bits and outlines, so that they agree.
  FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
  // On a load failure the glyph keeps its zeroed data, and GlyphOf still marks it loaded.
  if (FT_Load_Glyph(face, hg, flags) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  // Emboldening strength is em/24 in 26.6 units: em 48 gives 128, two pixels.
  FT_Pos boldness = request_.simulateBold ? static_cast<FT_Pos>(em * 64 / 24) : 0;
  if (boldness && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, boldness, boldness);
  if (first) {
    // Bold widens the advance along the baseline; y is subtracted because dirY_ is y down while
    // FreeType is y up.
    double ax = slot->advance.x + boldness * dirX_, ay = slot->advance.y - boldness * dirY_;
    // Dividing the 26.6 length by 4 gives 28.4, and multiplying by 2^26 turns 26.6 into 32.32.
    glyph.data.fxD = static_cast<FIX>(std::lround(std::hypot(ax, ay) / 4));
    glyph.data.fxAB = glyph.data.fxD;
    glyph.data.ptqD.x = static_cast<LONGLONG>(ax * (1LL << 26));
    glyph.data.ptqD.y = static_cast<LONGLONG>(-ay * (1LL << 26));
  }
  if (outline && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    glyph.outline = std::make_unique<EnginePath>();
    OutlineSink sink{glyph.outline.get()};
    FT_Outline_Funcs funcs{&OutlineSink::Move, &OutlineSink::Line, &OutlineSink::Conic, &OutlineSink::Cubic, 0, 0};
    FT_Outline_Decompose(&slot->outline, &funcs, &sink);
    if (!glyph.outline->Figures().empty()) glyph.outline->CloseFigure();
  }
  // Rows are one bit a pixel; only (width+7)/8 bytes of each row are copied, dropping FreeType's
  // pitch padding.
  if (bits && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
    const FT_Bitmap& b = slot->bitmap;
    LONG width = static_cast<LONG>(b.width), rows = static_cast<LONG>(b.rows);
    LONG rowBytes = (width + 7) / 8;
    glyph.bits.assign(std::max(sizeof(GLYPHBITS), offsetof(GLYPHBITS, aj) + size_t(rowBytes) * rows), 0);
    auto* gb = reinterpret_cast<GLYPHBITS*>(glyph.bits.data());
    // The top left of the bitmap relative to the glyph origin, y down.
    gb->ptlOrigin = {slot->bitmap_left, -slot->bitmap_top};
    gb->sizlBitmap = {width, rows};
    BYTE* out = glyph.bits.data() + offsetof(GLYPHBITS, aj);
    for (LONG y = 0; y < rows; ++y) std::memcpy(out + y * rowBytes, b.buffer + y * b.pitch, rowBytes);
    // Ink extents in 28.4 with y up, e.g. bitmap_top 10 and 14 rows give 160 and -64.
    glyph.data.fxInkTop = slot->bitmap_top * 16;
    glyph.data.fxInkBottom = (slot->bitmap_top - rows) * 16;
    glyph.data.rclInk = {slot->bitmap_left, -slot->bitmap_top, slot->bitmap_left + width, -slot->bitmap_top + rows};
    glyph.hasBits = true;
    glyph.def.pgb = gb;
  }
}

void EngineFont::LoadDeviceGlyph(Glyph& glyph, HGLYPH hg, bool bits) {
  Device& device = *request_.device;
  auto query = device.Function<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData);
  glyph.data = GLYPHDATA{};
  glyph.data.hg = hg;
  // A first query with no buffer fills GLYPHDATA and answers the size the bits need.
  LONG size = query ? query(device.dhpdev, &fo_, QFD_GLYPHANDBITMAP, hg, &glyph.data, nullptr, 0) : -1;
  // Worked numbers: em 20, 2048 units per em and average width 1024 give 10 px, stored as 160.
  if (size < 0 || glyph.data.fxD == 0) {
    // The driver gives no advance: the font's average width.
    double s = request_.emHeight / std::max<double>(1, request_.deviceMetrics ? request_.deviceMetrics->fwdUnitsPerEm : 1);
    double width = request_.deviceMetrics ? request_.deviceMetrics->fwdAveCharWidth * s : request_.emHeight / 2;
    glyph.data.fxD = static_cast<FIX>(std::lround(width * 16));
  }
  glyph.data.hg = hg;
  // The bits are fetched only when the size exceeds the header and stays under 16 MiB, and kept
  // only when the returned dimensions fit the buffer.
  if (bits && size > static_cast<LONG>(offsetof(GLYPHBITS, aj)) && size < (1 << 24)) {
    glyph.bits.assign(static_cast<size_t>(size), 0);
    GLYPHDATA again{};
    if (query(device.dhpdev, &fo_, QFD_GLYPHANDBITMAP, hg, &again, glyph.bits.data(), static_cast<ULONG>(size)) > 0) {
      auto* gb = reinterpret_cast<GLYPHBITS*>(glyph.bits.data());
      LONGLONG need = offsetof(GLYPHBITS, aj) + LONGLONG((gb->sizlBitmap.cx + 7) / 8) * gb->sizlBitmap.cy;
      if (gb->sizlBitmap.cx >= 0 && gb->sizlBitmap.cy >= 0 && need <= size) {
        glyph.hasBits = true;
        glyph.def.pgb = gb;
      }
    }
  }
  // Drops a buffer whose bits cannot be used, so hasBits and bits agree.
  if (!glyph.hasBits) glyph.bits.clear();
}

ULONG EngineFont::AllHandles(HGLYPH* out) {
  if (!request_.device) {
    ULONG count = static_cast<ULONG>(request_.file->Face()->num_glyphs);
    // With a null out only the count is given, so callers can size the buffer first.
    if (out) {
      for (ULONG i = 0; i < count; ++i) out[i] = i;
    }
    return count;
  }
  ULONG count = 0;
  if (const FD_GLYPHSET* set = request_.deviceGlyphs) {
    for (ULONG i = 0; i < set->cRuns; ++i) {
      const WCRUN& run = set->awcrun[i];
      for (USHORT k = 0; k < run.cGlyphs; ++k, ++count) {
        if (out) out[count] = run.phg ? run.phg[k] : HGLYPH(run.wcLow + k);
      }
    }
  }
  return count;
}

IFIMETRICS* EngineFont::Metrics() {
  if (request_.device) return request_.deviceMetrics;
  // Built once under the file's lock and cached, so the returned pointer stays valid for the
  // font's life.
  if (metrics_.empty()) {
    std::lock_guard lock(request_.file->Lock());
    metrics_ = BuildMetrics(request_.file->Face(), request_.face, request_.file->TrueType(), request_.simulateBold,
                            request_.simulateItalic);
  }
  return reinterpret_cast<IFIMETRICS*>(metrics_.data());
}

double EngineFont::Ascent() {
  IFIMETRICS* ifi = Metrics();
  // Without usable metrics, 0.8 em of ascent and 0.2 em of descent are assumed.
  if (!ifi || ifi->fwdUnitsPerEm <= 0) return request_.emHeight * 0.8;
  return double(ifi->fwdWinAscender) * request_.emHeight / ifi->fwdUnitsPerEm;
}

double EngineFont::Descent() {
  IFIMETRICS* ifi = Metrics();
  if (!ifi || ifi->fwdUnitsPerEm <= 0) return request_.emHeight * 0.2;
  return double(ifi->fwdWinDescender) * request_.emHeight / ifi->fwdUnitsPerEm;
}

}  // namespace k460::engine

using namespace k460::engine;

K460_API ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  EngineFont* font = EngineFont::Find(pfo);
  if (!font || !phg || !ppvGlyph || cGlyph == 0 || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) {
    return Fail(ERROR_INVALID_PARAMETER, ULONG{0});
  }
  // One glyph a call, as drivers ask for them.
  Glyph* glyph = font->GlyphOf(phg[0], iMode == FO_GLYPHBITS, iMode == FO_PATHOBJ);
  // Answers none when the asked-for form could not be loaded, leaving the cache entry in place.
  if ((iMode == FO_GLYPHBITS && !glyph->hasBits) || (iMode == FO_PATHOBJ && !glyph->outline)) {
    *ppvGlyph = nullptr;
    return Fail(ERROR_NOT_SUPPORTED, ULONG{0});
  }
  // gdf is rewritten on each call, so it points at whichever form the latest caller asked for.
  glyph->data.gdf = iMode == FO_GLYPHBITS ? GLYPHDEF{.pgb = reinterpret_cast<GLYPHBITS*>(glyph->bits.data())}
                                          : GLYPHDEF{.ppo = glyph->outline->Object()};
  *ppvGlyph = &glyph->data;
  return 1;
}

K460_API ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  EngineFont* font = EngineFont::Find(pfo);
  if (!font) return Fail(ERROR_INVALID_PARAMETER, ULONG{0});
  return font->AllHandles(phg);
}

K460_API PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  EngineFont* font = EngineFont::Find(pfo);
  // Cleared first, so every failure reports a size of 0.
  if (pcjFile) *pcjFile = 0;
  if (!font) return Fail(ERROR_INVALID_PARAMETER, PVOID{});
  if (font->DeviceFont() || !font->Request().file->TrueType()) return Fail(ERROR_NOT_SUPPORTED, PVOID{});
  const auto& bytes = font->Request().file->Bytes();
  if (pcjFile) *pcjFile = static_cast<ULONG>(bytes.size());
  // Points into the font file's own bytes, which the caller must not change.
  return const_cast<BYTE*>(bytes.data());
}

K460_API IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
  EngineFont* font = EngineFont::Find(pfo);
  if (!font) return Fail(ERROR_INVALID_PARAMETER, static_cast<IFIMETRICS*>(nullptr));
  return font->Metrics();
}

K460_API XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  EngineFont* font = EngineFont::Find(pfo);
  if (!font) return Fail(ERROR_INVALID_PARAMETER, static_cast<XFORMOBJ*>(nullptr));
  return font->Xform();
}
