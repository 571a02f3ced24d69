// Building clip regions from paths.
#include "tools/pclxl_render/clip_region.h"

#include <algorithm>

#include "tools/pclxl_render/coverage.h"

namespace k460::pclxl_render {
namespace {

// The mask over all of `box`: covered where `inner` covers (or, exterior,
// where it does not).
Mask Extend(const Mask& inner, const IntRect& box, bool interior) {
  Mask m;
  m.box = box;
  m.stride = static_cast<std::size_t>(box.Width());
  // Each pixel starts uncovered for interior and covered for exterior, so pixels of `box` that lie
  // outside the fill's own box already have their final value and only the common part is
  // rewritten below.
  m.inside.assign(static_cast<std::size_t>(box.Width()) * box.Height(), interior ? 0 : 255);
  const IntRect common = inner.box.Intersect(box);
  for (int y = common.y0; y < common.y1; ++y) {
    const std::uint8_t* from = inner.Row(y) + (common.x0 - inner.box.x0);
    std::uint8_t* to = m.Row(y) + (common.x0 - box.x0);
    // A pixel is covered when the fill's coverage agrees with the mode: interior keeps the filled
    // pixels and exterior inverts them; the output is always 0 or 255.
    for (int x = 0; x < common.Width(); ++x) to[x] = (from[x] != 0) == interior ? 255 : 0;
  }
  return m;
}

}  // namespace

ClipRegion ClipRegion::WholeArea(const IntRect& page) {
  ClipRegion r;
  r.box_ = page;
  return r;
}

ClipRegion ClipRegion::FromMask(Mask mask) {
  ClipRegion r;
  // The box shrinks to the covered pixels; when none are covered the region keeps an empty box and
  // no mask, and then clips away everything.
  r.box_ = CoveredBox(mask);
  if (r.box_.Empty()) return r;
  Mask tight = CropMask(mask, r.box_);
  // When every pixel of the cropped box is covered the region is a plain rectangle and keeps no
  // mask.
  if (std::all_of(tight.inside.begin(), tight.inside.end(), [](std::uint8_t v) { return v != 0; })) return r;
  r.mask_ = std::make_shared<const Mask>(std::move(tight));
  return r;
}

ClipRegion ClipRegion::FromPath(const DevicePath& path, cairo_fill_rule_t rule, bool interior, const IntRect& page) {
  Mask inner = FillMask(path, rule, page);
  // Interior only needs the fill's own extent. Exterior must span the whole page so that
  // everything beyond the path's extent counts as covered.
  return FromMask(Extend(inner, interior ? inner.box : page, interior));
}

ClipRegion ClipRegion::IntersectPath(const DevicePath& path, cairo_fill_rule_t rule, bool interior) const {
  // An empty region stays empty whatever the path.
  if (box_.Empty()) return *this;
  Mask inner = FillMask(path, rule, box_);
  Mask m = Extend(inner, box_, interior);
  // Clearing what the old region excludes turns the new coverage into the intersection.
  Restrict(m);
  return FromMask(std::move(m));
}

void ClipRegion::Restrict(Mask& mask) const {
  if (mask.box.Empty()) return;
  const IntRect keep = mask.box.Intersect(box_);
  // Without a mask, a mask lying wholly inside the box has nothing to clear.
  if (!mask_ && keep == mask.box) return;
  for (int y = mask.box.y0; y < mask.box.y1; ++y) {
    std::uint8_t* row = mask.Row(y);
    const bool rowInside = y >= keep.y0 && y < keep.y1;
    for (int x = mask.box.x0; x < mask.box.x1; ++x) {
      std::uint8_t& v = row[x - mask.box.x0];
      if (!v) continue;
      if (!rowInside || x < keep.x0 || x >= keep.x1) {
        v = 0;
      } else if (mask_ && !mask_->Row(y)[x - mask_->box.x0]) {
        v = 0;
      }
    }
  }
}

}  // namespace k460::pclxl_render
