// How the dumpers show bytes of a file: what stays, what is escaped, and
// where a long string is cut.
#include "tools/dump_text/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace k460::dumptext {
namespace {

using namespace std::string_literals;

TEST(PrintableText, EscapesEveryByteThatIsNoPrintableCharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"printable ASCII", "Comment 1.0 ~!", "Comment 1.0 ~!"},
      {"a NUL", "Comment\0"s, "Comment\\x00"},
      {"tab and line ends", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"a backslash", "C:\\K460", "C:\\\\K460"},
      {"quotes outside quoting", "NAME=\"x\"", "NAME=\"x\""},
      {"escape and delete", "\x1B%-12345X\x7F", "\\x1b%-12345X\\x7f"},
      {"UTF-8 characters", "r\xC3\xA9sum\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x96\xA8",
       "r\xC3\xA9sum\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x96\xA8"},
      {"a byte of no character", "\xFF\x80", "\\xff\\x80"},
      {"a character cut short", "\xE6\x97", "\\xe6\\x97"},
      {"an overlong form", "\xC0\xAF\xE0\x80\xAF", "\\xc0\\xaf\\xe0\\x80\\xaf"},
      {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a C1 control", "\xC2\x9B" "2J", "\\xc2\\x9b" "2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PrintableText(c.bytes), c.shown);
  }
}

TEST(PrintableText, QuotingEscapesQuotesInside) {
  EXPECT_EQ(QuotedText("HP \"XL\"\0"s), "\"HP \\\"XL\\\"\\x00\"");
  EXPECT_EQ(QuotedText(""), "\"\"");
}

TEST(PrintableText, ALongStringShowsItsFirstBytesAndItsLength) {
  const std::string exact(kShownBytes, 'a');
  const std::string longer(100, 'a');
  EXPECT_EQ(PrintableText(exact), exact);
  EXPECT_EQ(PrintableText(longer), exact + "... (100 bytes)");
  EXPECT_EQ(QuotedText(longer), "\"" + exact + "\"... (100 bytes)");
  EXPECT_EQ(PrintableText("abcdef", 3), "abc... (6 bytes)");
  // The cut counts bytes of the input, not of the escapes.
  EXPECT_EQ(PrintableText("\0\0\0\0"s, 2), "\\x00\\x00... (4 bytes)");
  // A character the cut goes through shows as the bytes before the cut.
  EXPECT_EQ(PrintableText("ab\xC3\xA9", 3), "ab\\xc3... (4 bytes)");
}

}  // namespace
}  // namespace k460::dumptext
