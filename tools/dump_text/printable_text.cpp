/*
 * Escapes raw bytes into one-line text. AppendEscaped walks the bytes, keeping printable ASCII and
 * the whole UTF-8 characters that Utf8CharacterLength accepts, and escaping the rest.
 * PrintableText and QuotedText escape at most `shown` bytes and add the cut note when there are
 * more.
 */
#include "tools/dump_text/printable_text.h"

namespace k460::dumptext {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Length of the well-formed UTF-8 character of two to four bytes at the
// start of `s` that is no C1 control; 0 when there is none.
std::size_t Utf8CharacterLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  // Lead bytes C2–DF start two-byte characters, E0–EF three-byte and F0–F4 four-byte ones; C0 and
  // C1 could only start overlong forms.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || s.size() < length) return 0;
  // 0x7F >> length keeps the lead's payload bits: for C3 A9 the lead gives 0x03, then (0x03 << 6)
  // | 0x29 = 0xE9.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool c1Control = code >= 0x80 && code <= 0x9F;
  return overlong || surrogate || c1Control || code > 0x10FFFF ? 0 : length;
}

void AppendEscaped(std::string& out, std::string_view bytes, bool quoted) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      // A byte of no accepted character, including a character cut off at `shown`, falls through
      // and is escaped on its own.
      if (std::size_t length = Utf8CharacterLength(bytes.substr(i))) {
        out.append(bytes.substr(i, length));
        i += length;
        continue;
      }
    }
    ++i;
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '"':
        out += quoted ? "\\\"" : "\"";
        continue;
    }
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// Reports the whole length, not the shown one: 1234 bytes cut at 64 end in "... (1234 bytes)".
std::string CutNote(std::size_t size) { return "... (" + std::to_string(size) + " bytes)"; }

}  // namespace

std::string PrintableText(std::string_view bytes, std::size_t shown) {
  std::string out;
  AppendEscaped(out, bytes.substr(0, shown), false);
  if (bytes.size() > shown) out += CutNote(bytes.size());
  return out;
}

std::string QuotedText(std::string_view bytes, std::size_t shown) {
  std::string out = "\"";
  AppendEscaped(out, bytes.substr(0, shown), true);
  out += '"';
  if (bytes.size() > shown) out += CutNote(bytes.size());
  return out;
}

}  // namespace k460::dumptext
