// The driver's realisation of a brush (DrvRealizeBrush), kept in memory the
// engine allocates for the brush: its hatch style or its one-bit pattern,
// the colours of the pattern's two indexes and the enlargement it is drawn
// with on the sheet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/engine/engine.h"

namespace k460::hbgraph {

inline constexpr std::int32_t kPatternStyle = 6;  // styles 0 to 5 are the standard hatches

struct RealizedBrush {
  BRUSHOBJ* brush;
  std::int32_t style;            // 0..5 hatch; 6 or more: a pattern
  std::uint32_t colourOne;       // 0x00BBGGRR of index 1 (the white of a hatch: its background)
  std::uint32_t colourZero;      // of index 0 (the hatch's lines)
  std::uint32_t serial;          // per device, from 1
  std::int32_t scale;            // each pattern pixel becomes scale x scale sheet pixels
  std::int32_t width;            // of the one-bit pattern
  std::int32_t height;
  std::int32_t rowPitch;         // bytes from one pattern row to the next
  std::uint32_t format;          // BMF_1BPP
  std::uint32_t bitmapFlags;     // BMF_TOPDOWN
  const std::uint8_t* patternBits;  // the first row (top), or null for a hatch
  std::int32_t patternWidth;
  std::int32_t patternHeight;
  // The pattern's rows follow.
};
static_assert(offsetof(RealizedBrush, style) == 8);
static_assert(offsetof(RealizedBrush, colourOne) == 12);
static_assert(offsetof(RealizedBrush, serial) == 20);
static_assert(offsetof(RealizedBrush, width) == 28);
static_assert(offsetof(RealizedBrush, format) == 40);
static_assert(offsetof(RealizedBrush, patternBits) == 48);
static_assert(offsetof(RealizedBrush, patternHeight) == 60);
static_assert(sizeof(RealizedBrush) == 64);

// Pixel (x, y) of the pattern (not enlarged): 1 for index 1.
inline bool PatternBit(const RealizedBrush& b, std::int32_t x, std::int32_t y) {
  return (b.patternBits[static_cast<std::ptrdiff_t>(y) * b.rowPitch + x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace k460::hbgraph

namespace k460::hbgraph {

struct HbDevice;

// DrvRealizeBrush on `device`: the hatch style, or the pattern reduced to
// one bit (the printer's reduction method for 24-bit patterns, else black
// and white by grey value), in memory from BRUSHOBJ_pvAllocRbrush. False for
// a pattern that is not a plain bitmap.
bool RealizeBrush(HbDevice& device, BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch);

}  // namespace k460::hbgraph
