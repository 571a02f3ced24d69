/*
 * Tests the image reader and the document reader's detection of file kinds. PNG and PNM inputs
 * decode into a Raster with a pixel format (Gray1, Gray8 or Rgb24), a width, a height and a row
 * stride. Damaged, empty or oversized inputs throw DocumentError with a message that begins with
 * the file name. An image opened as a document becomes one page whose image fills the printable
 * area while keeping its aspect ratio. Bundled samples come from the source tree and fixtures from
 * the test data directory, both set by compile-time macros.
 */
#include "tools/print/image_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tools/print/document_reader.h"
#include "tools/print/file_kind.h"
#include "tools/print/print_error.h"

namespace k460::print {
namespace {

using ::testing::StartsWith;

const std::string kSamples = K460_SOURCE_DIR "/samples/";
const std::string kData = K460_PRINT_TEST_DATA "/";

// The span points into the string without copying, so the string must outlive it. Every call here
// uses a string that lives for the whole loop iteration.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ImageReader, BundledPngKeepsItsColours) {
  const auto raster = ReadImageFile(kSamples + "sample.png");
  EXPECT_EQ(raster->width, 64);
  EXPECT_EQ(raster->height, 48);
  EXPECT_EQ(raster->format, PixelFormat::Rgb24);
  // The stride of 192 is 64 pixels times three bytes of RGB.
  EXPECT_EQ(raster->stride, 192u);
  EXPECT_EQ(raster->At(0, 0), Color::Rgb(255, 0, 0));
  EXPECT_EQ(raster->At(63, 0), Color::Rgb(3, 0, 252));
  EXPECT_EQ(raster->At(10, 10), Color::Rgb(0, 0, 0));
  EXPECT_EQ(raster->At(0, 45), Color::Rgb(255, 255, 255));
}

TEST(ImageReader, BundledPgmRamp) {
  const auto raster = ReadImageFile(kSamples + "ramp.pgm");
  EXPECT_EQ(raster->width, 16);
  EXPECT_EQ(raster->height, 8);
  EXPECT_EQ(raster->format, PixelFormat::Gray8);
  // The bottom row ramps in steps of 17, so pixel 15 reaches 17 x 15 = 255.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(raster->At(x, 7), Color::Gray(static_cast<std::uint8_t>(17 * x)));
}

TEST(ImageReader, PngDepthsAndTransparency) {
  // One-bit gray stays one bit: a checkerboard, black where x + y is even.
  const auto bits = ReadImageFile(kData + "gray1.png");
  EXPECT_EQ(bits->format, PixelFormat::Gray1);
  EXPECT_EQ(bits->width, 10);
  // Ten one-bit pixels round up to two whole bytes per row.
  EXPECT_EQ(bits->stride, 2u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(bits->At(x, y).Level(), (x + y) % 2 == 0 ? 0 : 255) << x << "," << y;

  // 16-bit gray with alpha: 8-bit gray, transparent pixels are white paper.
  const auto alpha = ReadImageFile(kData + "gray16_alpha.png");
  EXPECT_EQ(alpha->format, PixelFormat::Gray8);
  // Alpha is flattened onto white paper rather than kept as a channel.
  EXPECT_EQ(alpha->At(0, 0), Color::Gray(0));
  EXPECT_EQ(alpha->At(1, 0), Color::Gray(255));
  EXPECT_EQ(alpha->At(2, 0), Color::Gray(128));  // 16-bit samples are gamma-encoded like 8-bit ones

  // A palette becomes RGB.
  const auto palette = ReadImageFile(kData + "palette.png");
  EXPECT_EQ(palette->format, PixelFormat::Rgb24);
  EXPECT_EQ(palette->At(0, 0), Color::Rgb(255, 0, 0));
  EXPECT_EQ(palette->At(1, 0), Color::Rgb(0, 255, 0));
  EXPECT_EQ(palette->At(2, 0), Color::Rgb(0, 0, 255));
}

// Expected pixels are given for row 0 only, as (x, colour) pairs.
struct PnmCase {
  std::string bytes;
  PixelFormat format;
  int width, height;
  std::vector<std::pair<int, Color>> pixels;  // x on row 0, colour
};

TEST(ImageReader, EveryPnmVariant) {
  // Plain P1 digits may run together, as in "101". A P4 row of 9 pixels takes two bytes, so pixel
  // 8 comes from the second byte. Plain samples are scaled to 0..255, so 15 of maximum 15 reads as
  // 255. A maximum above 255 makes raw samples two bytes each, and the case expects 128 from its
  // second sample.
  const PnmCase cases[] = {
      {"P1\n# comment\n3 2\n1 0 1\n0 1 0\n", PixelFormat::Gray1, 3, 2, {{0, Color::Black()}, {1, Color::White()}}},
      {"P1 3 1 101", PixelFormat::Gray1, 3, 1, {{0, Color::Black()}, {1, Color::White()}, {2, Color::Black()}}},
      {std::string("P4\n9 1\n") + "\x80\x80",
       PixelFormat::Gray1,
       9,
       1,
       {{0, Color::Black()}, {1, Color::White()}, {8, Color::Black()}}},
      {"P2 2 1 15 0 15", PixelFormat::Gray8, 2, 1, {{0, Color::Gray(0)}, {1, Color::Gray(255)}}},
      {"P2 1 1 255 #comment between samples\n 77", PixelFormat::Gray8, 1, 1, {{0, Color::Gray(77)}}},
      {std::string("P5 2 1 65535\n") + std::string("\x00\x00\x80\x00", 4),
       PixelFormat::Gray8,
       2,
       1,
       {{0, Color::Gray(0)}, {1, Color::Gray(128)}}},
      {"P3 1 1 255 10 20 30", PixelFormat::Rgb24, 1, 1, {{0, Color::Rgb(10, 20, 30)}}},
      {"P6 1 1 255\n\x01\x02\x03", PixelFormat::Rgb24, 1, 1, {{0, Color::Rgb(1, 2, 3)}}},
  };
  for (const PnmCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Raster raster = DecodePnm(Bytes(c.bytes), "x.pnm");
    EXPECT_EQ(raster.format, c.format);
    EXPECT_EQ(raster.width, c.width);
    EXPECT_EQ(raster.height, c.height);
    for (const auto& [x, color] : c.pixels) EXPECT_EQ(raster.At(x, 0), color) << "x " << x;
  }
}

TEST(ImageReader, DamagedPnmNamesFileAndFault) {
  // Sizes are checked in stages: a zero side, a side over 40000, then memory against 128 MiB,
  // rounded up to whole MiB. For example, 40000 x 40000 at one byte is 1525.9 MiB, reported as
  // 1526; 7000 x 7000 x 3 is 140.2 MiB, reported as 141. For plain PNM, the sample count is
  // compared with the bytes left: 100000000 samples against 2 bytes.
  const std::pair<std::string, std::string> cases[] = {
      {"P5 2 2 255\n\x01\x02\x03", "x.pnm: the image data ends early: 4 bytes expected, 3 found"},
      {"P5 0 2 255\n", "x.pnm: image of 0 x 2 pixels has no pixels"},
      {"P5 50000 2 255\n", "x.pnm: image of 50000 x 2 pixels is too large (at most 40000 a side)"},
      {"P5 40000 40000 255\n",
       "x.pnm: image of 40000 x 40000 pixels is too large to print: it takes 1526 MiB as 8-bit gray, at most 128 MiB"},
      {"P6 7000 7000 255\n",
       "x.pnm: image of 7000 x 7000 pixels is too large to print: it takes 141 MiB as RGB, at most 128 MiB"},
      {"P2 1 1 70000 0", "x.pnm: maximum value 70000 is not within 1..65535"},
      {"P2 1 1 10 11", "x.pnm: sample 11 at row 1 exceeds the maximum value 10"},
      {"P1 2 1 1 2", "x.pnm: a plain PBM pixel must be 0 or 1, found '2'"},
      {"P5 x 1 255", "x.pnm: the width is not a number"},
      {"P5 99999999999 1 255", "x.pnm: the width is too large"},
      {"P6 2 1 255", "x.pnm: no blank after the header"},
      {"P2 2 1 255 0", "x.pnm: the image data ends early at row 1"},
      {"P2 10000 10000 255 0", "x.pnm: the image data ends early: 100000000 samples expected, 2 bytes left"},
      {"P2 2", "x.pnm: the image ends before its height"},
      {"P7 1 1", "x.pnm: not a PNM image (no P1 to P6 signature)"},
  };
  // The whole message is compared exactly, so wording and numbers are both held.
  for (const auto& [bytes, message] : cases) {
    SCOPED_TRACE(bytes);
    try {
      DecodePnm(Bytes(bytes), "x.pnm");
      ADD_FAILURE() << "no error";
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

TEST(ImageReader, DamagedPngNamesTheFile) {
  const std::vector<std::uint8_t> whole = ReadFileBytes(kSamples + "sample.png");
  // Cutting the file at 60 bytes leaves a valid start, so the failure is reported as a damaged PNG
  // rather than a foreign file.
  std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + 60);
  // The handler checks the text and then rethrows, so EXPECT_THROW still sees the DocumentError. A
  // call that did not throw would fail both checks.
  EXPECT_THROW(
      try { DecodePng(truncated, "cut.png"); } catch (const DocumentError& error) {
        EXPECT_THAT(error.what(), StartsWith("cut.png: damaged PNG image: "));
        throw;
      },
      DocumentError);
  std::vector<std::uint8_t> badCrc = whole;
  badCrc[45] ^= 0xFF;  // inside the compressed data: the CRC no longer matches
  EXPECT_THROW(DecodePng(badCrc, "crc.png"), DocumentError);
  EXPECT_THROW(
      try {
        // Twenty bytes are too few to reach the image header, which gets its own "not a PNG image"
        // message.
        DecodePng(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 20), "short.png");
      } catch (const DocumentError& error) {
        EXPECT_STREQ(error.what(), "short.png: not a PNG image (no image header)");
        throw;
      },
      DocumentError);
}

TEST(ImageReader, APngClaimingMorePixelsThanItsDataCouldHoldIsRefused) {
  try {
    // The fixture's header claims 20000 x 20000 pixels with too little compressed data behind it.
    // It is refused, and the message names the claimed size.
    ReadImageFile(kData + "claims_too_much.png");
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    EXPECT_EQ(error.what(), kData + "claims_too_much.png: damaged PNG image: too little data for 20000 x 20000 pixels");
  }
}

TEST(ImageReader, MissingOrForeignFiles) {
  try {
    ReadImageFile(kData + "no-such.png");
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    // A missing file reports the system's error text after "cannot read".
    EXPECT_EQ(error.what(), kData + "no-such.png: cannot read: No such file or directory");
  }
  try {
    ReadImageFile(kSamples + "sample.k460");
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    // sample.k460 exists but its content is neither PNG nor PNM, so the image reader refuses it
    // even though the document reader accepts it below.
    EXPECT_EQ(error.what(), kSamples + "sample.k460: not a PNG or PNM image");
  }
}

TEST(ImageReader, AnImagePageFillsThePrintableAreaKeepingItsShape) {
  // A 64 x 48 image has a 4:3 ratio. Fitting the width 4760 gives height 3570, and the vertical
  // slack of 6814 - 3570 = 3244 is split evenly: top 100 + 1622 = 1722, bottom 5292, right 100 +
  // 4760 = 4860.
  ReadOptions portrait;  // A4: printable 4760 x 6814 from (100, 100)
  Document document = ReadImageDocument(kSamples + "sample.png", portrait);
  ASSERT_EQ(document.pages.size(), 1u);
  const auto& image = std::get<ImageOp>(document.pages[0].operations.at(0));
  // 64 x 48 is limited by the width: 4760 x 3570, centred vertically.
  EXPECT_EQ(image.dest, (Rect{100, 1722, 4860, 5292}));

  ReadOptions landscape;
  // In landscape the printable area is 6814 wide and 4760 tall. The height limits the fit: 4760 x
  // 64 / 48 = 6346.67 wide, so left = 100 + (6814 - 6346.67) / 2, which is about 333.67.
  landscape.geometry = GeometryFor(*FindMediaByName("A4"), true);
  document = ReadImageDocument(kSamples + "sample.png", landscape);
  const auto& wide = std::get<ImageOp>(document.pages[0].operations.at(0));
  // Limited by the height 4760: 6346.67 wide, centred horizontally.
  EXPECT_NEAR(wide.dest.left, 100 + (6814 - 4760 * 64.0 / 48) / 2, 1e-6);
  EXPECT_DOUBLE_EQ(wide.dest.top, 100);
  EXPECT_DOUBLE_EQ(wide.dest.Height(), 4760);
  EXPECT_NEAR(wide.dest.Width() / wide.dest.Height(), 64.0 / 48, 1e-9);
}

TEST(DocumentReader, KindsAreRecognisedByContent) {
  // Kinds are told by content alone: a "%PDF" marker after a junk line still counts as PDF, and
  // input that matches nothing, even empty input, is taken as a page script.
  const std::pair<std::string, FileKind> cases[] = {
      {"\x89PNG\r\n\x1a\n....", FileKind::Png},
      {"P5 1 1 255\n", FileKind::Pnm},
      {"P1\n1 1 0", FileKind::Pnm},
      {"%PDF-1.4\n", FileKind::Pdf},
      {"junk\n%PDF-1.7\n", FileKind::Pdf},
      {"Page 1\n", FileKind::PageScript},
      {"page A4\n", FileKind::PageScript},
      {"", FileKind::PageScript},
  };
  for (const auto& [head, kind] : cases) EXPECT_EQ(SniffFileKind(Bytes(head)), kind) << head;

  ReadOptions options;
  // Opening a document dispatches on the detected kind. Image files give one page each, while the
  // bundled script and PDF give two each. A missing file reports "cannot read" from the document
  // reader too.
  EXPECT_EQ(OpenDocument(kSamples + "sample.png", options)->PageCount(), 1);
  EXPECT_EQ(OpenDocument(kSamples + "ramp.pgm", options)->PageCount(), 1);
  EXPECT_EQ(OpenDocument(kSamples + "sample.k460", options)->PageCount(), 2);
  EXPECT_EQ(OpenDocument(kSamples + "sample.pdf", options)->PageCount(), 2);
  try {
    OpenDocument(kSamples + "nothing-here.pdf", options);
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    EXPECT_EQ(error.what(), kSamples + "nothing-here.pdf: cannot read: No such file or directory");
  }
}

}  // namespace
}  // namespace k460::print
