// PDF documents through MuPDF: each page is played as drawing operations
// (pdf_player.h) in its own coordinates, as an application hands a page to
// a printer driver: paths, clips, text in the document's own fonts, images.
// What the operations cannot express is rasterised, region by region, at
// ReadOptions::rasterDpi (gray, or RGB with ReadOptions::color), and so is
// the whole page when it holds more objects or regions than a page is
// given (it says so in the page's warnings). Pages are played one at a time
// as the source hands them out.
//
// A file that is no PDF, is damaged beyond repair or needs a password is a
// DocumentError naming the file; a page that cannot be read, or holds an
// image too large to print, one naming the file and the page. What MuPDF
// reports while it repairs a file or runs a page is kept as the page's
// warnings.
//
// A raster resolution outside 10..2400 dpi is an OptionError.
#pragma once

#include <memory>
#include <string>

#include "tools/print/page_sink.h"
#include "tools/print/read_options.h"

namespace k460::print {

std::unique_ptr<PageSource> OpenPdfDocument(const std::string& path, const ReadOptions& options);

}  // namespace k460::print
