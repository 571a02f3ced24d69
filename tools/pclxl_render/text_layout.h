// Placing the characters of Text and TextPath: each code's glyph in the
// selected font, where it goes on the page and how it is transformed (size,
// scale, shear, angle, the CTM), and where the cursor ends.
#pragma once

#include <cairo.h>

#include <vector>

#include "tools/pclxl_render/char_data.h"
#include "tools/pclxl_render/graphics_state.h"
#include "tools/pclxl_render/outline_face.h"

namespace k460::pclxl_render {

struct PlacedGlyph {
  // An outline (font units, y up) or a bitmap (pixels, y down from its
  // top left corner), placed on the page by `toDevice`; neither for a
  // character that prints nothing.
  const OutlineFace* face = nullptr;
  unsigned glyph = 0;
  double embolden = 0;  // font units
  const BitmapChar* bitmap = nullptr;
  cairo_matrix_t toDevice{};
};

struct TextLine {
  std::vector<PlacedGlyph> glyphs;
  double endX = 0, endY = 0;  // the cursor after the text, device pixels
};

struct TextRun {
  std::vector<unsigned> codes;
  // Per character: the move to the next one in user units, or empty for
  // the font's own advances.
  std::vector<double> dx, dy;
};

// Session units per inch are what bitmap fonts' resolutions are measured
// against.
TextLine LayOutText(const GraphicsState& gs, const TextRun& run, double unitsPerInchX, double unitsPerInchY);

}  // namespace k460::pclxl_render
