// The graphics state of a PCL XL page: what PushGS saves and PopGS brings
// back.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/pclxl_render/clip_region.h"
#include "tools/pclxl_render/compositor.h"
#include "tools/pclxl_render/coverage.h"
#include "tools/pclxl_render/device_path.h"

namespace k460::pclxl_render {

struct RasterPattern;

struct ColorSpace {
  bool rgb = false;
  bool hasPalette = false;
  std::vector<std::uint8_t> paletteGray;  // one gray per palette entry
};

// What a brush or a pen paints with.
struct PaintSource {
  enum class Kind { Null, Gray, Pattern } kind = Kind::Gray;
  std::uint8_t gray = 0;
  std::shared_ptr<const RasterPattern> pattern;
  double originX = 0, originY = 0;  // device pixels: where the pattern's tiles start
};

struct GraphicsState {
  cairo_matrix_t ctm{};  // user units to device pixels
  ColorSpace colorSpace;
  PaintSource brush;
  PaintSource pen;
  RasterOp rasterOp;
  StrokeStyle stroke;
  cairo_fill_rule_t fillRule = CAIRO_FILL_RULE_WINDING;
  cairo_fill_rule_t clipRule = CAIRO_FILL_RULE_WINDING;
  ClipRegion clip;
  DevicePath path;
  // The cursor in device pixels, and whether the next line starts a new
  // subpath there.
  double cursorX = 0, cursorY = 0;
  bool subpathOpen = false;
  double subpathStartX = 0, subpathStartY = 0;
};

// Gray of an RGB colour by its luminance.
inline std::uint8_t Luminance(double r, double g, double b) {
  return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b) / 1000 + 0.5);
}

}  // namespace k460::pclxl_render
