// The device's own reading of a posted form, as it reads what the printer
// port delivers: the boundary taken from the content type, the parts with
// their names, file names and bytes, and the forms it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/device/form_reading.h"

namespace k460::testing {
namespace {

using device::FormBoundary;
using device::FormPart;
using device::ReadFormParts;

// Each case pairs a content type with the boundary expected, or nullopt where FormBoundary refuses
// it. The media type and the parameter name match in any case, and a quoted value loses its
// quotes. The cases refuse another multipart subtype, a missing or empty boundary, one ending in a
// space, one of 71 characters, one holding a brace, and an unclosed quote.
TEST(FormBoundaryTest, TakesTheBoundaryOfAFormOnly) {
  struct Case {
    std::string contentType;
    std::optional<std::string> boundary;
  };
  const Case cases[] = {
      {"multipart/form-data; boundary=k460-form-1", "k460-form-1"},
      {"Multipart/Form-Data;boundary=\"a b:c\"", "a b:c"},
      {"multipart/form-data; charset=utf-8; BOUNDARY=x", "x"},
      {"multipart/mixed; boundary=x", std::nullopt},
      {"text/xml", std::nullopt},
      {"multipart/form-data", std::nullopt},
      {"multipart/form-data; boundary=", std::nullopt},
      {"multipart/form-data; boundary=\"ends with space \"", std::nullopt},
      {"multipart/form-data; boundary=" + std::string(71, 'b'), std::nullopt},
      {"multipart/form-data; boundary=a{b", std::nullopt},
      {"multipart/form-data; boundary=\"unclosed", std::nullopt},
  };
  // The content type is streamed into a failed expectation so the report names the offending case.
  for (const Case& c : cases) EXPECT_EQ(FormBoundary(c.contentType), c.boundary) << c.contentType;
}

TEST(FormReadingTest, ReadsPartsWhoseDataHoldsLineEndsAndDashes) {
  // Two CRLF pairs, a NUL and a 0xFF byte, built with an explicit length of 6 so the embedded NUL
  // does not end the string. The reader must return them unchanged and must not take any of these
  // line ends for the end of the part.
  const std::string file("\r\n\r\n\x00\xff", 6);
  // The first part's data holds a line that begins with two dashes but is not the delimiter. The
  // second part's header name is lower case and its name is unquoted. Only the third part carries
  // a filename and a content type of its own.
  const std::string body =
      "--B\r\n"
      "Content-Disposition: form-data; name=\"command\"\r\n"
      "\r\n"
      "<JOB>\r\n--not the boundary\r\n</JOB>\r\n"
      "--B\r\n"
      "content-disposition: form-data; name=pagenumber\r\n"
      "\r\n"
      "2\r\n"
      "--B\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"Mmr5.tmp\"\r\n"
      "Content-Type: application/octet-stream\r\n"
      "\r\n" +
      file + "\r\n--B--\r\n";
  std::vector<FormPart> parts;
  // The limit of 8 parts is above the 3 here, so the count is not under test. An empty string
  // means success and any other string is the error.
  ASSERT_EQ(ReadFormParts(body, "B", 8, &parts), "");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].name, "command");
  // The CRLF before each delimiter belongs to the delimiter, so the data ends at the closing tag
  // and not at the line end after it.
  EXPECT_EQ(parts[0].data, "<JOB>\r\n--not the boundary\r\n</JOB>");
  EXPECT_FALSE(parts[0].isFile);
  EXPECT_EQ(parts[1].name, "pagenumber");
  EXPECT_EQ(parts[1].data, "2");
  EXPECT_EQ(parts[2].name, "file");
  EXPECT_TRUE(parts[2].isFile);
  EXPECT_EQ(parts[2].filename, "Mmr5.tmp");
  EXPECT_EQ(parts[2].contentType, "application/octet-stream");
  EXPECT_EQ(parts[2].data, file);
}

TEST(FormReadingTest, RefusesBrokenForms) {
  // One well-formed part without its opening delimiter; each case breaks the form around it.
  const std::string part = "Content-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n";
  struct Case {
    const char* name;
    std::string body;
  };
  // The limit passed below is 2, so the three-part case is refused on count alone. The others
  // break the syntax: text before the first delimiter, no final delimiter, bytes after it, a
  // delimiter followed by something other than a line end, headers with no blank line after them,
  // and a disposition that is missing, not form-data, nameless or doubled, or a header with no
  // colon.
  const Case cases[] = {
      {"empty", ""},
      {"a preamble", "hello\r\n--B\r\n" + part + "--B--"},
      {"never closed", "--B\r\n" + part},
      {"bytes after the end", "--B\r\n" + part + "--B--tail"},
      {"no line end after a boundary", "--Bx\r\n" + part + "--B--"},
      {"no blank line after the headers", "--B\r\nContent-Disposition: form-data; name=a\r\n--B--"},
      {"no disposition", "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B--"},
      {"not form data", "--B\r\nContent-Disposition: attachment; name=a\r\n\r\nx\r\n--B--"},
      {"no name", "--B\r\nContent-Disposition: form-data; filename=f\r\n\r\nx\r\n--B--"},
      {"two dispositions",
       "--B\r\nContent-Disposition: form-data; name=a\r\nContent-Disposition: form-data; name=b\r\n\r\nx\r\n--B--"},
      {"a header without a colon", "--B\r\nContent-Disposition form-data\r\n\r\nx\r\n--B--"},
      {"too many parts", "--B\r\n" + part + "--B\r\n" + part + "--B\r\n" + part + "--B--"},
  };
  for (const Case& c : cases) {
    std::vector<FormPart> parts;
    // Only refusal is checked, by a non-empty message; the wording of the message is not.
    EXPECT_NE(ReadFormParts(c.body, "B", 2, &parts), "") << c.name;
  }
}

}  // namespace
}  // namespace k460::testing
