// Putting a paint on the page: the brush or pen as the pattern of the
// raster operation, within the clip region.
#pragma once

#include <memory>

#include "tools/pclxl_render/render_context.h"

namespace k460::pclxl_render {

// The rows of a brush or pen; fails for a null one when the ROP needs it.
std::unique_ptr<RowSource> PatternRowsOf(const PaintSource& paint, std::uint8_t rop3, const char* what);

// Clips `mask` and combines it with the page.
void PaintMask(RenderContext& c, Mask mask, const RowSource& source, const RowSource& pattern);

// PaintPath: fills the current path with the brush and strokes it with the
// pen (each unless null).
void PaintCurrentPath(RenderContext& c);

}  // namespace k460::pclxl_render
