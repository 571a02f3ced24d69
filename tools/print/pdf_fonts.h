// The fonts of one PDF document as the document model carries them: one
// EmbeddedFont per MuPDF font, made when a page first uses it and shared by
// every glyph run after, with the outlines of the glyphs used so far.
#pragma once

#include <mupdf/fitz.h>

#include <map>
#include <memory>

#include "tools/print/document.h"

namespace k460::print {

class PdfFonts {
 public:
  explicit PdfFonts(fz_context* ctx) : ctx_(ctx) {}
  ~PdfFonts();
  PdfFonts(const PdfFonts&) = delete;
  PdfFonts& operator=(const PdfFonts&) = delete;

  // The font, with the outline of `glyph` ready.
  std::shared_ptr<const EmbeddedFont> With(fz_font* font, int glyph);

 private:
  fz_context* ctx_;
  // Each font is kept alive while it is a key, so that its address is not reused.
  std::map<fz_font*, std::shared_ptr<EmbeddedFont>> fonts_;
};

}  // namespace k460::print
