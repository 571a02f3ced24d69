// The fonts text is drawn with: fonts downloaded by the job, kept by name,
// and the font SetFont selects (downloaded or resident) with its size and
// symbol set.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tools/pclxl_render/char_data.h"
#include "tools/pclxl_render/font_header.h"
#include "tools/pclxl_render/outline_face.h"
#include "tools/pclxl_render/symbol_sets.h"

namespace k460::pclxl_render {

class DownloadedFont {
 public:
  explicit DownloadedFont(FontHeader header) : header_(std::move(header)) {}

  const FontHeader& Header() const { return header_; }
  // A later character of the same code replaces the earlier one.
  void AddChar(unsigned code, CharData data);
  const CharData* Char(unsigned code) const;
  // TrueType fonts: the face made of the global tables and the characters
  // downloaded so far.
  const OutlineFace& Face();
  std::size_t Bytes() const { return header_.globalTrueType.size() + charBytes_; }

 private:
  FontHeader header_;
  std::map<unsigned, CharData> chars_;
  std::size_t charBytes_ = 0;
  std::unique_ptr<OutlineFace> face_;  // none until needed, and again after a character came
};

// Downloaded fonts by name, for the whole job.
class FontStore {
 public:
  // Fails when the name is taken or the job's fonts would outgrow what the
  // renderer holds.
  void Define(const std::string& name, std::shared_ptr<DownloadedFont> font);
  std::shared_ptr<DownloadedFont> Find(const std::string& name) const;
  bool Remove(const std::string& name);
  // Adds a character to a font of the store, within the same bound.
  void AddChar(DownloadedFont& font, unsigned code, CharData data);
  // Fails unless `more` bytes still fit.
  void Reserve(std::size_t more) const;

 private:
  std::map<std::string, std::shared_ptr<DownloadedFont>> fonts_;
  std::size_t bytes_ = 0;  // of the fonts in the store
};

// What SetFont selected.
struct SelectedFont {
  std::string name;
  double charSize = 0;  // user units of the em
  unsigned symbolSet = 0;
  std::shared_ptr<DownloadedFont> downloaded;  // a downloaded font, or
  std::shared_ptr<const OutlineFace> resident;  // a resident font's stand-in
  const SymbolSet* residentSet = nullptr;        // and the symbol set its codes are read in
};

// "the font \"Arial\"" with the name made printable.
std::string FontLabel(const std::string& name);

}  // namespace k460::pclxl_render
