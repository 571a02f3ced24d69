/*
 * Applies raster operations to the one-bit sheet and splits a drawing call's target into sheet
 * areas. CombineArea walks an area row by row. It gets byte-aligned rows from the source and
 * pattern RowInputs, runs the operation over whole bytes, then puts back the bits of the first and
 * last byte that lie outside the area. OneBitSource supplies such rows from a one-bit bitmap: it
 * shifts the bitmap's bits onto the sheet's byte grid and, when colours are set, mixes colour rows
 * by each bit. ForEachPart intersects the target with the page and each clip rectangle and passes
 * every piece to a callback, which builds a source and calls CombineArea, as glyph drawing does.
 */
#include "driver/winnt/printer/src/km/sheet_transfer.h"

#include <algorithm>
#include <cstring>

#include "driver/winnt/printer/src/km/rop_table.h"

namespace k460::hbgraph {

namespace {

// Rounds toward minus infinity, where `/` truncates: -1 gives -1, -8 gives -1, -9 gives -2.
constexpr std::int32_t FloorDiv8(std::int32_t v) { return v >= 0 ? v / 8 : -((7 - v) / 8); }

struct EndMasks {
  std::uint8_t left, right;  // the bits of the first and last byte inside the area
};

EndMasks MasksOf(std::int32_t left, std::int32_t right) {
  // Bits run from the top bit leftward. For left 10 the first mask is 0xFF >> 2 = 0x3F (pixels 10
  // to 15). For right 13 the last mask is 0xFF << 3, truncated to 0xF8 (pixels 8 to 12).
  return {static_cast<std::uint8_t>(0xFF >> (left & 7)), static_cast<std::uint8_t>(0xFF << (7 - ((right - 1) & 7)))};
}

// Bits set in `mask` come from `fresh`; the others keep `old`.
std::uint8_t Merge(std::uint8_t fresh, std::uint8_t old, std::uint8_t mask) {
  return static_cast<std::uint8_t>((fresh & mask) | (old & ~mask));
}

}  // namespace

void CombineArea(const SheetBits& sheet, const SheetArea& area, std::uint8_t rop3, RowInput* source,
                 RowInput* pattern) {
  if (area.Empty()) return;
  const RopRow op = RopFunction(rop3);
  // Example: left 10, right 13 gives first byte 1 and count 1; left 10, right 30 gives count 3.
  const std::int32_t first = area.left / 8, count = (area.right - 1) / 8 - first + 1;
  EndMasks mask = MasksOf(area.left, area.right);
  // A single byte is both ends, so it keeps only the bits both masks allow: 0x3F & 0xF8 = 0x38,
  // pixels 10 to 12.
  if (count == 1) mask.left = mask.right = mask.left & mask.right;
  // An input is fetched only when the operation reads it and one was given; otherwise the
  // operation gets null for it.
  const bool readsS = RopReadsSource(rop3) && source, readsP = RopReadsPattern(rop3) && pattern;
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::uint8_t* d = sheet.bits + static_cast<std::ptrdiff_t>(y) * sheet.bytesPerRow + first;
    const std::uint8_t* s = readsS ? source->Row(y, area.left, area.right) : nullptr;
    const std::uint8_t* p = readsP ? pattern->Row(y, area.left, area.right) : nullptr;
    // The end bytes are saved before the whole-byte operation overwrites them, so the bits outside
    // the area can be restored afterwards.
    const std::uint8_t head = d[0], tail = d[count - 1];
    op(d, s, p, static_cast<std::size_t>(count));
    d[0] = Merge(d[0], head, mask.left);
    d[count - 1] = Merge(d[count - 1], tail, mask.right);
  }
}

// The offsets map a sheet pixel to a source pixel. With sx 0 and area.left 100, dx_ is -100, so
// sheet pixel 100 reads source pixel 0.
OneBitSource::OneBitSource(const SURFOBJ& bitmap, std::int32_t sx, std::int32_t sy, const SheetArea& area)
    : scan0_(static_cast<const std::uint8_t*>(bitmap.pvScan0)),
      delta_(bitmap.lDelta),
      width_(bitmap.sizlBitmap.cx),
      height_(bitmap.sizlBitmap.cy),
      dx_(sx - area.left),
      dy_(sy - area.top) {}

void OneBitSource::SetColours(ColourRow one, ColourRow zero) {
  one_ = std::move(one);
  zero_ = std::move(zero);
}

// Example: x0 100, dx_ -97 gives first byte 12 and start -1. k0 is then -1 and shift 7, so each
// output byte takes the low bit of one source byte and seven bits of the next.
const std::uint8_t* OneBitSource::AlignedBits(std::int32_t y, std::int32_t x0, std::int32_t x1) {
  const std::int32_t first = x0 / 8, count = (x1 - 1) / 8 - first + 1;
  const std::int32_t start = first * 8 + dx_;  // source pixel under the first sheet byte's top bit
  const std::int32_t k0 = FloorDiv8(start), shift = start - k0 * 8;
  const std::int32_t sy = y + dy_;
  const std::int32_t rowBytes = (width_ + 7) / 8;
  const std::uint8_t* row = scan0_ + static_cast<std::intptr_t>(sy) * delta_;
  const bool inside = sy >= 0 && sy < height_;
  // When the source is already byte-aligned and the whole span lies inside the bitmap, the bitmap
  // row is returned as it is, without copying.
  if (shift == 0 && inside && k0 >= 0 && k0 + count <= rowBytes) return row + k0;
  // One extra byte supplies the bits that a shift pulls in from the right. Bytes outside the
  // bitmap stay 0, so those pixels read as index 0.
  padded_.assign(static_cast<std::size_t>(count) + 1, 0);
  for (std::int32_t k = std::max(k0, 0); inside && k < std::min(k0 + count + 1, rowBytes); ++k) padded_[k - k0] = row[k];
  out_.resize(static_cast<std::size_t>(count));
  for (std::int32_t j = 0; j < count; ++j) {
    // With shift 3, output byte j is (padded[j] << 3) | (padded[j + 1] >> 5).
    out_[j] = shift == 0 ? padded_[j]
                         : static_cast<std::uint8_t>((padded_[j] << shift) | (padded_[j + 1] >> (8 - shift)));
  }
  return out_.data();
}

const std::uint8_t* OneBitSource::Row(std::int32_t y, std::int32_t x0, std::int32_t x1) {
  const std::uint8_t* bits = AlignedBits(y, x0, x1);
  if (!one_ && !zero_) return bits;  // index 0 black, index 1 white: the bits as they are
  const std::int32_t first = x0 / 8, count = (x1 - 1) / 8 - first + 1;
  // Colour rows are whole sheet rows, so they are offset to the first byte of the span.
  const std::uint8_t* one = one_ ? one_(y) + first : nullptr;
  const std::uint8_t* zero = zero_ ? zero_(y) + first : nullptr;
  std::vector<std::uint8_t> mixed(static_cast<std::size_t>(count));
  for (std::int32_t j = 0; j < count; ++j) {
    const std::uint8_t b = bits[j];
    // Each bit picks the one-colour bit where it is 1 and the zero-colour bit where it is 0.
    // Example: b 0xF0, one 0xAA, zero 0x55 gives 0xA5.
    mixed[j] = static_cast<std::uint8_t>((b & (one ? one[j] : 0xFF)) | (~b & (zero ? zero[j] : 0x00)));
  }
  // The pointer stays valid until the next call, which reuses out_.
  out_ = std::move(mixed);
  return out_.data();
}

namespace {

// `target` within `clip` (page pixels) and the page, moved onto the sheet.
bool DrawPart(const RECTL& target, const RECTL& clip, const PageOnSheet& page,
              const std::function<bool(const SheetArea&, std::int32_t, std::int32_t)>& draw) {
  // The piece is the intersection of the target, the clip and the page's own bounds, in page
  // pixels.
  const std::int32_t left = std::max({target.left, clip.left, 0});
  const std::int32_t top = std::max({target.top, clip.top, 0});
  const std::int32_t right = std::min({target.right, clip.right, page.size.width});
  const std::int32_t bottom = std::min({target.bottom, clip.bottom, page.size.height});
  // An empty piece counts as success, so enumeration goes on.
  if (right <= left || bottom <= top) return true;
  const SheetArea area{left + page.x, top + page.y, right + page.x, bottom + page.y};
  // Example: target left 50, clip left 80 gives dx 30, so the source is read 30 pixels in.
  return draw(area, left - target.left, top - target.top);
}

// The buffer CLIPOBJ_bEnum fills: a count followed by up to 64 rectangles.
struct ClipBatch {
  ULONG c;
  RECTL rects[64];
};

RECTL Scaled(const RECTL& r, std::int32_t scale) {
  if (scale == 1000) return r;
  // The product is taken in 64 bits and truncated: scale 500 turns 301 into 150.
  auto at = [scale](LONG v) { return static_cast<LONG>(static_cast<std::int64_t>(v) * scale / 1000); };
  return {at(r.left), at(r.top), at(r.right), at(r.bottom)};
}

}  // namespace

bool ForEachPart(SURFOBJ* pso, CLIPOBJ* pco, const RECTL& target, const PageOnSheet& page,
                 const std::function<bool(const SheetArea&, std::int32_t, std::int32_t)>& draw,
                 std::int32_t clipScale) {
  // Without a clip, or with a trivial one, the target clips itself.
  if (!pco || pco->iDComplexity == DC_TRIVIAL) return DrawPart(target, target, page, draw);
  if (pco->iDComplexity == DC_RECT) return DrawPart(target, Scaled(pco->rclBounds, clipScale), page, draw);
  // Rectangles are asked for in any order.
  CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
  ClipBatch batch{};
  BOOL more = TRUE;
  while (more) {
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    // The count is capped at 64 so a larger answer cannot read past the array.
    for (ULONG i = 0; i < batch.c && i < 64; ++i) {
      if (!DrawPart(target, Scaled(batch.rects[i], clipScale), page, draw)) return false;
    }
    // Abort is checked between batches, and only while more rectangles remain.
    if (more && EngCheckAbort(pso)) return false;
  }
  return true;
}

}  // namespace k460::hbgraph
