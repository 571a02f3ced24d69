// The 8-bit symbol sets are those of the C library's character set
// converters; Unicode ("18N") is the identity.
#include "tools/pclxl_render/symbol_sets.h"

#include <iconv.h>

#include <array>
#include <map>
#include <mutex>

namespace k460::pclxl_render {
namespace {

// The header's numbering rule gives these numbers; for example "10U" is 10 × 32 + (85 − 64) = 341.
constexpr unsigned kAscii = 21, kLatin1 = 14, kRoman8 = 277, kPc8 = 341, kWindowsLatin1 = 629, kUnicode = 590,
                   kSymbol = 621, kDingbats = 460, kWingdings = 18540, kShiftJis = 619;

constexpr SymbolSet kSets[] = {
    {kAscii, "0U", SymbolSetKind::Text},          {kLatin1, "0N", SymbolSetKind::Text},
    {kRoman8, "8U", SymbolSetKind::Text},         {kPc8, "10U", SymbolSetKind::Text},
    {kWindowsLatin1, "19U", SymbolSetKind::Text}, {kUnicode, "18N", SymbolSetKind::Text},
    {kSymbol, "19M", SymbolSetKind::Symbol},      {kDingbats, "14L", SymbolSetKind::Dingbats},
    {kWingdings, "579L", SymbolSetKind::Dingbats},  {kShiftJis, "19K", SymbolSetKind::Text},
};

// Only the plain 8-bit text sets have a converter name here. Unicode and Shift-JIS are handled in
// CodeToUnicode before any table is asked for.
const char* CharsetOf(unsigned number) {
  switch (number) {
    case kAscii: return "ASCII";
    case kLatin1: return "ISO-8859-1";
    case kRoman8: return "HP-ROMAN8";
    case kPc8: return "CP437";
    case kWindowsLatin1: return "CP1252";
    default: return nullptr;
  }
}

// Code to Unicode for the 256 codes of an 8-bit set; 0 marks a code the set
// leaves undefined (and the control codes, which draw nothing).
using Table = std::array<char32_t, 256>;

Table BuildTable(const char* charset) {
  Table table{};
  iconv_t cd = iconv_open("UTF-32LE", charset);
  // When the converter cannot be opened, the all-zero table is returned, so every code of that set
  // reads as undefined.
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  // The loop starts at 0x20, so control codes stay 0 in the table.
  for (unsigned code = 0x20; code < 256; ++code) {
    char in = static_cast<char>(code);
    unsigned char out[4] = {};
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    // The converter's state is reset before each code, so a code that failed or left state behind
    // cannot affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // outLeft reaching 0 means exactly one four-byte UTF-32LE character was written, and its bytes
    // are put together least significant first.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 0) {
      table[code] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
    }
  }
  iconv_close(cd);
  // The C1 controls of ISO 8859-1 are no characters.
  for (unsigned code = 0x7F; code < 0xA0; ++code)
    if (table[code] < 0xA0) table[code] = 0;
  return table;
}

const Table& TableOf(unsigned number) {
  // Tables are built once per set number under the lock. Entries of a std::map keep their place as
  // others are added, so the returned reference stays valid after the lock is released.
  static std::mutex lock;
  static std::map<unsigned, Table> tables;
  std::lock_guard<std::mutex> hold(lock);
  auto it = tables.find(number);
  if (it == tables.end()) it = tables.emplace(number, BuildTable(CharsetOf(number))).first;
  return it->second;
}

// Japanese Windows (Shift-JIS, code page 932): one-byte codes, and
// double-byte ones with their lead byte high.
std::optional<char32_t> ShiftJisToUnicode(unsigned code) {
  if (code < 0x20 || code > 0xFFFF) return std::nullopt;
  // A two-byte code sends its high byte first, so 0x82A0 becomes 0x82 then 0xA0; a one-byte code
  // sends only in[1].
  char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
  const std::size_t inBytes = code > 0xFF ? 2 : 1;
  char* inp = code > 0xFF ? in : in + 1;
  unsigned char out[4] = {};
  char* outp = reinterpret_cast<char*>(out);
  std::size_t inLeft = inBytes, outLeft = 4;
  // A new converter is opened for every character and closed before returning, so nothing is
  // shared between calls.
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 0;
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

}  // namespace

const SymbolSet* FindSymbolSet(unsigned number) {
  // The search is a linear scan of kSets, and it returns a pointer into that static array.
  for (const SymbolSet& s : kSets)
    if (s.number == number) return &s;
  return nullptr;
}

std::optional<char32_t> CodeToUnicode(const SymbolSet& set, unsigned code) {
  if (set.number == kUnicode) {
    // In Unicode, every code is its own character except the controls below 0x20 and the
    // surrogates D800..DFFF.
    if (code < 0x20 || (code >= 0xD800 && code < 0xE000)) return std::nullopt;
    return static_cast<char32_t>(code);
  }
  if (set.number == kShiftJis) return ShiftJisToUnicode(code);
  // The 8-bit tables only hold codes 0..255, so larger codes are undefined there.
  if (code > 255) return std::nullopt;
  const char32_t c = TableOf(set.number)[code];
  if (c == 0) return std::nullopt;
  return c;
}

}  // namespace k460::pclxl_render
