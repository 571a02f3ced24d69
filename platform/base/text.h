// Conversions between UTF-8 and UTF-16 text for code that meets both: hosts,
// the platform's own files and the suite's trace and file names.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace k460 {

// Forgiving both ways (utf16.h tells how): a bad byte or an unpaired
// surrogate costs one U+FFFD, never the text.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// "The system cannot find the path specified (error 3)": the system's text
// for an error code (FormatMessageW) and the code, for messages to people;
// "error N" alone for a code without a text.
std::string ErrorMessage(DWORD error);
// A null-terminated wide string (null pointer: empty).
std::u16string_view WideView(LPCWSTR s);
// Upper-cases ASCII letters only, the way the registry and INI files compare names.
std::u16string AsciiUpper(std::u16string_view s);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace k460
