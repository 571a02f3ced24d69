// Combining a paint with the page through the ROP3 and the transparency
// modes.
#include "tools/pclxl_render/compositor.h"

#include <cstring>

namespace k460::pclxl_render {

// Every pixel of the row gets the same gray; the position is ignored.
void SolidRows::Row(int, int, int n, std::uint8_t* out) const { std::memset(out, gray_, static_cast<std::size_t>(n)); }

std::uint8_t ApplyRop3(std::uint8_t rop, std::uint8_t p, std::uint8_t s, std::uint8_t d) {
  unsigned out = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((rop >> i) & 1)) continue;
    // Each set bit i of rop adds the pixels whose P, S and D bits match i's pattern. For 0xCC
    // (bits 2, 3, 6 and 7), every term has S, so the result is s.
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return static_cast<std::uint8_t>(out);
}

// The pattern is bit 4 of the index, so the high nibble holds the results for P = 1 and the low
// nibble those for P = 0. If they match, P never matters; 0xCC gives C and C.
bool RopUsesPattern(std::uint8_t rop) { return (rop >> 4) != (rop & 0x0F); }
// The source is bit 2 of the index. Shifting by 2 lines up the S = 1 entries with the S = 0
// entries at bits 0, 1, 4 and 5. For 0xCC, 0x33 differs from 0x00, so the source is used.
bool RopUsesSource(std::uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

namespace {

// The ROP3 as a function of P, S and D; the common ones spelled out.
using RopFunction = std::uint8_t (*)(std::uint8_t rop, std::uint8_t p, std::uint8_t s, std::uint8_t d);
// These shortcuts give the same result as ApplyRop3 for their codes; for example, 0xF0 has exactly
// the P = 1 entries set, so it is just p.
RopFunction RopFor(std::uint8_t rop) {
  switch (rop) {
    case 0xF0: return [](std::uint8_t, std::uint8_t p, std::uint8_t, std::uint8_t) { return p; };
    case 0xCC: return [](std::uint8_t, std::uint8_t, std::uint8_t s, std::uint8_t) { return s; };
    case 0xFC: return [](std::uint8_t, std::uint8_t p, std::uint8_t s, std::uint8_t) -> std::uint8_t { return p | s; };
    case 0xA0: return [](std::uint8_t, std::uint8_t p, std::uint8_t, std::uint8_t d) -> std::uint8_t { return p & d; };
    case 0x88: return [](std::uint8_t, std::uint8_t, std::uint8_t s, std::uint8_t d) -> std::uint8_t { return s & d; };
    default: return ApplyRop3;
  }
}

}  // namespace

void Composite(GrayPage& page, const Mask& mask, const RowSource& source, const RowSource& pattern,
               const RasterOp& op) {
  // Only the part of the mask on the page is painted.
  const IntRect box = mask.box.Intersect({0, 0, page.width, page.height});
  if (box.Empty()) return;
  const RopFunction rop = RopFor(op.rop3);
  // Rows that are not needed stay 0; they are then ignored by the ROP and no transparency test
  // reads them.
  std::vector<std::uint8_t> s(static_cast<std::size_t>(box.Width()), 0), p(s.size(), 0);
  // A transparency mode needs the values even when the ROP ignores them, because 255 (white)
  // decides whether a pixel is left alone.
  const bool needSource = RopUsesSource(op.rop3) || op.sourceTransparent;
  const bool needPattern = RopUsesPattern(op.rop3) || op.patternTransparent;
  for (int y = box.y0; y < box.y1; ++y) {
    const std::uint8_t* covered = mask.Row(y) + (box.x0 - mask.box.x0);
    if (needSource) source.Row(y, box.x0, box.Width(), s.data());
    if (needPattern) pattern.Row(y, box.x0, box.Width(), p.data());
    std::uint8_t* d = page.gray.data() + static_cast<std::size_t>(y) * page.width + box.x0;
    for (int i = 0; i < box.Width(); ++i) {
      if (!covered[i]) continue;
      if (op.sourceTransparent && s[i] == 255) continue;
      if (op.patternTransparent && p[i] == 255) continue;
      d[i] = rop(op.rop3, p[i], s[i], d[i]);
    }
  }
}

}  // namespace k460::pclxl_render
