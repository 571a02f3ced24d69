// Areas of the page in whole pixels, and masks over them: the pixels a
// paint or a clip covers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace k460::pclxl_render {

struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 outside

  int Width() const { return std::max(0, x1 - x0); }
  int Height() const { return std::max(0, y1 - y0); }
  bool Empty() const { return Width() == 0 || Height() == 0; }
  IntRect Intersect(const IntRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool operator==(const IntRect&) const = default;
};

// One byte per pixel of `box`, nonzero where covered; rows `stride` bytes
// apart.
struct Mask {
  IntRect box;
  std::size_t stride = 0;
  std::vector<std::uint8_t> inside;

  std::uint8_t* Row(int y) { return inside.data() + static_cast<std::size_t>(y - box.y0) * stride; }
  const std::uint8_t* Row(int y) const { return inside.data() + static_cast<std::size_t>(y - box.y0) * stride; }
};

// The smallest box around the covered pixels of `mask` (empty when none).
IntRect CoveredBox(const Mask& mask);

// The part of `mask` inside `box`.
Mask CropMask(const Mask& mask, const IntRect& box);

}  // namespace k460::pclxl_render
