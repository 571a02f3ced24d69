// Drawing a downloaded bitmap character: its set bits as covered pixels,
// or as rectangles added to a path.
#pragma once

#include <cairo.h>

#include "tools/pclxl_render/char_data.h"
#include "tools/pclxl_render/device_path.h"
#include "tools/pclxl_render/raster_mask.h"

namespace k460::pclxl_render {

// `toDevice` maps the bitmap's pixels (x right, y down, from its top left
// corner) to device pixels. A device pixel is covered when its centre falls
// in a set bit.
Mask BitmapGlyphMask(const BitmapChar& glyph, const cairo_matrix_t& toDevice, const IntRect& limit);

void AppendBitmapOutline(const BitmapChar& glyph, const cairo_matrix_t& toDevice, DevicePath& path);

}  // namespace k460::pclxl_render
