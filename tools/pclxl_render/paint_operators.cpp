// PaintPath, and the shapes that make a new path and paint it at once
// (Rectangle, Ellipse, Chord, Pie, RoundRectangle); their path stays the
// current path.
#include "tools/pclxl_render/painting.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

void PaintPath(RenderContext& c, OperatorArgs&) {
  c.RequirePage();
  PaintCurrentPath(c);
}

// The painting shape's code is one below that of the operator that only
// adds the shape to the path.
template <std::uint8_t kPathCode>
void PaintShape(RenderContext& c, OperatorArgs& args) {
  c.RequirePage();
  c.gs.path.Clear();
  c.gs.subpathOpen = false;
  PathBuilderFor(kPathCode)(c, args);
  PaintCurrentPath(c);
}

}  // namespace

void AddPaintOperators(OperatorTable& t) {
  t[0x86] = PaintPath;
  t[0x96] = PaintShape<0x97>;  // Chord
  t[0x98] = PaintShape<0x99>;  // Ellipse
  t[0x9E] = PaintShape<0x9F>;  // Pie
  t[0xA0] = PaintShape<0xA1>;  // Rectangle
  t[0xA2] = PaintShape<0xA3>;  // RoundRectangle
}

}  // namespace k460::pclxl_render
