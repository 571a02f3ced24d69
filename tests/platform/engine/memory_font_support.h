// What the tests of fonts from memory share: font files of the system's
// packages read into memory, a memory font for the length of a test, and
// the same data read with FreeType by the test itself.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/device_context.h"

namespace k460::testing {

// A file of the system's font packages, read whole.
inline std::vector<BYTE> FontBytes(const std::string& fileName) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it("/usr/share/fonts", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename() != fileName) continue;
    std::ifstream in(it->path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return {};
}

// A font added from memory for the length of a test.
class MemoryFont {
 public:
  explicit MemoryFont(const std::vector<BYTE>& bytes) {
    handle_ = engine::AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &faces_);
  }
  ~MemoryFont() {
    if (handle_) engine::RemoveFontMemResourceEx(handle_);
  }
  HANDLE handle() const { return handle_; }
  DWORD faces() const { return faces_; }
  HANDLE Release() { return std::exchange(handle_, nullptr); }

 private:
  HANDLE handle_ = nullptr;
  DWORD faces_ = 0;
};

// The font data read independently, at an em of `em` pixels.
class FreeTypeFace {
 public:
  FreeTypeFace(const std::vector<BYTE>& bytes, double em) {
    FT_Init_FreeType(&library_);
    FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face_);
    if (face_) FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(em * 64), 72, 72);
  }
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FT_Face operator->() const { return face_; }
  FT_Face get() const { return face_; }
  FT_UInt Index(char32_t c) const { return FT_Get_Char_Index(face_, c); }
  // The hinted advance of a glyph, in pixels.
  double Advance(FT_UInt index) const {
    FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
    return face_->glyph->advance.x / 64.0;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

inline engine::Font ByHandle(HANDLE memory, FLOATL points) {
  engine::Font f;
  f.face = u"not the font's name";
  f.points = points;
  f.memory = memory;
  return f;
}

}  // namespace k460::testing
