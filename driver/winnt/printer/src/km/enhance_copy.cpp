#include "driver/winnt/printer/src/km/enhance_copy.h"

#include <algorithm>
#include <vector>

namespace k460::hbgraph {

namespace {

constexpr std::uint8_t kWhiteness = 0xFF;
constexpr std::uint8_t kShapeSelects = 0xCA;  // P ? S : D

// One bit a pixel of the part of a 24-bit source the call reads: 1 where
// the pixel is not white.
struct Shape {
  std::vector<std::uint8_t> bits;
  SURFOBJ so{};
};

bool White(const std::uint8_t* px) { return px[0] == 0xFF && px[1] == 0xFF && px[2] == 0xFF; }

Shape ShapeOf(const SURFOBJ& source, POINTL from, LONG width, LONG height) {
  Shape s;
  const LONG pitch = (width + 31) / 32 * 4;
  s.bits.assign(static_cast<std::size_t>(pitch) * height, 0);
  for (LONG y = 0; y < height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(source.pvScan0) + static_cast<std::intptr_t>(from.y + y) * source.lDelta;
    for (LONG x = 0; x < width; ++x) {
      if (!White(row + 3 * (from.x + x))) s.bits[y * pitch + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  s.so.sizlBitmap = {width, height};
  s.so.pvBits = s.so.pvScan0 = s.bits.data();
  s.so.lDelta = pitch;
  s.so.iBitmapFormat = BMF_1BPP;
  return s;
}

// White source pixels keep the sheet, the others are the source dithered:
// D = shape ? S : D. Done in one pass rather than as S & D of the shape in
// black and then S | D of the colours with white made black, because black
// dithers to white in the matrix cell whose threshold is 0, which would
// punch holes into whatever lies under the white pixels.
Transfer TransparentCopy(HbDevice& d, const BlitCall& call) {
  const RECTL& t = call.destination;
  const LONG width = t.right - t.left, height = t.bottom - t.top;
  const POINTL from{call.sourceRect.left, call.sourceRect.top};
  const SURFOBJ& src = *call.source;
  if (width <= 0 || height <= 0) return Transfer::kDone;
  if (from.x < 0 || from.y < 0 || from.x + width > src.sizlBitmap.cx || from.y + height > src.sizlBitmap.cy) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Transfer::kFailed;
  }
  const Shape shape = ShapeOf(src, from, width, height);
  BlitCall pass = call;
  pass.shape = &shape.so;
  pass.rop3 = kShapeSelects;
  return BlitToSheet(d, pass);
}

}  // namespace

Transfer EnhanceCopy(HbDevice& d, const BlitCall& call) {
  const auto& g = d.settings.blocks;
  if (!call.source || !call.source->pvBits) {
    BlitCall erase = call;
    erase.source = nullptr;
    erase.rop3 = kWhiteness;
    return BlitToSheet(d, erase);
  }
  if (g.hsTransparent == 1 && call.source->iBitmapFormat == BMF_24BPP) return TransparentCopy(d, call);
  // A record that never had the field set (zero) copies plainly.
  const ROP4 rop4 = g.hsEnhanceRop == 0 ? 0xCCCC : static_cast<ROP4>(g.hsEnhanceRop) & 0xFFFF;
  if ((rop4 & 0xFF) != ((rop4 >> 8) & 0xFF)) return Transfer::kEngine;
  BlitCall enhanced = call;
  enhanced.rop3 = static_cast<std::uint8_t>(rop4 & 0xFF);
  return BlitToSheet(d, enhanced);
}

}  // namespace k460::hbgraph
