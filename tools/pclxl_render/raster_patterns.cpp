// Tiling raster patterns and keeping them for their lifetime.
#include "tools/pclxl_render/raster_patterns.h"

#include <cmath>

namespace k460::pclxl_render {
namespace {

unsigned Wrap(double v, unsigned size) {
  // C++ % keeps the dividend's sign, so negatives are shifted up: v = -0.5 with size 4 floors to
  // -1, gives -1 and wraps to 3.
  const long long i = static_cast<long long>(std::floor(v)) % static_cast<long long>(size);
  return static_cast<unsigned>(i < 0 ? i + size : i);
}

}  // namespace

void PatternRows::Row(int y, int x0, int n, std::uint8_t* out) const {
  const cairo_matrix_t& m = pattern_.deviceToCell;
  // Samples each pixel's centre, measured from the pattern origin; deviceToCell carries no
  // translation.
  const double dx = x0 + 0.5 - originX_, dy = y + 0.5 - originY_;
  double u = m.xx * dx + m.xy * dy, v = m.yx * dx + m.yy * dy;
  // One device pixel to the right adds xx to u and yx to v, so with yx zero v is fixed for the
  // row.
  if (m.yx == 0) {
    // Upright tiles: one cell row for the whole row.
    const std::uint8_t* cellRow =
        pattern_.gray.data() + static_cast<std::size_t>(Wrap(v, pattern_.height)) * pattern_.width;
    for (int i = 0; i < n; ++i, u += m.xx) out[i] = cellRow[Wrap(u, pattern_.width)];
    return;
  }
  for (int i = 0; i < n; ++i, u += m.xx, v += m.yx) {
    out[i] =
        pattern_.gray[static_cast<std::size_t>(Wrap(v, pattern_.height)) * pattern_.width + Wrap(u, pattern_.width)];
  }
}

void PatternStore::Define(int id, Lifetime lifetime, std::shared_ptr<const RasterPattern> pattern) {
  // A redefined id replaces the earlier pattern; holders of its shared_ptr keep the old cell.
  patterns_[id] = Entry{lifetime, std::move(pattern)};
}

std::shared_ptr<const RasterPattern> PatternStore::Find(int id) const {
  auto it = patterns_.find(id);
  return it == patterns_.end() ? nullptr : it->second.pattern;
}

void PatternStore::EndPage() {
  // Keeps only Session patterns.
  std::erase_if(patterns_, [](const auto& entry) { return entry.second.lifetime != Lifetime::Session; });
}

}  // namespace k460::pclxl_render
