/*
 * Text helpers and Windows-style lstr functions. Conversions hand off to the utf16 header,
 * case-insensitive comparison upper-cases ASCII letters only, and each lstr function checks for
 * null pointers before it reads or writes.
 */
#include <string>

#include "platform/base/base.h"
#include "platform/base/text.h"
#include "platform/base/utf16.h"

namespace k460 {

std::u16string Utf8ToUtf16(std::string_view in) { return utf16::FromUtf8(in, utf16::Utf8Rule::Lenient); }

std::string Utf16ToUtf8(std::u16string_view in) { return utf16::ToUtf8(in); }

std::u16string_view WideView(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// Subtracting 32 maps a-z onto A-Z; every other code unit, non-ASCII letters included, passes
// unchanged.
static char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

std::u16string AsciiUpper(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = UpperAscii(c);
  return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(static_cast<unsigned char>(a[i])) != UpperAscii(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace k460

K460_API int lstrlenW(LPCWSTR s) { return s ? static_cast<int>(std::char_traits<char16_t>::length(s)) : 0; }
K460_API int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::char_traits<char>::length(s)) : 0; }

K460_API LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return nullptr;
  std::char_traits<char16_t>::copy(dst, src, std::char_traits<char16_t>::length(src) + 1);
  return dst;
}

// Copies at most iMaxLength - 1 characters and always terminates.
K460_API LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength) {
  // A zero or negative length writes nothing, not even the terminator. With iMaxLength 4 and
  // source "hello", dst gets "hel" and a terminator.
  if (!dst || !src || iMaxLength <= 0) return dst;
  int i = 0;
  for (; i < iMaxLength - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

K460_API LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return nullptr;
  lstrcpyW(dst + lstrlenW(dst), src);
  return dst;
}

K460_API int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  auto va = k460::WideView(a), vb = k460::WideView(b);
  int r = va.compare(vb);
  // compare may return any signed value, so it is clamped to -1, 0 or 1; a null pointer compares
  // as an empty string.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

K460_API int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  auto ua = k460::AsciiUpper(k460::WideView(a)), ub = k460::AsciiUpper(k460::WideView(b));
  int r = ua.compare(ub);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
