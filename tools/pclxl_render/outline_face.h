// A scalable face read by FreeType: a resident font's file or a downloaded
// TrueType font rebuilt in memory. Glyphs are taken unhinted in font units
// and placed on the page by a matrix, as the text's transformation asks.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "tools/pclxl_render/device_path.h"

namespace k460::pclxl_render {

class OutlineFace {
 public:
  // Fail with IllegalFontData when FreeType cannot read the font.
  static std::unique_ptr<OutlineFace> FromMemory(std::string fontFile);
  static std::unique_ptr<OutlineFace> FromFile(const std::string& path);
  ~OutlineFace();
  OutlineFace(const OutlineFace&) = delete;
  OutlineFace& operator=(const OutlineFace&) = delete;

  struct Face;  // FreeType's face and what it reads from

  double UnitsPerEm() const;
  // The glyph of a Unicode character, or of a code of the face's own
  // built-in encoding (symbol faces); none when the face lacks it.
  std::optional<unsigned> GlyphOfUnicode(char32_t c) const;
  std::optional<unsigned> GlyphOfBuiltInCode(unsigned code) const;
  // Horizontal advance in font units.
  double Advance(unsigned glyph) const;
  // Adds the glyph's outline to `path`; `toDevice` maps font units (y up)
  // to device pixels. `embolden` widens every stroke by that many font units.
  void AppendOutline(unsigned glyph, const cairo_matrix_t& toDevice, double embolden, DevicePath& path) const;

 private:
  explicit OutlineFace(std::unique_ptr<Face> face);
  void Load(unsigned glyph) const;
  std::unique_ptr<Face> face_;
};

}  // namespace k460::pclxl_render
