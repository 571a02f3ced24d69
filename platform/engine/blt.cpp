#include "platform/engine/blt.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/engine/pixels.h"
#include "platform/engine/region.h"
#include "platform/engine/rop.h"
#include "platform/engine/surface.h"

namespace k460::engine {

std::optional<BitmapView> BitmapViewOf(const SURFOBJ* so, const PaletteData& palette) {
  if (!so || so->iType != STYPE_BITMAP || !so->pvScan0) return std::nullopt;
  int bpp = BitsPerPixel(so->iBitmapFormat);
  if (bpp == 0 || so->sizlBitmap.cx <= 0 || so->sizlBitmap.cy <= 0) return std::nullopt;
  LONGLONG rowBytes = (static_cast<LONGLONG>(so->sizlBitmap.cx) * bpp + 7) / 8;
  if (std::abs(static_cast<LONGLONG>(so->lDelta)) < rowBytes && so->sizlBitmap.cy > 1) return std::nullopt;
  BitmapView view;
  view.scan0 = static_cast<BYTE*>(so->pvScan0);
  view.delta = so->lDelta;
  view.width = so->sizlBitmap.cx;
  view.height = so->sizlBitmap.cy;
  view.format = so->iBitmapFormat;
  view.bpp = bpp;
  view.palette = palette;
  return view;
}

// ---- Pixel translation --------------------------------------------------------------
namespace {

ULONG EffectiveMask16(const PaletteData& p, int which) {
  if (p.mode != PAL_BITFIELDS) return which == 0 ? 0x7C00 : which == 1 ? 0x03E0 : 0x001F;
  return which == 0 ? p.redMask : which == 1 ? p.greenMask : p.blueMask;
}

bool SameDirectLayout(ULONG format, const PaletteData& a, const PaletteData& b) {
  if (format == BMF_24BPP) return true;
  if (format == BMF_16BPP) {
    for (int i = 0; i < 3; ++i) {
      if (EffectiveMask16(a, i) != EffectiveMask16(b, i)) return false;
    }
    return true;
  }
  bool fieldsA = a.mode == PAL_BITFIELDS, fieldsB = b.mode == PAL_BITFIELDS;
  if (!fieldsA && !fieldsB) return true;
  return fieldsA && fieldsB && a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask;
}

// Destination pixels of direct colours, remembered for palettes that need a search.
class NearestCache {
 public:
  std::unordered_map<ULONG, ULONG> map;
};

}  // namespace

PixelMap::PixelMap(ULONG srcFormat, const PaletteData& srcPalette, ULONG dstFormat, const PaletteData& dstPalette)
    : srcFormat_(srcFormat), dstFormat_(dstFormat), srcPalette_(srcPalette), dstPalette_(dstPalette) {
  int bpp = BitsPerPixel(srcFormat);
  indexedSource_ = bpp > 0 && bpp <= 8;
  if (indexedSource_) {
    ULONG count = 1u << bpp;
    lut_.resize(count);
    rgbLut_.resize(count);
    identity_ = srcFormat == dstFormat;
    for (ULONG i = 0; i < count; ++i) {
      rgbLut_[i] = PixelToRgb(srcFormat, srcPalette, i);
      lut_[i] = RgbToPixel(dstFormat, dstPalette, rgbLut_[i]);
      if (lut_[i] != i) identity_ = false;
    }
  } else {
    identity_ = srcFormat == dstFormat && SameDirectLayout(srcFormat, srcPalette, dstPalette);
  }
}

void PixelMap::UseTable(const ULONG* table, ULONG count) {
  if (!indexedSource_ || !table) return;
  identity_ = srcFormat_ == dstFormat_;
  for (ULONG i = 0; i < lut_.size(); ++i) {
    rgbLut_[i] = i < count ? ValueToRgb(dstPalette_, table[i]) : kBlack;
    lut_[i] = RgbToPixel(dstFormat_, dstPalette_, rgbLut_[i]);
    if (lut_[i] != i) identity_ = false;
  }
}

Rgb PixelMap::SourceRgb(ULONG pixel) const {
  if (indexedSource_) return rgbLut_[pixel & (lut_.size() - 1)];
  return PixelToRgb(srcFormat_, srcPalette_, pixel);
}

void PixelMap::Map(const ULONG* in, ULONG* out, LONG count) const {
  if (indexedSource_) {
    ULONG mask = static_cast<ULONG>(lut_.size() - 1);
    for (LONG i = 0; i < count; ++i) out[i] = lut_[in[i] & mask];
    return;
  }
  if (identity_) {
    std::memcpy(out, in, sizeof(ULONG) * count);
    return;
  }
  bool search = BitsPerPixel(dstFormat_) > 1 && BitsPerPixel(dstFormat_) <= 8;
  thread_local NearestCache cache;
  if (search) cache.map.clear();
  for (LONG i = 0; i < count; ++i) {
    Rgb c = PixelToRgb(srcFormat_, srcPalette_, in[i]);
    if (!search) {
      out[i] = RgbToPixel(dstFormat_, dstPalette_, c);
      continue;
    }
    ULONG key = ColorrefFromRgb(c);
    auto [it, fresh] = cache.map.try_emplace(key, 0);
    if (fresh) it->second = RgbToPixel(dstFormat_, dstPalette_, c);
    out[i] = it->second;
  }
}

// ---- Patterns ------------------------------------------------------------------------
namespace {

size_t RowBufferBytes(const BitmapView& dst) { return static_cast<size_t>((dst.RowBits() + 7) / 8) + 8; }

int Bayer16(LONG x, LONG y) {
  int v = 0;
  for (int bit = 0; bit < 4; ++bit) {
    int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
    v += (2 * (xb ^ yb) + yb) << (2 * (3 - bit));
  }
  return v;  // 0 to 255
}

}  // namespace

// (2 × Bayer value + 1) × 255: a luminance L is white where L × 512 exceeds it.
namespace {
struct DitherTable {
  int threshold[16][16];
  DitherTable() {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) threshold[y][x] = (2 * Bayer16(x, y) + 1) * 255;
    }
  }
};
const DitherTable kDither;
}  // namespace

bool DitherWhite(Rgb colour, LONG x, LONG y) { return Luminance(colour) * 512 > kDither.threshold[y & 15][x & 15]; }

Pattern SolidPattern(const BitmapView& dst, ULONG pixel) {
  Pattern p;
  p.rows.emplace_back(RowBufferBytes(dst));
  FillPixels(p.rows[0].data(), dst.format, dst.width, pixel);
  return p;
}

Pattern TiledPattern(const BitmapView& dst, const BitmapView& pattern, const PixelMap& map, POINTL origin) {
  Pattern p;
  p.originY = origin.y;
  std::vector<ULONG> source(pattern.width), pixels(pattern.width);
  for (LONG r = 0; r < pattern.height; ++r) {
    ReadPixels(pattern.Row(r), pattern.format, 0, pattern.width, source.data());
    map.Map(source.data(), pixels.data(), pattern.width);
    std::vector<BYTE> row(RowBufferBytes(dst));
    LONG phase = ((-origin.x) % pattern.width + pattern.width) % pattern.width;
    for (LONG x = 0; x < dst.width; ++x) WritePixel(row.data(), dst.format, x, pixels[(x + phase) % pattern.width]);
    p.rows.push_back(std::move(row));
  }
  return p;
}

Pattern DitherPattern(const BitmapView& dst, Rgb colour) {
  Pattern p;
  ULONG white = RgbToPixel(dst.format, dst.palette, kWhite);
  ULONG black = RgbToPixel(dst.format, dst.palette, kBlack);
  for (LONG y = 0; y < 16; ++y) {
    std::vector<BYTE> row(RowBufferBytes(dst));
    for (LONG x = 0; x < dst.width; ++x) WritePixel(row.data(), dst.format, x, DitherWhite(colour, x, y) ? white : black);
    p.rows.push_back(std::move(row));
  }
  return p;
}

// ---- The transfer ----------------------------------------------------------------------
namespace {

// Destination offset i (0 .. dstLength - 1) → source coordinate, sampling
// each destination pixel's centre.
std::vector<LONG> AxisMap(LONG dstLength, LONG srcStart, LONG srcLength, bool flip, LONG srcLimit) {
  std::vector<LONG> map(dstLength);
  for (LONG i = 0; i < dstLength; ++i) {
    LONG offset = static_cast<LONG>((static_cast<LONGLONG>(2 * i + 1) * srcLength) / (2LL * dstLength));
    LONG s = flip ? srcStart + srcLength - 1 - offset : srcStart + offset;
    map[i] = std::clamp<LONG>(s, 0, srcLimit - 1);
  }
  return map;
}

struct RowWork {
  std::vector<BYTE> s, m, a, b;
  std::vector<ULONG> values, mapped;
  std::vector<LONG> maskXs;
  std::vector<int> luminance;  // halftoning: of each pixel of the last source row read
  LONG luminanceRow = -1;
  LONG builtRow = -1;          // stretching: the source row w.s holds for this piece
};

// Stretching one-bit pixels onto one bit: source bits picked and packed
// straight into destination bytes from bit `phase` on.
void PickBits(const BYTE* row, const LONG* xs, LONG count, BYTE* out, int phase) {
  unsigned acc = 0;
  int bit = phase;
  size_t o = 0;
  for (LONG i = 0; i < count; ++i) {
    unsigned b = (row[xs[i] >> 3] >> (7 - (xs[i] & 7))) & 1;
    acc |= b << (7 - bit);
    if (++bit == 8) {
      out[o++] = static_cast<BYTE>(acc);
      acc = 0;
      bit = 0;
    }
  }
  if (bit) out[o] = static_cast<BYTE>(acc);
}

// What a transfer needs, worked out once for all its pieces.
struct BltPlan {
  RopRowFunction opFg = nullptr, opBg = nullptr;
  bool masked = false;
  bool needSource = false;
  bool needPattern = false;
  bool halftone = false;
  ULONG white = 0, black = 0;    // halftoning: the destination's pixels
  std::vector<LONG> xmap, ymap;  // stretching: destination offset → source coordinate
};

// None when the job lacks what its operation reads: the callers check
// their arguments, so nothing can be drawn.
std::optional<BltPlan> PlanBlt(const BltJob& job) {
  BltPlan plan;
  BYTE fg = static_cast<BYTE>(job.rop4 & 0xFF);
  BYTE bg = static_cast<BYTE>((job.rop4 >> 8) & 0xFF);
  plan.masked = fg != bg;
  plan.needSource = RopUsesSource(fg) || (plan.masked && RopUsesSource(bg));
  plan.needPattern = RopUsesPattern(fg) || (plan.masked && RopUsesPattern(bg));
  if (plan.needSource && (!job.src || !job.map)) return std::nullopt;
  if (plan.needPattern && (!job.pattern || job.pattern->rows.empty())) return std::nullopt;
  plan.opFg = RopRow(fg);
  plan.opBg = RopRow(bg);
  const BitmapView& dst = job.dst;
  plan.halftone = job.mode == HALFTONE && dst.format == BMF_1BPP && job.src && job.src->format != BMF_1BPP;
  if (plan.halftone) {
    plan.white = RgbToPixel(dst.format, dst.palette, kWhite);
    plan.black = RgbToPixel(dst.format, dst.palette, kBlack);
  }
  if (job.stretch && job.src) {
    const RECTL& s = job.srcRect;
    plan.xmap = AxisMap(job.dstRect.right - job.dstRect.left, s.left, s.right - s.left, job.flipX, job.src->width);
    plan.ymap = AxisMap(job.dstRect.bottom - job.dstRect.top, s.top, s.bottom - s.top, job.flipY, job.src->height);
  }
  return plan;
}

RowWork RowWorkFor(const BltJob& job, const BltPlan& plan) {
  const BitmapView& dst = job.dst;
  RowWork w;
  size_t bufferBytes = static_cast<size_t>((dst.RowBits() + 7) / 8) + 16;
  w.s.resize(bufferBytes);
  if (plan.masked) {
    w.m.resize(bufferBytes);
    w.a.resize(bufferBytes);
    w.b.resize(bufferBytes);
  }
  w.values.resize(std::max(dst.width, job.src ? job.src->width : 0) + 1);
  if (plan.halftone) w.luminance.resize(job.src->width + 1);
  w.mapped.resize(dst.width + 1);
  w.maskXs.resize(dst.width + 1);
  return w;
}

// The part of a clip piece the transfer can draw: inside the destination
// rectangle and bitmap and, unstretched, where the source and mask have
// pixels (the destination shrinks with them).
RECTL DrawablePart(const BltJob& job, const BltPlan& plan, RECTL piece) {
  piece = RectIntersect(piece, job.dstRect);
  piece = RectIntersect(piece, job.dst.Bounds());
  if (job.stretch) return piece;
  auto reach = [&](POINTL from, const BitmapView& view) {
    LONG left = job.dstRect.left - from.x, top = job.dstRect.top - from.y;
    return RECTL{left, top, left + view.width, top + view.height};
  };
  if (plan.needSource) piece = RectIntersect(piece, reach(job.srcPoint, *job.src));
  if (plan.masked && job.mask) piece = RectIntersect(piece, reach(job.maskPoint, *job.mask));
  return piece;
}

// A piece's bytes within each destination row: where they start, how many,
// and which bits of the first and last byte belong to the piece.
struct RowSpan {
  LONG x0 = 0;
  LONG width = 0;
  size_t byteStart = 0;
  size_t n = 0;
  int phase = 0;        // first bit of the piece within its first byte
  LONG pixelPhase = 0;  // the same, in pixels, below eight bits a pixel
  BYTE firstMask = 0xFF, lastMask = 0xFF;
};

RowSpan SpanOf(const RECTL& piece, int bpp) {
  RowSpan span;
  span.x0 = piece.left;
  span.width = piece.right - piece.left;
  LONGLONG bitStart = static_cast<LONGLONG>(span.x0) * bpp;
  span.byteStart = static_cast<size_t>(bitStart >> 3);
  span.phase = static_cast<int>(bitStart & 7);
  LONGLONG bitEnd = span.phase + static_cast<LONGLONG>(span.width) * bpp;
  span.n = static_cast<size_t>((bitEnd + 7) >> 3);
  int lastBits = static_cast<int>(bitEnd & 7);
  span.firstMask = static_cast<BYTE>(0xFF >> span.phase);
  span.lastMask = lastBits ? static_cast<BYTE>(0xFF << (8 - lastBits)) : 0xFF;
  if (span.n == 1) span.firstMask = span.lastMask = static_cast<BYTE>(span.firstMask & span.lastMask);
  span.pixelPhase = bpp < 8 ? span.phase / bpp : 0;
  return span;
}

// Stretching with a mask: the mask column under each pixel of the piece.
void MapMaskColumns(const BltJob& job, const BltPlan& plan, const RowSpan& span, RowWork& w) {
  for (LONG i = 0; i < span.width; ++i) {
    LONG x = job.maskPoint.x + plan.xmap[span.x0 - job.dstRect.left + i] - job.srcRect.left;
    w.maskXs[i] = std::clamp<LONG>(x, 0, job.mask->width - 1);
  }
}

// Halftoning: each source pixel against the dither threshold at its
// destination position. The luminance of a source row is kept while
// enlarged rows repeat it.
const BYTE* HalftonedRow(const BltJob& job, const BltPlan& plan, const RowSpan& span, LONG y, LONG sy,
                         const LONG* xs, RowWork& w) {
  const BitmapView& src = *job.src;
  if (w.luminanceRow != sy) {
    ReadPixels(src.Row(sy), src.format, 0, src.width, w.values.data());
    for (LONG i = 0; i < src.width; ++i) w.luminance[i] = Luminance(job.map->SourceRgb(w.values[i])) * 512;
    w.luminanceRow = sy;
  }
  LONG sx = job.srcPoint.x + (span.x0 - job.dstRect.left);
  const int(*threshold)[16] = kDither.threshold;
  for (LONG i = 0; i < span.width; ++i) {
    LONG x = span.x0 + i;
    int lum = w.luminance[xs ? xs[i] : sx + i];
    w.mapped[i] = lum > threshold[(y + job.htOrigin.y) & 15][(x + job.htOrigin.x) & 15] ? plan.white : plan.black;
  }
  WritePixels(w.s.data(), job.dst.format, span.pixelPhase, w.mapped.data(), span.width);
  return w.s.data();
}

// Stretching: the source pixels under the piece, picked by column.
// Enlarged rows repeat: a row already built is used again.
const BYTE* StretchedRow(const BltJob& job, const RowSpan& span, LONG sy, const LONG* xs, RowWork& w) {
  if (w.builtRow == sy) return w.s.data();
  const BitmapView& src = *job.src;
  const BYTE* row = src.Row(sy);
  if (job.map->Identity() && job.dst.format == BMF_1BPP) {
    PickBits(row, xs, span.width, w.s.data(), span.phase);
  } else {
    ReadPixelsAt(row, src.format, xs, span.width, w.values.data());
    job.map->Map(w.values.data(), w.mapped.data(), span.width);
    WritePixels(w.s.data(), job.dst.format, span.pixelPhase, w.mapped.data(), span.width);
  }
  w.builtRow = sy;
  return w.s.data();
}

// Copying: the source row itself where its bits line up with the
// destination's, else shifted into line.
const BYTE* AlignedRow(const BltJob& job, const RowSpan& span, LONG sy, RowWork& w) {
  const BitmapView& src = *job.src;
  LONG sx = job.srcPoint.x + (span.x0 - job.dstRect.left);
  LONGLONG srcBit = static_cast<LONGLONG>(sx) * job.dst.bpp;
  if ((srcBit & 7) == span.phase) return src.Row(sy) + (srcBit >> 3);
  ShiftedBytes(src.Row(sy), src.RowBits(), srcBit - span.phase, w.s.data(), span.n);
  return w.s.data();
}

// Copying across formats or palettes: each pixel translated.
const BYTE* TranslatedRow(const BltJob& job, const RowSpan& span, LONG sy, RowWork& w) {
  const BitmapView& src = *job.src;
  LONG sx = job.srcPoint.x + (span.x0 - job.dstRect.left);
  ReadPixels(src.Row(sy), src.format, sx, span.width, w.values.data());
  job.map->Map(w.values.data(), w.mapped.data(), span.width);
  WritePixels(w.s.data(), job.dst.format, span.pixelPhase, w.mapped.data(), span.width);
  return w.s.data();
}

// The source bytes under the piece in destination row y, in the
// destination's format and bit position.
const BYTE* SourceRow(const BltJob& job, const BltPlan& plan, const RowSpan& span, LONG y, RowWork& w) {
  LONG dy = y - job.dstRect.top;
  LONG sy = job.stretch ? plan.ymap[dy] : job.srcPoint.y + dy;
  const LONG* xs = job.stretch ? plan.xmap.data() + (span.x0 - job.dstRect.left) : nullptr;
  if (plan.halftone) return HalftonedRow(job, plan, span, y, sy, xs, w);
  if (xs) return StretchedRow(job, span, sy, xs, w);
  if (job.map->Identity()) return AlignedRow(job, span, sy, w);
  return TranslatedRow(job, span, sy, w);
}

// Mask bits spread over each destination pixel into w.m: all ones where
// the foreground operation applies. Without a mask it applies everywhere.
void SpreadMaskRow(const BltJob& job, const BltPlan& plan, const RowSpan& span, LONG y, RowWork& w) {
  if (!job.mask) {
    std::fill(w.m.begin(), w.m.end(), 0xFF);
    return;
  }
  int bpp = job.dst.bpp;
  ULONG ones = bpp == 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1);
  LONG dy = y - job.dstRect.top;
  if (!job.stretch) {
    ReadPixels(job.mask->Row(job.maskPoint.y + dy), BMF_1BPP, job.maskPoint.x + (span.x0 - job.dstRect.left),
               span.width, w.values.data());
  } else {
    LONG my = std::clamp<LONG>(job.maskPoint.y + plan.ymap[dy] - job.srcRect.top, 0, job.mask->height - 1);
    ReadPixelsAt(job.mask->Row(my), BMF_1BPP, w.maskXs.data(), span.width, w.values.data());
  }
  for (LONG i = 0; i < span.width; ++i) w.values[i] = w.values[i] ? ones : 0;
  WritePixels(w.m.data(), job.dst.format, span.pixelPhase, w.values.data(), span.width);
}

// Both operations on copies of the row, chosen between by the mask.
void CombineMasked(BYTE* d, const BYTE* s, const BYTE* p, const BltPlan& plan, size_t n, RowWork& w) {
  std::memcpy(w.a.data(), d, n);
  std::memcpy(w.b.data(), d, n);
  plan.opFg(w.a.data(), s, p, n);
  plan.opBg(w.b.data(), s, p, n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<BYTE>((w.a[i] & w.m[i]) | (w.b[i] & ~w.m[i]));
}

void DrawRow(const BltJob& job, const BltPlan& plan, const RowSpan& span, LONG y, RowWork& w) {
  BYTE* d = job.dst.Row(y) + span.byteStart;
  const BYTE* s = plan.needSource ? SourceRow(job, plan, span, y, w) : nullptr;
  const BYTE* p = plan.needPattern ? job.pattern->Row(y) + span.byteStart : nullptr;
  size_t n = span.n;
  // The operations work on whole bytes; the bits beside the piece are put back.
  BYTE first = d[0], last = d[n - 1];
  if (!plan.masked) {
    plan.opFg(d, s, p, n);
  } else {
    SpreadMaskRow(job, plan, span, y, w);
    CombineMasked(d, s, p, plan, n, w);
  }
  d[0] = static_cast<BYTE>((d[0] & span.firstMask) | (first & ~span.firstMask));
  if (n > 1) d[n - 1] = static_cast<BYTE>((d[n - 1] & span.lastMask) | (last & ~span.lastMask));
}

}  // namespace

void RunBlt(const BltJob& job) {
  std::optional<BltPlan> plan = PlanBlt(job);
  if (!plan) return;
  RowWork w = RowWorkFor(job, *plan);
  for (const RECTL& clipPiece : job.clip) {
    RECTL piece = DrawablePart(job, *plan, clipPiece);
    if (RectEmpty(piece)) continue;
    RowSpan span = SpanOf(piece, job.dst.bpp);
    w.builtRow = -1;
    if (job.stretch && plan->masked && job.mask) MapMaskColumns(job, *plan, span, w);
    for (LONG y = piece.top; y < piece.bottom; ++y) DrawRow(job, *plan, span, y, w);
  }
}

}  // namespace k460::engine
