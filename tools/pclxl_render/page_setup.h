// The sheet a page is printed on: its size from MediaSize (enumeration or
// name) or CustomMediaSize, and the default CTM that maps the session's
// user units onto the sheet for the page's orientation.
#pragma once

#include <cairo.h>

#include <string>

#include "tools/pclxl_render/operator_args.h"

namespace k460::pclxl_render {

struct PageGeometry {
  int width = 0;   // pixels of the sheet as fed (portrait)
  int height = 0;
  cairo_matrix_t defaultCtm{};
  std::string orientation;
};

// From BeginPage's attributes. Units per inch are the session's user units;
// dots per inch those of the rendered page.
PageGeometry ReadPageGeometry(OperatorArgs& args, double unitsPerInchX, double unitsPerInchY, double dpiX,
                              double dpiY);

}  // namespace k460::pclxl_render
