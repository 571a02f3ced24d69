// Finding and cutting out the covered part of a mask.
#include "tools/pclxl_render/raster_mask.h"

#include <cstring>

namespace k460::pclxl_render {

// Starts inverted, each low edge at the mask's high edge, so the first covered pixel sets all
// four; box {10,20,14,22} with pixels (11,20) and (12,21) gives {11,20,13,22}.
IntRect CoveredBox(const Mask& mask) {
  IntRect found{mask.box.x1, mask.box.y1, mask.box.x0, mask.box.y0};
  for (int y = mask.box.y0; y < mask.box.y1; ++y) {
    const std::uint8_t* row = mask.Row(y);
    for (int x = 0; x < mask.box.Width(); ++x) {
      if (!row[x]) continue;
      found.x0 = std::min(found.x0, mask.box.x0 + x);
      found.x1 = std::max(found.x1, mask.box.x0 + x + 1);
      found.y0 = std::min(found.y0, y);
      found.y1 = std::max(found.y1, y + 1);
    }
  }
  // With nothing covered the box stays inverted, Width() clamps to 0, and the all-zero IntRect
  // comes back.
  return found.Empty() ? IntRect{} : found;
}

Mask CropMask(const Mask& mask, const IntRect& box) {
  Mask out;
  out.box = mask.box.Intersect(box);
  if (out.box.Empty()) return Mask{};
  // The copy's rows are packed, one byte per pixel.
  out.stride = static_cast<std::size_t>(out.box.Width());
  out.inside.resize(out.stride * out.box.Height());
  for (int y = out.box.y0; y < out.box.y1; ++y) {
    std::memcpy(out.Row(y), mask.Row(y) + (out.box.x0 - mask.box.x0), static_cast<std::size_t>(out.box.Width()));
  }
  return out;
}

}  // namespace k460::pclxl_render
