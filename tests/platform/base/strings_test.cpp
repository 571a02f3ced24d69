// The platform's own conversions are forgiving: hosts hand them names and
// file contents of any quality, and a bad byte must cost one character, not
// the text.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/text.h"

namespace {

// Each output is compared whole, so a bad byte that swallowed a good neighbour, such as the '('
// after a lone lead byte, shows as a mismatch; overlong forms and encoded surrogates are taken as
// they are here, unlike the strict reading in utf16_test.cpp.
TEST(StringsTest, Utf8BecomesUtf16AndBadBytesBecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"empty", "", u""},
      {"two, three and four bytes", "\xC3\xA9\xE3\x83\x9D\xF0\x9F\x96\xA8", u"\u00E9\u30DD\U0001F5A8"},
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"byte that starts nothing", "a\xFFz", u"a\uFFFDz"},
      {"lead byte without its continuation", "\xC3(z", u"\uFFFD(z"},
      {"sequence cut short by the end", "ok\xF0\x9F\x96", u"ok\uFFFD"},
      {"overlong form taken as it is", "\xC0\xAF", u"/"},
      {"encoded surrogate taken as it is", "\xED\xA0\x80z", u"\xD800z"},
  };
  // All cases share one test, so `c.what` names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(k460::Utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

// Whether at the end, alone or in reversed order, each unpaired surrogate costs exactly one
// replacement character, and the characters around it are kept.
TEST(StringsTest, Utf16BecomesUtf8AndUnpairedSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"empty", u"", ""},
      {"one to four bytes", u"a\u00E9\uFFFF\U0001F5A8", "a\xC3\xA9\xEF\xBF\xBF\xF0\x9F\x96\xA8"},
      {"high surrogate at the end", std::u16string(u"a\xD800"), "a\xEF\xBF\xBD"},
      {"high surrogate before a letter", std::u16string(u"\xD800z"), "\xEF\xBF\xBDz"},
      {"low surrogate alone", std::u16string(u"\xDC00z"), "\xEF\xBF\xBDz"},
      {"pair in the wrong order", std::u16string(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // The loop runs every case even after a failure, and `c.what` tells them apart.
  for (const auto& c : cases) EXPECT_EQ(k460::Utf16ToUtf8(c.utf16), c.utf8) << c.what;
}

}  // namespace
