// The clip region of the graphics state: a box, and within it a mask when
// the region is no rectangle. Regions are shared between saved graphics
// states and never changed in place.
#pragma once

#include <cairo.h>

#include <memory>

#include "tools/pclxl_render/device_path.h"
#include "tools/pclxl_render/raster_mask.h"

namespace k460::pclxl_render {

class ClipRegion {
 public:
  ClipRegion() = default;
  static ClipRegion WholeArea(const IntRect& page);

  // The inside of the path (interior) or everything of `page` outside it
  // (exterior), replacing the region or intersected with it.
  static ClipRegion FromPath(const DevicePath& path, cairo_fill_rule_t rule, bool interior, const IntRect& page);
  ClipRegion IntersectPath(const DevicePath& path, cairo_fill_rule_t rule, bool interior) const;

  const IntRect& Box() const { return box_; }
  // Clears what lies outside the region.
  void Restrict(Mask& mask) const;

 private:
  static ClipRegion FromMask(Mask mask);

  IntRect box_;
  std::shared_ptr<const Mask> mask_;  // none: all of box_
};

}  // namespace k460::pclxl_render
