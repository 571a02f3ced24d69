// Handing the current path to cairo.
#include "tools/pclxl_render/device_path.h"

namespace k460::pclxl_render {

void DevicePath::AppendTo(cairo_t* cr) const {
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  // The points are already device pixels, so they go in under the identity matrix; the saved
  // matrix comes back afterwards, so a pen matrix set by the caller is kept.
  cairo_identity_matrix(cr);
  for (const PathSegment& s : segments_) {
    const auto& p = s.points;
    switch (s.kind) {
      case PathSegment::Kind::Move: cairo_move_to(cr, p[0], p[1]); break;
      case PathSegment::Kind::Line: cairo_line_to(cr, p[0], p[1]); break;
      case PathSegment::Kind::Curve: cairo_curve_to(cr, p[0], p[1], p[2], p[3], p[4], p[5]); break;
      case PathSegment::Kind::Close: cairo_close_path(cr); break;
    }
  }
  cairo_set_matrix(cr, &saved);
}

}  // namespace k460::pclxl_render
