// Raster patterns: the cells BeginRastPattern defines, kept by identifier
// for their lifetime, and tiled over the page when a brush or pen selects
// them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tools/pclxl_render/compositor.h"

namespace k460::pclxl_render {

struct RasterPattern {
  unsigned width = 0, height = 0;    // source pixels of the cell
  std::vector<std::uint8_t> gray;    // width × height
  cairo_matrix_t deviceToCell{};     // device offsets to cell pixels (no translation)
};

// The pattern's tiles from the device point (originX, originY).
class PatternRows : public RowSource {
 public:
  PatternRows(const RasterPattern& pattern, double originX, double originY)
      : pattern_(pattern), originX_(originX), originY_(originY) {}
  void Row(int y, int x0, int n, std::uint8_t* out) const override;

 private:
  const RasterPattern& pattern_;
  double originX_, originY_;
};

// Defined patterns by identifier. Temporary and page patterns end with the
// page, session patterns with the session.
class PatternStore {
 public:
  enum class Lifetime { Temporary = 0, Page = 1, Session = 2 };

  void Define(int id, Lifetime lifetime, std::shared_ptr<const RasterPattern> pattern);
  std::shared_ptr<const RasterPattern> Find(int id) const;
  void EndPage();
  void EndSession() { patterns_.clear(); }

 private:
  struct Entry {
    Lifetime lifetime;
    std::shared_ptr<const RasterPattern> pattern;
  };
  std::map<int, Entry> patterns_;
};

}  // namespace k460::pclxl_render
