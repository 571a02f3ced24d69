// What the document readers need to know about the job.
#pragma once

#include <functional>
#include <string>

#include "tools/print/media.h"

namespace k460::print {

struct ReadOptions {
  // The job's page: images are placed on its printable area. Page scripts
  // and PDF pages come in their own page's coordinates and ignore it.
  PageGeometry geometry = GeometryFor(*FindMediaByName("A4"), false);
  // Resolution at which the parts of a PDF page that are flattened (see
  // pdf_reader.h) are rasterised, in dots per inch of the page's own size.
  double rasterDpi = 300;
  // PDF images and flattened parts are kept in colour (RGB) rather than in gray.
  bool color = false;
  // Told how a long PDF page is getting on ("FILE: page N: 100000 objects
  // read"), so that a person sees a dense page is not stuck; may be empty.
  std::function<void(const std::string& message)> progress;
};

// Bounds on what a reader allocates for one image, so that a damaged or
// hostile file is an error rather than an exhausted machine. An image is
// held three times on its way to the driver (decoded, in the engine's
// order, and kept by the device context), so its decoded size bounds what
// a page costs: 128 MiB takes a whole page at 600 dpi in colour up to A4,
// in gray up to A3.
inline constexpr int kMaxImageSide = 40000;
inline constexpr std::size_t kMaxImageBytes = std::size_t{128} << 20;

}  // namespace k460::print
