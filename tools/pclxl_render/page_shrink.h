// A page seen from afar: every square of N x N pixels averaged into one,
// so that detail finer than the smaller page (hatch lines one device pixel
// wide, halftone dots) shows as the gray it prints as instead of vanishing
// between sample points.
#pragma once

#include "tools/pclxl_render/pclxl_render.h"

namespace k460::pclxl_render {

// The page with each `factor` x `factor` square averaged (the last row and
// column of squares may be partial); `factor` 1 keeps it as it is.
Page Shrunk(const Page& page, int factor);

}  // namespace k460::pclxl_render
