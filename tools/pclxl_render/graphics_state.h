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
struct SelectedFont;

// How text is set: the font SetFont chose and the character attributes.
struct TextState {
  std::shared_ptr<const SelectedFont> font;
  double angle = 0;                  // degrees, counterclockwise as seen on the page
  double scaleX = 1, scaleY = 1;
  double shearX = 0, shearY = 0;
  double bold = 0;                   // part of the em added to every stroke
  unsigned writingMode = 0;          // 0 horizontal, 1 vertical
  bool verticalSubstitution = false;
};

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
  TextState text;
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
