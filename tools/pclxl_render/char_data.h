// The characters of a downloaded font as ReadChar brings them: a bitmap
// (format 0, class 0) or a TrueType glyph (format 1, classes 0 to 2).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tools/pclxl_render/font_header.h"

namespace k460::pclxl_render {

struct BitmapChar {
  // From the reference point to the bitmap's left edge, and up to its top
  // edge, in the font's pixels.
  int left = 0, top = 0;
  unsigned width = 0, height = 0;
  std::string rows;  // ⌈width / 8⌉ bytes a row, the high bit leftmost

  bool Bit(unsigned x, unsigned y) const {
    const auto byte = static_cast<unsigned char>(rows[static_cast<std::size_t>(y) * ((width + 7) / 8) + x / 8]);
    return (byte >> (7 - x % 8)) & 1;
  }
};

struct TrueTypeChar {
  unsigned glyphId = 0;
  std::string glyph;  // the record of "glyf"; empty for a glyph without outline
  // Classes 1 and 2 carry their horizontal metrics, class 2 also the top
  // side bearing of vertical text.
  std::optional<unsigned> advance;
};

using CharData = std::variant<BitmapChar, TrueTypeChar>;

CharData ParseCharData(std::string_view data, FontTechnology technology);

}  // namespace k460::pclxl_render
