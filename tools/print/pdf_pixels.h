// What the PDF player takes from MuPDF in the document model's terms:
// colours, outlines and pixels. The calls that may fail inside MuPDF
// (decoding an image) catch its error and answer null or false, so that
// no MuPDF error jumps over the player's own frames.
#pragma once

#include <mupdf/fitz.h>

#include <string>

#include "tools/print/document.h"

namespace k460::print {

// The colour in device RGB, kept gray when its channels agree.
Color PdfColor(fz_context* ctx, fz_colorspace* space, const float* values, fz_color_params params);

// The path through `ctm` (MuPDF's device space is the page in page units).
Path PdfPath(fz_context* ctx, const fz_path* path, fz_matrix ctm);

// The glyph's outline in em units, y upward; none for a glyph without one.
std::optional<Path> PdfGlyphOutline(fz_context* ctx, fz_font* font, int glyph);

// The image's pixels decoded for drawing through `ctm` (MuPDF picks a
// subsampling that still covers the device pixels), as gray or RGB; null
// with `why` set when it cannot be decoded. `alpha` tells whether the image
// has transparent pixels (a soft mask), which the player cannot draw.
std::shared_ptr<const Raster> PdfImagePixels(fz_context* ctx, fz_image* image, fz_matrix ctm, bool color,
                                             bool* alpha, std::string* why);
// A stencil mask's pixels as one bit a pixel, 1 where it paints.
std::shared_ptr<const Raster> PdfMaskPixels(fz_context* ctx, fz_image* image, fz_matrix ctm, std::string* why);
// Whether the image is too large to decode for printing (`why` says so).
bool PdfImageTooLarge(fz_image* image, std::string* why);
// A pixmap without alpha in gray or RGB, as a raster.
Raster RasterOfPixmap(fz_context* ctx, const fz_pixmap* pixmap);

// Rect and fz_rect.
inline Rect RectOf(fz_rect r) { return {r.x0, r.y0, r.x1, r.y1}; }
inline fz_rect FzRect(const Rect& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

}  // namespace k460::print
