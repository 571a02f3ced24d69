// The pixels a fill or a stroke of a path covers, rasterised by cairo
// without antialiasing: a pixel is covered when its centre is inside, as on
// a printer's one-level raster.
#pragma once

#include <cairo.h>

#include <vector>

#include "tools/pclxl_render/device_path.h"
#include "tools/pclxl_render/raster_mask.h"

namespace k460::pclxl_render {

struct StrokeStyle {
  double width = 1;  // user units
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  double miterLimit = 10;
  std::vector<double> dashes;  // user units; empty: solid
  double dashOffset = 0;
};

// Masks limited to `limit` (and to the shape's own extent).
Mask FillMask(const DevicePath& path, cairo_fill_rule_t rule, const IntRect& limit);
// The pen is shaped by `ctm` (user units to device pixels); a pen thinner
// than a pixel draws the thinnest line, one pixel wide.
Mask StrokeMask(const DevicePath& path, const StrokeStyle& style, const cairo_matrix_t& ctm, const IntRect& limit);

}  // namespace k460::pclxl_render
