// Reading downloaded characters. A bitmap is 10 bytes (format, class, left
// offset, top offset, width, height) and the rows; a TrueType character is
// format 1, its class, a 16-bit size of the rest counted from the size
// itself, the metrics of its class (class 1: left side bearing and advance;
// class 2: those and the top side bearing), the glyph index and the
// glyph's record.
#include "tools/pclxl_render/char_data.h"

#include "tools/pclxl_render/big_endian.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

constexpr unsigned kLargestBitmapSide = 16384;

BitmapChar ReadBitmap(std::string_view d) {
  if (d[1] != 0) Fail(XlError::UnsupportedCharacterClass, "bitmap character class " + std::to_string(d[1] & 0xFF));
  if (d.size() < 10) Fail(XlError::IllegalCharacterData, "a bitmap character of " + std::to_string(d.size()) + " bytes");
  BitmapChar c;
  c.left = ReadS16(d, 2);
  c.top = ReadS16(d, 4);
  c.width = ReadU16(d, 6);
  c.height = ReadU16(d, 8);
  if (c.width < 1 || c.height < 1 || c.width > kLargestBitmapSide || c.height > kLargestBitmapSide) {
    Fail(XlError::IllegalCharacterData,
         "a bitmap of " + std::to_string(c.width) + "x" + std::to_string(c.height) + " pixels");
  }
  const std::size_t rowBytes = (c.width + 7) / 8, size = rowBytes * c.height;
  if (d.size() - 10 != size) {
    Fail(XlError::IllegalCharacterData, std::to_string(c.width) + "x" + std::to_string(c.height) +
                                            " pixels need " + std::to_string(size) + " bytes of rows, not " +
                                            std::to_string(d.size() - 10));
  }
  c.rows.assign(d.substr(10));
  return c;
}

TrueTypeChar ReadTrueType(std::string_view d) {
  const unsigned charClass = static_cast<std::uint8_t>(d[1]);
  if (charClass > 2) Fail(XlError::UnsupportedCharacterClass, "TrueType character class " + std::to_string(charClass));
  const std::size_t metrics = charClass == 0 ? 0 : charClass == 1 ? 4 : 6;
  if (d.size() < 6 + metrics) {
    Fail(XlError::IllegalCharacterData, "a TrueType character of class " + std::to_string(charClass) + " and " +
                                            std::to_string(d.size()) + " bytes");
  }
  if (ReadU16(d, 2) != d.size() - 2) {
    Fail(XlError::IllegalCharacterData, "the character's size field says " + std::to_string(ReadU16(d, 2)) +
                                            " bytes, " + std::to_string(d.size() - 2) + " follow");
  }
  TrueTypeChar c;
  if (charClass > 0) c.advance = ReadU16(d, 6);
  c.glyphId = ReadU16(d, 4 + metrics);
  c.glyph.assign(d.substr(6 + metrics));
  return c;
}

}  // namespace

CharData ParseCharData(std::string_view d, FontTechnology technology) {
  if (d.size() < 2) Fail(XlError::IllegalCharacterData, "a character of " + std::to_string(d.size()) + " bytes");
  const unsigned format = static_cast<std::uint8_t>(d[0]);
  if (format == 0) {
    if (technology != FontTechnology::Bitmap) Fail(XlError::FSTMismatch, "a bitmap character in a TrueType font");
    return ReadBitmap(d);
  }
  if (format == 1) {
    if (technology != FontTechnology::TrueType) Fail(XlError::FSTMismatch, "a TrueType character in a bitmap font");
    return ReadTrueType(d);
  }
  Fail(XlError::UnsupportedCharacterFormat, "character format " + std::to_string(format));
}

}  // namespace k460::pclxl_render
