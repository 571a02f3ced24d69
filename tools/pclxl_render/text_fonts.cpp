// Downloaded fonts and their store.
#include "tools/pclxl_render/text_fonts.h"

#include "tools/pclxl_render/render_error.h"
#include "tools/pclxl_render/truetype_sfnt.h"

namespace k460::pclxl_render {
namespace {

// All the downloaded fonts of a job together; a real font with every
// glyph is a few megabytes.
constexpr std::size_t kMostFontBytes = 64 << 20;
// What a font costs beyond its data, so that many small fonts are bounded too.
constexpr std::size_t kFontOverhead = 256;

std::size_t SizeOf(const CharData& data) {
  // Each character counts as its data bytes plus 16, so even empty characters use up the store's
  // bound.
  if (const auto* b = std::get_if<BitmapChar>(&data)) return b->rows.size() + 16;
  return std::get<TrueTypeChar>(data).glyph.size() + 16;
}

}  // namespace

void DownloadedFont::AddChar(unsigned code, CharData data) {
  // When a code is replaced, the old character's size comes off the running total before the new
  // one is added.
  if (auto old = chars_.find(code); old != chars_.end()) charBytes_ -= SizeOf(old->second);
  charBytes_ += SizeOf(data);
  chars_[code] = std::move(data);
  // Dropping the face makes Face rebuild it with this character the next time it is asked for.
  face_.reset();
}

const CharData* DownloadedFont::Char(unsigned code) const {
  auto it = chars_.find(code);
  return it == chars_.end() ? nullptr : &it->second;
}

const OutlineFace& DownloadedFont::Face() {
  if (!face_) {
    std::map<unsigned, std::string_view> glyphs;
    for (const auto& [code, data] : chars_) {
      // std::get throws unless every character of the font is TrueType, so Face is for TrueType
      // fonts only. Two codes with the same glyph id keep the later glyph.
      const auto& c = std::get<TrueTypeChar>(data);
      glyphs[c.glyphId] = c.glyph;
    }
    face_ = OutlineFace::FromMemory(BuildSfnt(header_.globalTrueType, glyphs));
  }
  return *face_;
}

void FontStore::Define(const std::string& name, std::shared_ptr<DownloadedFont> font) {
  if (fonts_.count(name)) Fail(XlError::FontNameAlreadyExists, FontLabel(name) + " is already defined");
  // Reserve fails before anything changes, so a refused font leaves both the store and its byte
  // count as they were.
  Reserve(font->Bytes() + kFontOverhead);
  bytes_ += font->Bytes() + kFontOverhead;
  fonts_[name] = std::move(font);
}

std::shared_ptr<DownloadedFont> FontStore::Find(const std::string& name) const {
  auto it = fonts_.find(name);
  return it == fonts_.end() ? nullptr : it->second;
}

bool FontStore::Remove(const std::string& name) {
  auto it = fonts_.find(name);
  if (it == fonts_.end()) return false;
  // Remove subtracts the font's current size. This matches the total because FontStore::AddChar
  // keeps bytes_ in step as characters are added.
  bytes_ -= it->second->Bytes() + kFontOverhead;
  fonts_.erase(it);
  return true;
}

void FontStore::AddChar(DownloadedFont& font, unsigned code, CharData data) {
  const std::size_t before = font.Bytes();
  // The full size of the new character is reserved even when it replaces one, so a replacement
  // near the bound can fail although the net growth is smaller.
  Reserve(SizeOf(data));
  font.AddChar(code, std::move(data));
  // Only the change in the font's size is applied, which is correct for both added and replaced
  // characters.
  bytes_ = bytes_ - before + font.Bytes();
}

void FontStore::Reserve(std::size_t more) const {
  // Testing more against the limit first keeps kMostFontBytes - more from wrapping around below
  // zero.
  if (more > kMostFontBytes || bytes_ > kMostFontBytes - more) {
    Fail(XlError::InsufficientMemory, "the job's downloaded fonts would take more than " +
                                          std::to_string(kMostFontBytes >> 20) + " MiB");
  }
}

std::string FontLabel(const std::string& name) {
  std::string shown;
  for (unsigned char ch : name) {
    // Printable ASCII other than the quote and the backslash is kept as is; every other byte
    // becomes \x and two hex digits, so a quote reads \x22.
    if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\') {
      shown += static_cast<char>(ch);
    } else {
      static const char* const kHex = "0123456789abcdef";
      shown += std::string("\\x") + kHex[ch >> 4] + kHex[ch & 15];
    }
  }
  return "the font \"" + shown + "\"";
}

}  // namespace k460::pclxl_render
