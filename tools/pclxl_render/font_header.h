// The header of a downloaded font (FontFormat 0): its fixed part (format,
// orientation, symbol set, scaling technology, variety, number of
// characters) and the segments that follow it, each a two-letter
// identifier and a 32-bit size, closed by the null segment 0xFFFF.
#pragma once

#include <string>
#include <string_view>

namespace k460::pclxl_render {

enum class FontTechnology { TrueType = 1, Bitmap = 254 };

struct FontHeader {
  unsigned orientation = 0;
  unsigned symbolSet = 0;
  FontTechnology technology = FontTechnology::TrueType;
  unsigned charCount = 0;
  // Bitmap fonts: the resolution their characters are drawn at ("BR").
  unsigned resolutionX = 0, resolutionY = 0;
  // TrueType fonts: the table directory and the tables of "GT".
  std::string globalTrueType;
};

// Fails with the device's error for a header it cannot take.
FontHeader ParseFontHeader(std::string_view bytes);

}  // namespace k460::pclxl_render
