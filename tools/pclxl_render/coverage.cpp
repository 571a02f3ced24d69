// Rasterising fills and strokes into masks with cairo.
#include "tools/pclxl_render/coverage.h"

#include <cmath>
#include <functional>
#include <memory>

#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

// Owns one cairo surface and its context and destroys both. It cannot be copied, so they are
// destroyed once.
struct CairoContext {
  cairo_surface_t* surface;
  cairo_t* cr;
  CairoContext(cairo_format_t format, int w, int h)
      : CairoContext(cairo_image_surface_create(format, w, h), w, h) {}
  // An A8 surface on `data`.
  CairoContext(unsigned char* data, int w, int h, int stride)
      : CairoContext(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_A8, w, h, stride), w, h) {}
  CairoContext(cairo_surface_t* s, int w, int h) : surface(s), cr(cairo_create(s)) {
    // The context carries an error status when it or its surface could not be created, so this one
    // check covers both.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      Fail(XlError::InsufficientMemory, "cannot set up cairo for " + std::to_string(w) + "x" + std::to_string(h) + " pixels");
    }
    // Without antialiasing, cairo covers a pixel fully or not at all, so mask bytes are 0 or 255.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  }
  ~CairoContext() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  CairoContext(const CairoContext&) = delete;
  CairoContext& operator=(const CairoContext&) = delete;
};

IntRect OuterPixels(double x1, double y1, double x2, double y2) {
  // Clamping keeps the conversion to int defined for huge extents.
  auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); };
  // Extents are widened outward to whole pixels: 2.3 to 5.7 becomes pixels 2 to 6.
  return {clampInt(std::floor(x1)), clampInt(std::floor(y1)), clampInt(std::ceil(x2)), clampInt(std::ceil(y2))};
}

// Sets up `cr` for the operation, asks it for the extent, then draws into a
// mask over the extent within `limit`.
Mask Rasterise(const IntRect& limit, const std::function<void(cairo_t*)>& prepare,
               const std::function<IntRect(cairo_t*)>& extent, const std::function<void(cairo_t*)>& paint) {
  IntRect box;
  {
    // A 1x1 surface is enough to ask for extents before any mask is allocated; `prepare` then runs
    // again on the real target.
    CairoContext scratch(CAIRO_FORMAT_A8, 1, 1);
    prepare(scratch.cr);
    box = extent(scratch.cr).Intersect(limit);
  }
  Mask mask;
  if (box.Empty()) return mask;
  mask.box = box;
  // cairo draws straight into the mask's bytes.
  mask.stride = static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_A8, box.Width()));
  mask.inside.assign(mask.stride * box.Height(), 0);
  CairoContext target(mask.inside.data(), box.Width(), box.Height(), static_cast<int>(mask.stride));
  // The offset makes device pixel (box.x0, box.y0) the mask's first byte.
  cairo_surface_set_device_offset(target.surface, -box.x0, -box.y0);
  prepare(target.cr);
  paint(target.cr);
  // The bytes are read as the mask only after cairo has flushed its drawing into them.
  cairo_surface_flush(target.surface);
  if (cairo_status(target.cr) != CAIRO_STATUS_SUCCESS) {
    Fail(XlError::InternalOverflow, std::string("cairo: ") + cairo_status_to_string(cairo_status(target.cr)));
  }
  return mask;
}

// The square root of the determinant's magnitude is the CTM's mean scale: a CTM of 2 and 2 on the
// diagonal gives 2, and a singular one gives 0.
double DeviceScale(const cairo_matrix_t& m) { return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx)); }

}  // namespace

Mask FillMask(const DevicePath& path, cairo_fill_rule_t rule, const IntRect& limit) {
  if (path.Empty()) return Mask{};
  return Rasterise(
      limit,
      [&](cairo_t* cr) {
        path.AppendTo(cr);
        cairo_set_fill_rule(cr, rule);
      },
      [](cairo_t* cr) {
        double x1, y1, x2, y2;
        cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
        return OuterPixels(x1, y1, x2, y2);
      },
      [](cairo_t* cr) { cairo_fill(cr); });
}

Mask StrokeMask(const DevicePath& path, const StrokeStyle& style, const cairo_matrix_t& ctm, const IntRect& limit) {
  if (path.Empty()) return Mask{};
  const double scale = DeviceScale(ctm);
  if (scale == 0) Fail(XlError::IllegalAttributeValue, "the CTM is singular; nothing can be stroked");
  // Below one pixel the pen becomes the thinnest line: one device pixel,
  // with the dashes measured in device pixels.
  const bool thinnest = style.width * scale < 1;
  cairo_matrix_t penMatrix = ctm;
  // With an identity pen matrix, the width and dashes are taken in device pixels.
  if (thinnest) cairo_matrix_init_identity(&penMatrix);
  const double width = thinnest ? 1.0 : style.width;
  std::vector<double> dashes = style.dashes;
  double dashOffset = style.dashOffset;
  if (thinnest) {
    for (double& d : dashes) d *= scale;
    dashOffset *= scale;
  }
  return Rasterise(
      limit,
      [&](cairo_t* cr) {
        path.AppendTo(cr);
        // The matrix is set after the path is appended, because only the pen uses it; AppendTo
        // restores whatever matrix it found.
        cairo_set_matrix(cr, &penMatrix);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, style.cap);
        cairo_set_line_join(cr, style.join);
        cairo_set_miter_limit(cr, style.miterLimit);
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), dashOffset);
      },
      [](cairo_t* cr) {
        double x1, y1, x2, y2;
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
        // Stroke extents come in the pen's user space; all four corners go to device space because
        // a rotated pen matrix can turn the box.
        double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
        double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
        for (int i = 0; i < 4; ++i) {
          cairo_user_to_device(cr, &xs[i], &ys[i]);
          lx = std::min(lx, xs[i]), ly = std::min(ly, ys[i]), hx = std::max(hx, xs[i]), hy = std::max(hy, ys[i]);
        }
        return OuterPixels(lx, ly, hx, hy);
      },
      [](cairo_t* cr) { cairo_stroke(cr); });
}

}  // namespace k460::pclxl_render
