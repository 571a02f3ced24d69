// A region of a PDF page rasterised as a printing application flattens
// what a printer cannot be told: MuPDF's draw device runs the page's
// content up to and including one object (pdf_call_order.h numbers them),
// clipped to the region, over white paper. Drawn in place of that object,
// the picture shows the object composited on what lies under it.
#pragma once

#include <mupdf/fitz.h>

#include <memory>

#include "tools/print/document.h"

namespace k460::print {

struct PdfRegion {
  std::shared_ptr<const Raster> raster;
  Rect dest;  // the region snapped to the raster's pixels, page units
};

// `lastObject` 0 or below: the whole page's content. `dpi` is lowered so
// that the raster stays within kMaxImageBytes. A page damaged on the way is
// drawn as far as it can be read.
PdfRegion RasterisePdfRegion(fz_context* ctx, fz_page* page, fz_matrix ctm, const Rect& area, int lastObject,
                             double dpi, bool color);

}  // namespace k460::print
