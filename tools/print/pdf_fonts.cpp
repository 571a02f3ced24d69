/*
 * Caches, for each MuPDF font, its name, its embedded bytes and its glyph outlines. With keeps a
 * reference to each new font, which the destructor drops, and extracts an outline only the first
 * time it is asked for.
 */
#include "tools/print/pdf_fonts.h"

#include "tools/print/pdf_pixels.h"

namespace k460::print {

PdfFonts::~PdfFonts() {
  for (auto& [font, embedded] : fonts_) fz_drop_font(ctx_, font);
}

std::shared_ptr<const EmbeddedFont> PdfFonts::With(fz_font* font, int glyph) {
  auto found = fonts_.find(font);
  if (found == fonts_.end()) {
    auto embedded = std::make_shared<EmbeddedFont>();
    embedded->name = fz_font_name(ctx_, font);
    if (font->buffer && font->buffer->len > 0)
      embedded->data.assign(font->buffer->data, font->buffer->data + font->buffer->len);
    found = fonts_.emplace(fz_keep_font(ctx_, font), std::move(embedded)).first;
  }
  EmbeddedFont& embedded = *found->second;
  // Glyph ids outside 0..0xFFFF still get the font entry but no outline; the vector grows to
  // glyph+1, and a failed extraction stores an empty Path.
  if (glyph >= 0 && glyph <= 0xFFFF) {
    if (embedded.outlines.size() <= static_cast<std::size_t>(glyph)) embedded.outlines.resize(glyph + 1);
    auto& outline = embedded.outlines[glyph];
    if (!outline) outline = PdfGlyphOutline(ctx_, font, glyph).value_or(Path{});
  }
  return found->second;
}

}  // namespace k460::print
