// UTF-8 and UTF-16 one code point at a time: surrogate pairs, the byte forms
// of UTF-8, and what becomes of text that is neither. Header-only and free of
// the platform library, so that the resource compiler, which is built before
// that library, shares it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace k460::utf16 {

inline constexpr char32_t kReplacement = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c < 0xDC00; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c < 0xE000; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c < 0xE000; }

// The code point at `i`, a surrogate pair taken whole; an unpaired surrogate
// comes back as itself, each caller deciding what it stands for. Moves `i`
// past what it read.
constexpr char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  char32_t c = text[i++];
  if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i]))
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  return c;
}

inline void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// How much of UTF-8 a reader insists on. Lenient takes the bits of any lead
// byte and its continuation bytes (overlong forms, encoded surrogates and
// values past U+10FFFF included), as the platform's conversions always
// have; Strict takes well-formed UTF-8 only.
enum class Utf8Rule { Lenient, Strict };
enum class Utf8Step { Read, Invalid, CutShort };

// Reads the sequence at `i` into `c` and moves past it; on anything else
// leaves `i` where it was.
constexpr Utf8Step ReadUtf8(std::string_view text, std::size_t& i, char32_t& c, Utf8Rule rule) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (lead < 0x80) { c = lead; length = 1; }
  else if ((lead & 0xE0) == 0xC0) { c = lead & 0x1F; length = 2; }
  else if ((lead & 0xF0) == 0xE0) { c = lead & 0x0F; length = 3; }
  else if ((lead & 0xF8) == 0xF0) { c = lead & 0x07; length = 4; }
  else return Utf8Step::Invalid;
  if (i + length > text.size()) return Utf8Step::CutShort;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return Utf8Step::Invalid;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (rule == Utf8Rule::Strict && (c < kSmallest[length] || c > 0x10FFFF || IsSurrogate(c))) return Utf8Step::Invalid;
  i += length;
  return Utf8Step::Read;
}

constexpr bool IsValidUtf8(std::string_view text) {
  char32_t c = 0;
  for (std::size_t i = 0; i < text.size();)
    if (ReadUtf8(text, i, c, Utf8Rule::Strict) != Utf8Step::Read) return false;
  return true;
}

// Every byte that starts no sequence the rule takes becomes one U+FFFD. A
// lenient reader ends the text at a sequence cut short, with one U+FFFD for
// all of it.
inline std::u16string FromUtf8(std::string_view text, Utf8Rule rule) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const Utf8Step step = ReadUtf8(text, i, c, rule);
    if (step != Utf8Step::Read) {
      out.push_back(kReplacement);
      if (step == Utf8Step::CutShort && rule == Utf8Rule::Lenient) break;
      ++i;
      continue;
    }
    AppendUtf16(out, c);
  }
  return out;
}

// An unpaired surrogate, which UTF-8 cannot carry, becomes U+FFFD.
inline std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    AppendUtf8(out, IsSurrogate(c) ? kReplacement : c);
  }
  return out;
}

}  // namespace k460::utf16
