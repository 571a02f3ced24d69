// Filling and stroking the current path.
#include "tools/pclxl_render/painting.h"

#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {

// Gray paint gives solid rows of its gray and a pattern gives rows of the pattern anchored at the
// paint's origin. A null paint leaves the switch and fails when the ROP reads the pattern.
// Otherwise it yields solid white rows, which that ROP does not read.
std::unique_ptr<RowSource> PatternRowsOf(const PaintSource& paint, std::uint8_t rop3, const char* what) {
  switch (paint.kind) {
    case PaintSource::Kind::Gray: return std::make_unique<SolidRows>(paint.gray);
    case PaintSource::Kind::Pattern:
      return std::make_unique<PatternRows>(*paint.pattern, paint.originX, paint.originY);
    case PaintSource::Kind::Null: break;
  }
  if (RopUsesPattern(rop3)) Fail(XlError::IllegalAttributeValue, "ROP3 " + std::to_string(rop3) + " uses the " + what + ", which is null");
  return std::make_unique<SolidRows>(255);
}

void PaintMask(RenderContext& c, Mask mask, const RowSource& source, const RowSource& pattern) {
  // The mask is taken by value, so the clip step works on this call's own copy before it is
  // combined with the page through the current raster operation.
  c.gs.clip.Restrict(mask);
  Composite(c.canvas, mask, source, pattern, c.gs.rasterOp);
}

void PaintCurrentPath(RenderContext& c) {
  // A path has no source image: its shape is the source, black.
  const SolidRows black(0);
  // Both masks are built only within the clip's box.
  const IntRect limit = c.gs.clip.Box();
  // The fill is composited before the stroke, so the stroke paints over the fill where they
  // overlap. The temporary from PatternRowsOf lives to the end of the full expression, so the
  // dereferenced rows stay valid for the whole PaintMask call.
  if (c.gs.brush.kind != PaintSource::Kind::Null) {
    PaintMask(c, FillMask(c.gs.path, c.gs.fillRule, limit), black,
              *PatternRowsOf(c.gs.brush, c.gs.rasterOp.rop3, "brush"));
  }
  if (c.gs.pen.kind != PaintSource::Kind::Null) {
    PaintMask(c, StrokeMask(c.gs.path, c.gs.stroke, c.gs.ctm, limit), black,
              *PatternRowsOf(c.gs.pen, c.gs.rasterOp.rop3, "pen"));
  }
}

}  // namespace k460::pclxl_render
