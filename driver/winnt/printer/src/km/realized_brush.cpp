/*
 * Realises a brush for the driver. A hatch keeps only its style, its two index colours and an
 * enlargement; a pattern is first reduced to a one-bit MonoPattern, then copied right after the
 * RealizedBrush header in the block the engine allocates. OneBitOf chooses how to reduce it: a
 * 1bpp pattern is copied, and a 24-bit pattern goes through the printer's reduction method when
 * the setting names one. Any other pattern, or a reduction that returns nothing, is split into
 * black and white by grey value. Allocate sizes that block from the pattern's padded rows and
 * gives each brush the device's next serial.
 */
#include "driver/winnt/printer/src/km/realized_brush.h"

#include <cstring>
#include <vector>

#include "driver/winnt/printer/src/km/brush_pattern.h"
#include "driver/winnt/printer/src/km/device_instance.h"
#include "driver/winnt/printer/src/km/halftone.h"
#include "driver/winnt/printer/src/km/source_grey.h"

namespace k460::hbgraph {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

// A one-bit pattern, top row first, rows of `pitch` bytes.
struct MonoPattern {
  std::int32_t width = 0, height = 0, pitch = 0;
  std::vector<std::uint8_t> bits;
  std::uint32_t one = kWhite, zero = kBlack;
};

// An 8-pixel-wide pattern gets one-byte rows; any other width is rounded up to whole 32-bit words,
// e.g. width 10 gives (10 + 31) / 32 * 4 = 4 bytes.
std::int32_t PitchOf(std::int32_t width) { return width == 8 ? 1 : (width + 31) / 32 * 4; }

MonoPattern Blank(std::int32_t width, std::int32_t height) {
  MonoPattern m;
  m.width = width, m.height = height, m.pitch = PitchOf(width);
  // Zero-filled, so every pixel starts as index 0 and row padding stays zero; SetBit only ever
  // sets bits.
  m.bits.assign(static_cast<std::size_t>(m.pitch) * height, 0);
  return m;
}

MonoPattern CopyOneBit(const SURFOBJ& so, XLATEOBJ* xlate) {
  MonoPattern m = Blank(so.sizlBitmap.cx, so.sizlBitmap.cy);
  const auto* scan0 = static_cast<const std::uint8_t*>(so.pvScan0);
  for (std::int32_t y = 0; y < m.height; ++y) {
    // Only the (width + 7) / 8 bytes that hold pixels are taken from each source row, whatever its
    // lDelta; the rest of the pitch keeps its zeros.
    std::memcpy(&m.bits[static_cast<std::size_t>(y) * m.pitch], scan0 + static_cast<std::intptr_t>(y) * so.lDelta,
                static_cast<std::size_t>((m.width + 7) / 8));
  }
  // The colours of indexes 1 and 0 come through the xlate, with white and black as the fallbacks
  // handed to ColourOfIndex.
  m.one = ColourOfIndex(xlate, 1, kWhite), m.zero = ColourOfIndex(xlate, 0, kBlack);
  return m;
}

void SetBit(MonoPattern& m, std::int32_t x, std::int32_t y) {
  m.bits[static_cast<std::size_t>(y) * m.pitch + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// White where the grey value is at least half way.
std::optional<MonoPattern> ByGrey(const SURFOBJ& so, XLATEOBJ* xlate) {
  auto grey = SourceGrey::Open(so, xlate);
  if (!grey) return std::nullopt;
  MonoPattern m = Blank(so.sizlBitmap.cx, so.sizlBitmap.cy);
  for (std::int32_t y = 0; y < m.height; ++y) {
    const std::uint8_t* row = grey->Row(y);
    for (std::int32_t x = 0; x < m.width; ++x) {
      if (row[x] >= 128) SetBit(m, x, y);
    }
  }
  return m;
}

std::optional<MonoPattern> Reduced(const SURFOBJ& so, int method, int threshold) {
  std::vector<std::uint8_t> packed = ReduceColourPattern(method, threshold, so.sizlBitmap.cx, so.sizlBitmap.cy,
                                                         static_cast<const std::uint8_t*>(so.pvScan0), so.lDelta);
  if (packed.empty()) return std::nullopt;
  MonoPattern m = Blank(so.sizlBitmap.cx, so.sizlBitmap.cy);
  // The reduction's rows have their own pitch, derived here from its size; e.g. width 10 and
  // height 4 give 8 bytes, so packedPitch is 2, against m.pitch 4.
  const std::size_t packedPitch = packed.size() / static_cast<std::size_t>(m.height);
  for (std::int32_t y = 0; y < m.height; ++y) {
    std::memcpy(&m.bits[static_cast<std::size_t>(y) * m.pitch], &packed[y * packedPitch],
                std::min<std::size_t>(packedPitch, static_cast<std::size_t>(m.pitch)));
  }
  // one and zero keep their defaults, white and black, matching the reduction's 1 for white.
  return m;
}

std::optional<MonoPattern> OneBitOf(const HbDevice& d, const SURFOBJ& so, XLATEOBJ* xlate) {
  if (so.iBitmapFormat == BMF_1BPP) return CopyOneBit(so, xlate);
  const auto& g = d.settings.blocks;
  if (so.iBitmapFormat == BMF_24BPP && g.hsReduction >= 1 && g.hsReduction <= 3) {
    // An empty result from ReduceColourPattern makes Reduced return nothing, and the pattern falls
    // through to the grey split below.
    if (auto m = Reduced(so, g.hsReduction, g.hsReductionThreshold)) return m;
  }
  // This also returns nothing when SourceGrey::Open fails, which RealizeBrush reports as an
  // invalid parameter.
  return ByGrey(so, xlate);
}

RealizedBrush* Allocate(HbDevice& d, BRUSHOBJ* bo, std::size_t bitBytes) {
  // The block holds the header followed by bitBytes of pattern rows; a hatch asks for none.
  auto* rb = static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(bo, static_cast<ULONG>(sizeof(RealizedBrush) + bitBytes)));
  if (!rb) return nullptr;
  // Only the header is zeroed. The pattern bytes after it are overwritten by RealizeBrush, and
  // fields not set later, such as patternBits for a hatch, stay zero.
  std::memset(rb, 0, sizeof *rb);
  rb->brush = bo;
  // The serial skips 0 when it wraps, so a realised brush never carries serial 0.
  if (++d.brushSerial == 0) d.brushSerial = 1;
  rb->serial = d.brushSerial;
  rb->format = BMF_1BPP;
  rb->bitmapFlags = BMF_TOPDOWN;
  return rb;
}

bool RealizeHatch(HbDevice& d, BRUSHOBJ* bo, XLATEOBJ* xlate, ULONG style) {
  RealizedBrush* rb = Allocate(d, bo, 0);
  if (!rb) return false;
  rb->style = static_cast<std::int32_t>(style);
  rb->colourOne = ColourOfIndex(xlate, 1, kWhite);   // the engine's hatches: 1 the background
  rb->colourZero = ColourOfIndex(xlate, 0, kBlack);  // and 0 the lines
  // e.g. resolution 600 gives 3, while 300 gives 1 by integer division; anything below 200 gives 0
  // and is raised to 1.
  rb->scale = std::max(d.geometry.resolution / 200, 1);
  rb->width = rb->height = kHatchSize;
  return true;
}

}  // namespace

bool RealizeBrush(HbDevice& d, BRUSHOBJ* bo, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch) {
  // Values below kPatternStyle, 0 to 5, are hatches and need no pattern at all.
  if (hatch < static_cast<ULONG>(kPatternStyle)) return RealizeHatch(d, bo, xlate, hatch);
  if (!pattern || pattern->iType != STYPE_BITMAP || !pattern->pvBits || pattern->sizlBitmap.cx <= 0 ||
      pattern->sizlBitmap.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::optional<MonoPattern> m = OneBitOf(d, *pattern, xlate);
  if (!m) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  RealizedBrush* rb = Allocate(d, bo, m->bits.size());
  if (!rb) return false;
  // The rows start just past the header (rb + 1), inside the block Allocate sized for them.
  auto* bits = reinterpret_cast<std::uint8_t*>(rb + 1);
  std::memcpy(bits, m->bits.data(), m->bits.size());
  rb->style = static_cast<std::int32_t>(hatch);
  rb->colourOne = m->one;
  rb->colourZero = m->zero;
  rb->width = rb->patternWidth = m->width;
  rb->height = rb->patternHeight = m->height;
  rb->rowPitch = m->pitch;
  rb->patternBits = bits;
  rb->scale = PatternScale(d.geometry.resolution, m->width, m->height, bits, m->pitch);
  return true;
}

}  // namespace k460::hbgraph
