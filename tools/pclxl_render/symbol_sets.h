// The symbol sets text in resident fonts is read in: each maps a character
// code to the Unicode character the face draws for it. A symbol set's
// number is the number of its PCL name times 32 plus the letter's code
// less 64 ("8U": 277).
#pragma once

#include <optional>
#include <string>

namespace k460::pclxl_render {

enum class SymbolSetKind {
  Text,      // codes map to Unicode
  Symbol,    // "19M": the Symbol face's own encoding
  Dingbats,  // "14L": the dingbat face's own encoding
};

struct SymbolSet {
  unsigned number;
  const char* name;  // "8U"
  SymbolSetKind kind;
};

// The symbol set of that number, or none when the renderer does not know it.
const SymbolSet* FindSymbolSet(unsigned number);

// The Unicode character of `code` in a text symbol set; none when the set
// leaves the code undefined.
std::optional<char32_t> CodeToUnicode(const SymbolSet& set, unsigned code);

}  // namespace k460::pclxl_render
