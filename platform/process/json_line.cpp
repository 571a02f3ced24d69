#include "platform/process/json_line.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/base/utf16.h"

namespace k460::json_line {
namespace {

// Inside the library's strings an unpaired surrogate is the noncharacter
// U+FDD0 followed by the surrogate's four hex digits, and U+FDD0 itself is
// written twice. Write turns the marks into the line's escapes, Read the
// escapes into marks.
constexpr char32_t kMark = 0xFDD0;
constexpr std::string_view kMarkUtf8 = "\xEF\xB7\x90";
constexpr int kMaxDepth = 8;

void AppendHex4(std::string& out, char32_t unit) {
  constexpr char kHex[] = "0123456789abcdef";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<char32_t> Hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  char32_t unit = 0;
  for (char c : text.substr(at, 4)) {
    if (HexDigit(c) < 0) return std::nullopt;
    unit = unit * 16 + static_cast<char32_t>(HexDigit(c));
  }
  return unit;
}

// The \u escape at `at`, if there is one.
std::optional<char32_t> EscapedUnit(std::string_view line, std::size_t at) {
  if (line.substr(at, 2) != "\\u") return std::nullopt;
  return Hex4(line, at + 2);
}

// Copies the escape at line[i] to `out` and moves past it: an unpaired
// surrogate or U+FDD0 as its mark, anything else, a pair of surrogates
// included, as it stands for the library to read.
void MarkEscape(std::string_view line, std::size_t& i, std::string& out) {
  auto unit = EscapedUnit(line, i);
  if (!unit) {
    out += line.substr(i, 2);
    i += 2;
    return;
  }
  auto next = EscapedUnit(line, i + 6);
  std::size_t length = utf16::IsHighSurrogate(*unit) && next && utf16::IsLowSurrogate(*next) ? 12 : 6;
  if (length == 6 && utf16::IsSurrogate(*unit)) {
    out += kMarkUtf8;
    AppendHex4(out, *unit);
  } else if (*unit == kMark) {
    out += kMarkUtf8;
    out += kMarkUtf8;
  } else {
    out += line.substr(i, length);
  }
  i += length;
}

std::string MarkLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    if (line.substr(i, kMarkUtf8.size()) == kMarkUtf8) {
      out += kMarkUtf8;
      out += kMarkUtf8;
      i += kMarkUtf8.size();
    } else if (line[i] == '\\') {
      MarkEscape(line, i, out);
    } else {
      out += line[i++];
    }
  }
  return out;
}

std::string UnmarkLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t mark; (mark = text.find(kMarkUtf8)) != std::string_view::npos;) {
    line += text.substr(0, mark);
    text.remove_prefix(mark + kMarkUtf8.size());
    if (text.starts_with(kMarkUtf8)) {
      line += kMarkUtf8;
      text.remove_prefix(kMarkUtf8.size());
    } else if (Hex4(text, 0)) {
      line += "\\u";
      line += text.substr(0, 4);
      text.remove_prefix(4);
    } else {
      line += kMarkUtf8;  // a mark Stored did not make
    }
  }
  line += text;
  return line;
}

bool HoldsOnlyLogValues(const Json& value, int depth) {
  if (value.is_string()) return true;
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (value.is_number_integer()) return true;
  if (!value.is_object() || depth >= kMaxDepth) return false;
  return std::all_of(value.begin(), value.end(),
                     [&](const Json& member) { return HoldsOnlyLogValues(member, depth + 1); });
}

}  // namespace

std::string Stored(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = utf16::NextCodePoint(text, i);
    if (utf16::IsSurrogate(c)) {
      out += kMarkUtf8;
      AppendHex4(out, c);
      continue;
    }
    if (c == kMark) out += kMarkUtf8;
    utf16::AppendUtf8(out, c);
  }
  return out;
}

std::u16string Text(std::string_view stored) {
  std::u16string text;
  for (std::size_t mark; (mark = stored.find(kMarkUtf8)) != std::string_view::npos;) {
    text += utf16::FromUtf8(stored.substr(0, mark), utf16::Utf8Rule::Lenient);
    stored.remove_prefix(mark + kMarkUtf8.size());
    if (stored.starts_with(kMarkUtf8)) {
      text += static_cast<char16_t>(kMark);
      stored.remove_prefix(kMarkUtf8.size());
    } else if (auto unit = Hex4(stored, 0)) {
      text += static_cast<char16_t>(*unit);
      stored.remove_prefix(4);
    } else {
      text += static_cast<char16_t>(kMark);  // a mark Stored did not make
    }
  }
  text += utf16::FromUtf8(stored, utf16::Utf8Rule::Lenient);
  return text;
}

std::string Write(const Json& value) {
  // Every string came through Stored, so it is well-formed UTF-8 and the
  // library meets no byte it would have to replace.
  return UnmarkLine(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Json> Read(std::string_view line) {
  Json value = Json::parse(MarkLine(line), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !HoldsOnlyLogValues(value, 0)) return std::nullopt;
  return value;
}

}  // namespace k460::json_line
