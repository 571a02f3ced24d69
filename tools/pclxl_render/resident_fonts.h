// The printer's 78 resident fonts and its four Japanese faces by their PCL
// XL names, each drawn with the face this machine has that is
// metric-compatible with it, or the nearest.
#pragma once

#include <string>
#include <string_view>

namespace k460::pclxl_render {

struct ResidentFont {
  const char* name;  // the 16-character PCL XL name
  const char* file;  // the stand-in face's file, empty when there is none
  bool symbolic;     // Symbol and the dingbats: codes of the face's own encoding
};

// The resident font of that name, or none.
const ResidentFont* FindResidentFont(std::string_view name);

// The path of the stand-in face's file; fails with FontUndefined when the
// font has no stand-in or its file is not installed.
std::string ResidentFontFile(const ResidentFont& font);

}  // namespace k460::pclxl_render
