// Plays a PDF page as drawing operations: a MuPDF device whose calls
// (paths, clips, text, images) become the document model's operations in
// page units. What a device context cannot express (shadings, transparency
// groups, soft masks, tiling patterns, alpha below 1, Type 3 glyphs, images
// turned or with soft masks) is left as a region: a placeholder ImageOp
// that the reader fills with that part of the page rasterised
// (pdf_region.h), in place, so that later objects still draw over it.
#pragma once

#include <mupdf/fitz.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/print/document.h"
#include "tools/print/pdf_fonts.h"

namespace k460::print {

struct PdfRegionRequest {
  std::size_t operation = 0;  // the placeholder's index
  int object = 0;             // the last object (pdf_call_order.h) the region shows
  Rect area;                  // page units
};

struct PdfPlayLimits {
  int maxObjects = 200000;  // more: the page is rasterised whole
  int maxRegions = 48;      // more: likewise
  int progressEvery = 50000;  // objects between two calls of the progress callback
};

struct PdfPagePlay {
  std::vector<Operation> operations;
  std::vector<PdfRegionRequest> regions;
  bool overflow = false;               // past a limit: rasterise the whole page instead
  std::string error;                   // what stops the page (an image too large to print)
  std::vector<std::string> warnings;   // what was left out, without the page's name
};

// Runs `page` through `ctm` (the page in page units, its top-left corner at 0, 0).
// `progress`, when set, is told the number of objects read so far on a long page.
PdfPagePlay PlayPdfPage(fz_context* ctx, fz_page* page, fz_matrix ctm, const Rect& pageArea, PdfFonts& fonts,
                        bool color, const std::function<void(int objects)>& progress = {},
                        const PdfPlayLimits& limits = {});

// Whether the text has glyphs of a font without outlines (Type 3), drawn
// only by rasterising: the player and the region renderer agree on it.
bool PdfTextNeedsRaster(const fz_text* text);

}  // namespace k460::print
