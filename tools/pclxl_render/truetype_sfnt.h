// A downloaded TrueType font as a font file: the tables of its "GT"
// segment with "glyf" and "loca" made from the downloaded glyphs, so that
// FreeType can read it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace k460::pclxl_render {

// `glyphs` by glyph index; indices without a record are empty glyphs.
std::string BuildSfnt(std::string_view globalTrueType, const std::map<unsigned, std::string_view>& glyphs);

}  // namespace k460::pclxl_render
