// Tiling raster patterns and keeping them for their lifetime.
#include "tools/pclxl_render/raster_patterns.h"

#include <cmath>

namespace k460::pclxl_render {
namespace {

unsigned Wrap(double v, unsigned size) {
  const double m = std::fmod(std::floor(v), static_cast<double>(size));
  return static_cast<unsigned>(m < 0 ? m + size : m);
}

}  // namespace

void PatternRows::Row(int y, int x0, int n, std::uint8_t* out) const {
  const cairo_matrix_t& m = pattern_.deviceToCell;
  const double dy = y + 0.5 - originY_;
  for (int i = 0; i < n; ++i) {
    const double dx = x0 + i + 0.5 - originX_;
    const unsigned u = Wrap(m.xx * dx + m.xy * dy, pattern_.width);
    const unsigned v = Wrap(m.yx * dx + m.yy * dy, pattern_.height);
    out[i] = pattern_.gray[static_cast<std::size_t>(v) * pattern_.width + u];
  }
}

void PatternStore::Define(int id, Lifetime lifetime, std::shared_ptr<const RasterPattern> pattern) {
  patterns_[id] = Entry{lifetime, std::move(pattern)};
}

std::shared_ptr<const RasterPattern> PatternStore::Find(int id) const {
  auto it = patterns_.find(id);
  return it == patterns_.end() ? nullptr : it->second.pattern;
}

void PatternStore::EndPage() {
  std::erase_if(patterns_, [](const auto& entry) { return entry.second.lifetime != Lifetime::Session; });
}

}  // namespace k460::pclxl_render
