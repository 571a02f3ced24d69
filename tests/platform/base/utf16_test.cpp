// The strict reading of UTF-8 that the resource compiler and the print host
// apply to what people write: well-formed or refused, byte by byte. (The
// platform's forgiving reading is in strings_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "platform/base/utf16.h"

namespace {

using k460::utf16::FromUtf8;
using k460::utf16::IsValidUtf8;
using k460::utf16::Utf8Rule;

TEST(Utf16Test, StrictUtf8TakesWellFormedTextOnlyAndReplacesEachOtherByte) {
  struct Case {
    const char* what;
    std::string utf8;
    bool valid;
    std::u16string strict;
  } cases[] = {
      {"empty", "", true, u""},
      {"the edges of each length", "\x7F\xC2\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", true,
       u"\x7F\u0080\uD7FF\uE000\U0010FFFF"},
      {"overlong slash", "\xC0\xAF", false, u"\uFFFD\uFFFD"},
      {"overlong in three bytes", "\xE0\x80\xAFz", false, u"\uFFFD\uFFFD\uFFFDz"},
      {"encoded surrogate", "\xED\xA0\x80", false, u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"five-byte form", "\xF8\x88", false, u"\uFFFD\uFFFD"},
      {"lead byte without its continuation", "\xC3(", false, u"\uFFFD("},
      {"cut short by the end", "ok\xF0\x9F\x96", false, u"ok\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.utf8), c.valid) << c.what;
    EXPECT_EQ(FromUtf8(c.utf8, Utf8Rule::Strict), c.strict) << c.what;
  }
}

}  // namespace
