// The UTF-8 check of source files, and decoding of string literals.
#include "tools/k460rc/text.h"

#include <functional>

#include "platform/base/utf16.h"

namespace k460rc {
namespace {

namespace utf16 = k460::utf16;

// Returns the value of one hex digit in either case, or -1 for any other byte; every caller tests
// for -1 before using the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Walks a literal: `character` gets decoded code points, `unit` gets raw
// values from "\x" and octal escapes (at most `maxUnit`).
void Decode(std::string_view raw, const SourceLocation& where, unsigned maxHexDigits, std::uint32_t maxUnit,
            const std::function<void(char32_t)>& character, const std::function<void(std::uint32_t)>& unit) {
  for (std::size_t i = 0; i < raw.size();) {
    char c = raw[i];
    // A doubled quote stands for one quote character, so the two bytes "" yield a single '"'.
    if (c == '"' && i + 1 < raw.size() && raw[i + 1] == '"') {
      character('"');
      i += 2;
      continue;
    }
    if (c != '\\') {
      char32_t cp = 0;
      // Any byte that is not a backslash starts a UTF-8 sequence. This branch does not advance i
      // itself, so the loop relies on ReadUtf8 moving i past the sequence; malformed text raises
      // an error instead of being copied.
      if (utf16::ReadUtf8(raw, i, cp, utf16::Utf8Rule::Strict) != utf16::Utf8Step::Read)
        throw CompileError(where, "string is not valid UTF-8");
      character(cp);
      continue;
    }
    if (i + 1 >= raw.size()) throw CompileError(where, "string ends with a lone backslash");
    char e = raw[i + 1];
    i += 2;
    switch (e) {
      case 'n': character('\n'); break;
      case 'r': character('\r'); break;
      case 't': character('\t'); break;
      case 'a': character('\a'); break;
      case 'b': character('\b'); break;
      case 'f': character('\f'); break;
      case 'v': character('\v'); break;
      case '\\': case '\'': case '"': case '?': character(static_cast<char32_t>(e)); break;
      case 'x': {
        std::uint32_t value = 0;
        unsigned digits = 0;
        // At most maxHexDigits digits are taken (4 wide, 2 narrow), so the value can never exceed
        // maxUnit and needs no range check. For example, "\x41BC" in a narrow literal gives 0x41
        // followed by the text "BC".
        while (digits < maxHexDigits && i < raw.size() && HexValue(raw[i]) >= 0) {
          value = value * 16 + static_cast<std::uint32_t>(HexValue(raw[i++]));
          ++digits;
        }
        if (digits == 0) throw CompileError(where, "\\x without hexadecimal digits");
        unit(value);
        break;
      }
      case 'u': {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
          if (i >= raw.size() || HexValue(raw[i]) < 0) throw CompileError(where, "\\u needs four hexadecimal digits");
          value = value * 16 + static_cast<std::uint32_t>(HexValue(raw[i++]));
        }
        if (utf16::IsSurrogate(value)) throw CompileError(where, "\\u names a surrogate");
        character(value);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          std::uint32_t value = static_cast<std::uint32_t>(e - '0');
          // An octal escape takes one to three digits. Three digits can reach 0777 = 511, which is
          // above the narrow limit of 0xFF, so the check below is needed.
          for (int k = 0; k < 2 && i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++k)
            value = value * 8 + static_cast<std::uint32_t>(raw[i++] - '0');
          if (value > maxUnit) throw CompileError(where, "octal escape out of range");
          unit(value);
          break;
        }
        throw CompileError(where, std::string("unknown escape sequence \\") + e);
    }
  }
}

}  // namespace

void CheckUtf8(std::string_view text, const std::string& file) {
  // Line and column count code points, not bytes, so the location names the character where
  // reading failed. A two-byte character moves the column by one.
  int line = 1, column = 1;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    if (utf16::ReadUtf8(text, i, cp, utf16::Utf8Rule::Strict) != utf16::Utf8Step::Read)
      throw CompileError({file, line, column}, "the file is not valid UTF-8");
    if (cp == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// Decoded characters go through AppendUtf16, while each \x or octal escape becomes one UTF-16 unit
// of up to 0xFFFF.
std::u16string DecodeWide(std::string_view raw, const SourceLocation& where) {
  std::u16string out;
  Decode(
      raw, where, 4, 0xFFFF, [&](char32_t cp) { utf16::AppendUtf16(out, cp); },
      [&](std::uint32_t value) { out.push_back(static_cast<char16_t>(value)); });
  return out;
}

// Decoded characters are re-encoded as UTF-8 bytes, while each \x or octal escape gives one byte
// of up to 0xFF. A literal can therefore hold bytes that are not UTF-8.
std::vector<std::uint8_t> DecodeNarrow(std::string_view raw, const SourceLocation& where) {
  std::vector<std::uint8_t> out;
  Decode(
      raw, where, 2, 0xFF,
      [&](char32_t cp) {
        std::string bytes;
        utf16::AppendUtf8(bytes, cp);
        out.insert(out.end(), bytes.begin(), bytes.end());
      },
      [&](std::uint32_t value) { out.push_back(static_cast<std::uint8_t>(value)); });
  return out;
}

}  // namespace k460rc
