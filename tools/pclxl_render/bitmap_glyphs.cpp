// Bitmap characters on the page.
#include "tools/pclxl_render/bitmap_glyphs.h"

#include <algorithm>
#include <cmath>

#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {

// The inverse maps device pixels back to bitmap cells. A singular transformation has no inverse
// and is reported through Fail.
Mask BitmapGlyphMask(const BitmapChar& glyph, const cairo_matrix_t& toDevice, const IntRect& limit) {
  cairo_matrix_t toBitmap = toDevice;
  if (cairo_matrix_invert(&toBitmap) != CAIRO_STATUS_SUCCESS) {
    Fail(XlError::IllegalAttributeValue, "the character's transformation is singular");
  }
  const double w = glyph.width, h = glyph.height;
  double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
  // The device box is the bounds of the four transformed bitmap corners, so any rotation or skew
  // is covered.
  for (auto [u, v] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
    cairo_matrix_transform_point(&toDevice, &u, &v);
    lx = std::min(lx, u), ly = std::min(ly, v), hx = std::max(hx, u), hy = std::max(hy, v);
  }
  // Coordinates are clamped to ±1e8 before the int cast, so a huge transformation cannot overflow
  // int.
  auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); };
  Mask mask;
  mask.box = IntRect{clampInt(std::floor(lx)), clampInt(std::floor(ly)), clampInt(std::ceil(hx)),
                     clampInt(std::ceil(hy))}
                 .Intersect(limit);
  if (mask.box.Empty()) return Mask{};
  mask.stride = static_cast<std::size_t>(mask.box.Width());
  mask.inside.assign(mask.stride * mask.box.Height(), 0);
  for (int y = mask.box.y0; y < mask.box.y1; ++y) {
    // Each pixel is sampled at its center. Moving one device pixel to the right adds xx and yx of
    // the inverse to the bitmap coordinates, so only the start of each row is transformed.
    double u = mask.box.x0 + 0.5, v = y + 0.5;
    cairo_matrix_transform_point(&toBitmap, &u, &v);
    std::uint8_t* row = mask.Row(y);
    for (int i = 0; i < mask.box.Width(); ++i, u += toBitmap.xx, v += toBitmap.yx) {
      // Centers that land outside the bitmap leave the mask at 0.
      if (u < 0 || v < 0 || u >= w || v >= h) continue;
      row[i] = glyph.Bit(static_cast<unsigned>(u), static_cast<unsigned>(v));
    }
  }
  return mask;
}

void AppendBitmapOutline(const BitmapChar& glyph, const cairo_matrix_t& toDevice, DevicePath& path) {
  auto corner = [&](double x, double y) {
    cairo_matrix_transform_point(&toDevice, &x, &y);
    return std::pair{x, y};
  };
  // Each horizontal run of set bits becomes one closed quadrilateral. For example, bits 1 to 3 set
  // in row y give corners (1,y), (4,y), (4,y+1) and (1,y+1), each mapped to the device.
  for (unsigned y = 0; y < glyph.height; ++y) {
    for (unsigned x = 0; x < glyph.width;) {
      if (!glyph.Bit(x, y)) {
        ++x;
        continue;
      }
      unsigned end = x;
      while (end < glyph.width && glyph.Bit(end, y)) ++end;
      const auto a = corner(x, y), b = corner(end, y), d = corner(end, y + 1.0), e = corner(x, y + 1.0);
      path.MoveTo(a.first, a.second);
      path.LineTo(b.first, b.second);
      path.LineTo(d.first, d.second);
      path.LineTo(e.first, e.second);
      path.Close();
      x = end;
    }
  }
}

}  // namespace k460::pclxl_render
