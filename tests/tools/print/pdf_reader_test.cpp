/*
 * Checks the PDF reader: OpenPdfDocument opens a file with ReadOptions, and LoadPage turns one
 * page, by zero-based index, into a Page of operations and warnings. Positions are in page units
 * measured from the top-left corner. Most tests build small documents from content streams with
 * TestPdf in a temporary folder that SetUp makes and TearDown removes, and Kinds and OpsOf
 * summarise and filter a page's operations. Cases cover every drawing kind, flattened
 * transparency, text clips, the colour option, limits on hostile input, and damaged files whose
 * errors and warnings name the file and the one-based page.
 */
#include "tools/print/pdf_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/machine_fixture.h"
#include "tests/tools/print/test_pdf.h"
#include "tools/print/file_kind.h"
#include "tools/print/print_error.h"

namespace k460::print {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::Ge;
using ::testing::Le;
using ::testing::StartsWith;

const std::string kSample = K460_SOURCE_DIR "/samples/sample.pdf";

constexpr double kPt = kUnitsPerPoint;

// Copies the operations of one alternative in page order, so at(0) is the first of that kind on
// the page.
template <class Op>
std::vector<Op> OpsOf(const Page& page) {
  std::vector<Op> out;
  for (const Operation& op : page.operations)
    if (const Op* found = std::get_if<Op>(&op)) out.push_back(*found);
  return out;
}

// The kinds of the operations in order, one letter each: F fill, S stroke,
// T glyph run, I image, M image mask, ( push clip, ) pop clip, ? other.
std::string Kinds(const Page& page) {
  std::string kinds;
  for (const Operation& op : page.operations) {
    kinds += std::holds_alternative<FillPathOp>(op)     ? 'F'
             : std::holds_alternative<StrokePathOp>(op) ? 'S'
             : std::holds_alternative<GlyphRunOp>(op)   ? 'T'
             : std::holds_alternative<ImageOp>(op)      ? 'I'
             : std::holds_alternative<ImageMaskOp>(op)  ? 'M'
             : std::holds_alternative<PushClipOp>(op)   ? '('
             : std::holds_alternative<PopClipOp>(op)    ? ')'
                                                        : '?';
  }
  return kinds;
}

// A tolerance of 1e-3 units absorbs rounding in the conversion from PDF points.
void ExpectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3);
  EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

class PdfPages : public ::testing::Test {
 protected:
  // Each test gets its own folder, and TearDown removes it even when the test fails.
  void SetUp() override { folder_ = k460::testing::MakeTempFolder("printhost-pdf"); }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::vector<std::string>& pages) {
    const std::string path = (folder_ / name).string();
    k460::testing::TestPdf(pages).Write(path);
    return path;
  }
  // Every call writes the same page.pdf and replaces the previous one, so a test can call it
  // several times with different content.
  Page FirstPage(const std::string& content, const ReadOptions& options = {}) {
    return OpenPdfDocument(Write("page.pdf", {content}), options)->LoadPage(0);
  }

  std::filesystem::path folder_;
};

// Each kind of PDF drawing arrives as the operation that says the same, in
// page units from the top-left corner (PDF y counts from the bottom).
TEST_F(PdfPages, EveryKindOfDrawingBecomesItsOperation) {
  // The page is 595 x 842 points, and a PDF y of 700 becomes (842 - 700) points from the top; each
  // expected position below is derived this way.
  const Page page = FirstPage(k460::testing::kEveryKindOfDrawing);
  EXPECT_THAT(page.warnings, ::testing::IsEmpty());
  EXPECT_EQ(page.setup.size, (Size{595 * kPt, 842 * kPt}));
  EXPECT_EQ(page.setup.orientation, Orientation::Portrait);
  // Frame, dashes, two runs of text, the clipped image, the clipped shading (rasterised), the mask.
  EXPECT_EQ(Kinds(page), "FSTT(I)(I)M");

  const FillPathOp frame = OpsOf<FillPathOp>(page).at(0);
  EXPECT_EQ(frame.mode, FillMode::Alternate);
  EXPECT_EQ(frame.color, Color::Black());
  ASSERT_EQ(frame.path.size(), 10u);  // two figures of a move, three lines and a close
  ExpectNear(frame.path[0].points[0], {50 * kPt, (842 - 700) * kPt});

  const StrokePathOp dashed = OpsOf<StrokePathOp>(page).at(0);
  EXPECT_NEAR(dashed.stroke.width, 4 * kPt, 1e-3);
  EXPECT_EQ(dashed.stroke.cap, LineCap::Butt);
  EXPECT_THAT(dashed.stroke.dashes, ::testing::ElementsAre(::testing::DoubleNear(12 * kPt, 1e-3),
                                                           ::testing::DoubleNear(6 * kPt, 1e-3)));

  // The fonts arrive as the files the document embeds, with the glyphs' ids and positions.
  const auto runs = OpsOf<GlyphRunOp>(page);
  ASSERT_EQ(runs.size(), 2u);
  // TrueType whole; the OpenType file's CFF font as MuPDF takes it out.
  const std::string files[] = {k460::testing::kTrueTypeFile, k460::testing::kCffFile};
  // The first bytes of each font's data are compared with a fixed signature. Only the TrueType
  // file is compared whole, because the CFF font is taken out of its OpenType file.
  const std::string signatures[] = {std::string("\0\1\0\0", 4), std::string("\1\0", 2)};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(files[i]);
    const GlyphRunOp& run = runs[i];
    const std::string data(run.font->data.begin(), run.font->data.end());
    EXPECT_EQ(data.substr(0, signatures[i].size()), signatures[i]);
    if (i == 0) {
      EXPECT_TRUE(data == k460::testing::FileText(files[i])) << "the embedded file, whole";
    }
    ASSERT_EQ(run.glyphs.size(), 5u);
    // The second run's first glyph sits 40 points lower on the page than the first run's, and each
    // later glyph lies further to the right.
    ExpectNear(run.glyphs[0].origin, {50 * kPt, (842 - 600 + 40 * i) * kPt});
    for (std::size_t g = 1; g < 5; ++g) EXPECT_GT(run.glyphs[g].origin.x, run.glyphs[g - 1].origin.x);
    EXPECT_NEAR(run.transform.m11, 24 * kPt, 1e-3);
    // The second diagonal term is negative because page y grows downward while PDF y grows upward.
    EXPECT_NEAR(run.transform.m22, -24 * kPt, 1e-3);
    EXPECT_NE(run.glyphs[0].id, 0);
    ASSERT_NE(run.font->Outline(run.glyphs[0].id), nullptr) << "outlines for a sink that cannot load the font";
  }
  // Glyph ids are per letter, so the repeated l of one run maps to a single id.
  EXPECT_EQ(runs[0].glyphs[2].id, runs[0].glyphs[3].id) << "the two l of Hello";

  // The image at its own place under the square clip; the shading is a raster of its box.
  const auto clips = OpsOf<PushClipOp>(page);
  ASSERT_EQ(clips.size(), 2u);
  const auto images = OpsOf<ImageOp>(page);
  ASSERT_EQ(images.size(), 2u);
  // The image's PDF box, x 250..450 and y 350..550, gives a top of 842 - 550 after the flip.
  ExpectNear({images[0].dest.left, images[0].dest.top}, {250 * kPt, (842 - 550) * kPt});
  ExpectNear({images[0].dest.right, images[0].dest.bottom}, {450 * kPt, (842 - 350) * kPt});
  EXPECT_EQ(images[0].raster->width, 4);
  EXPECT_EQ(images[0].raster->At(3, 3).Level(), 0xFF);
  const Rect box{50 * kPt, (842 - 300) * kPt, 250 * kPt, (842 - 200) * kPt};
  EXPECT_NEAR(images[1].dest.left, box.left, kPt);
  EXPECT_NEAR(images[1].dest.right, box.right, kPt);
  const Raster& shading = *images[1].raster;
  // The shading is sampled along the middle row: about 64 at the left edge, and near white three
  // pixels from the right.
  EXPECT_NEAR(shading.At(0, shading.height / 2).Level(), 64, 4) << "a quarter of the way at the box's left";
  EXPECT_GT(shading.At(shading.width - 3, shading.height / 2).Level(), 240) << "white at the end";

  const ImageMaskOp mask = OpsOf<ImageMaskOp>(page).at(0);
  EXPECT_EQ(mask.color, Color::Rgb(128, 0, 0));
  ExpectNear({mask.dest.left, mask.dest.top}, {350 * kPt, (842 - 190) * kPt});
  ASSERT_EQ(mask.mask->format, PixelFormat::Gray1);
  EXPECT_EQ(mask.mask->Row(0)[0], 0xF0) << "the stencil's 0 samples paint: set bits here";
  EXPECT_EQ(mask.mask->Row(1)[0], 0x0F);
}

// What a printer cannot be told (a fill at half opacity) is a raster of its
// region with what lies under it; what comes after still draws over it.
TEST_F(PdfPages, TransparencyIsFlattenedInPlace) {
  // Traced: a black square at x 100..200, y 600..700, then a 200 x 100 fill at x 100..300, y
  // 650..750 in the GS1 state, then a red stroke. The flattened fill becomes the image between
  // them, so the order stays FIS. A quarter across the region (x 150) near its bottom (y 650) lies
  // over the square; three quarters across, at the top, it lies over paper.
  const Page page = FirstPage("0 g 100 600 100 100 re f q /GS1 gs 100 650 200 100 re f Q 1 0 0 RG 1 w 0 0 m 10 10 l S");
  EXPECT_EQ(Kinds(page), "FIS");
  const ImageOp region = OpsOf<ImageOp>(page).at(0);
  EXPECT_NEAR(region.dest.left, 100 * kPt, kPt);
  EXPECT_NEAR(region.dest.right, 300 * kPt, kPt);
  const Raster& r = *region.raster;
  const int third = r.width / 4, bottom = r.height - 3;
  EXPECT_LT(r.At(third, bottom).Level(), 16) << "over the black square: still black";
  EXPECT_NEAR(r.At(3 * third, 3).Level(), 128, 8) << "over white paper: half gray";
}

// Text as a clip (render mode 7) clips to its glyphs' outlines, until the
// graphics state it was set in ends.
TEST_F(PdfPages, TextClipsToItsGlyphs) {
  // The clip set by render mode 7 lasts until Q, so the full-page fill inside is clipped and
  // appears between ( and ), while the fill after Q is not. Each clip point must lie right of x
  // 100 and above PDF y 690, 10 points below the 700 baseline.
  const Page page = FirstPage("q BT /F1 48 Tf 7 Tr 100 700 Td (OK) Tj ET 0 g 0 0 595 842 re f Q 0 0 10 10 re f");
  EXPECT_EQ(Kinds(page), "(F)F");
  const PushClipOp clip = OpsOf<PushClipOp>(page).at(0);
  EXPECT_EQ(clip.mode, FillMode::Winding);
  ASSERT_FALSE(clip.path.empty());
  for (const PathSegment& segment : clip.path) {
    if (segment.kind == PathSegment::Kind::Close) continue;
    EXPECT_GT(segment.points[0].x, 100 * kPt);
    EXPECT_LT(segment.points[0].y, (842 - 690) * kPt) << "above the baseline";
  }
}

// The colour option decides the raster format: Rgb24 when it is set, Gray8 by default.
TEST_F(PdfPages, ImagesFollowTheColourOption) {
  ReadOptions options;
  options.color = true;
  const Page page = FirstPage("q 100 0 0 100 0 0 cm /Im1 Do Q", options);
  EXPECT_EQ(OpsOf<ImageOp>(page).at(0).raster->format, PixelFormat::Rgb24);
  EXPECT_EQ(FirstPage("q 100 0 0 100 0 0 cm /Im1 Do Q").operations.size(), 1u);
  EXPECT_EQ(std::get<ImageOp>(FirstPage("q 100 0 0 100 0 0 cm /Im1 Do Q").operations[0]).raster->format,
            PixelFormat::Gray8);
}

// Hostile files give a clear answer naming the file (and the page), never
// an unbounded allocation or time.
TEST_F(PdfPages, ALockedFileIsAnErrorNamingIt) {
  // The locked document fails at open, before any page is loaded, with an exact message.
  k460::testing::TestPdf pdf({"0 g 0 0 10 10 re f"});
  pdf.locked = true;
  const std::string path = (folder_ / "locked.pdf").string();
  pdf.Write(path);
  try {
    OpenPdfDocument(path, {});
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    EXPECT_EQ(error.what(), path + ": the PDF document is protected by a password");
  }
}

TEST_F(PdfPages, AnImageTooLargeToPrintIsAnErrorNamingThePage) {
  // Opening succeeds and the first page loads; the oversized image fails only when index 1 is
  // loaded, and the message numbers that page 2.
  const std::string path = Write("huge.pdf", {"0 g 0 0 10 10 re f", "q 100 0 0 100 0 0 cm /Huge Do Q"});
  auto source = OpenPdfDocument(path, {});
  EXPECT_NO_THROW(source->LoadPage(0));
  try {
    source->LoadPage(1);
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    EXPECT_EQ(error.what(), path + ": page 2: an image of 60000 x 60000 pixels is too large to print");
  }
}

// A page of more objects than a page is played with is printed as one
// image of the whole page, and says so.
TEST_F(PdfPages, APageOfTooManyObjectsBecomesOneImage) {
  // The content is 210000 small fills and then one last square. Progress is reported after each
  // 50000 objects up to 200000, then the page is rasterised as one image and a warning says so.
  std::string content = "0 g\n";
  for (int i = 0; i < 210000; ++i) content += "0 0 1 1 re f\n";
  content += "100 100 100 100 re f\n";
  const std::string path = Write("dense.pdf", {content});
  ReadOptions options;
  std::vector<std::string> progress;
  options.progress = [&](const std::string& message) { progress.push_back(message); };
  const Page page = OpenPdfDocument(path, options)->LoadPage(0);
  EXPECT_EQ(Kinds(page), "I");
  EXPECT_THAT(progress, ::testing::ElementsAre(path + ": page 1: 50000 objects read", path + ": page 1: 100000 objects read",
                                               path + ": page 1: 150000 objects read", path + ": page 1: 200000 objects read",
                                               path + ": page 1: rasterising the whole page"));
  EXPECT_THAT(page.warnings, Contains(path + ": page 1: more objects than a page is played with; printed as one image"));
  const Raster& raster = *std::get<ImageOp>(page.operations[0]).raster;
  // px and py map the PDF point (150, 150), inside the last square at 100..200, to a pixel; py
  // flips y, so it is 842 - 150 = 692 of 842 points down from the top.
  const int px = raster.width * 150 / 595, py = raster.height * (842 - 150) / 842;
  EXPECT_EQ(raster.At(px, py).Level(), 0) << "the last square is on it";
}

// samples/sample.pdf: an A4 page and an A5 landscape one, in their own coordinates.
TEST(PdfReader, PagesKeepTheirOwnSizeAndOrientation) {
  // The sample's second page is landscape and about 420 points high, within one unit.
  auto source = OpenPdfDocument(kSample, {});
  ASSERT_EQ(source->PageCount(), 2);
  EXPECT_EQ(source->Source(), kSample);
  const Page first = source->LoadPage(0);
  EXPECT_TRUE(first.warnings.empty());
  EXPECT_EQ(first.setup.orientation, Orientation::Portrait);
  EXPECT_NEAR(first.setup.size->width, 595 * kPt, 1e-6);
  EXPECT_THAT(Kinds(first), ::testing::HasSubstr("T"));
  const Page second = source->LoadPage(1);
  EXPECT_EQ(second.setup.orientation, Orientation::Landscape);
  EXPECT_NEAR(second.setup.size->height, 420 * kPt, 1);
}

TEST(PdfReader, ARasterResolutionOutOfRangeIsAnOptionError) {
  // 0, 9.5 and 2401 each lie outside 10..2400 and fail at open with OptionError, before any page
  // is read; the second block checks the exact message for 0.
  for (double dpi : {0.0, 9.5, 2401.0}) {
    ReadOptions options;
    options.rasterDpi = dpi;
    EXPECT_THROW(OpenPdfDocument(kSample, options), OptionError) << dpi;
  }
  ReadOptions options;
  options.rasterDpi = 0;
  try {
    OpenPdfDocument(kSample, options);
  } catch (const OptionError& error) {
    EXPECT_STREQ(error.what(), "PDF raster resolution 0 dpi is not within 10..2400");
  }
}

class DamagedPdf : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = k460::testing::MakeTempFolder("printhost-pdf"); }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The sample with `from` replaced by `to`, written to a file of its own.
  std::string Variant(const std::string& name, const std::string& from, const std::string& to) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(kSample);
    std::string text(bytes.begin(), bytes.end());
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(DamagedPdf, AFileThatIsNoPdfIsAnErrorNamingIt) {
  const std::string path = (folder_ / "garbage.pdf").string();
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\nthis is not a document\n";
  try {
    OpenPdfDocument(path, {});
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    EXPECT_THAT(error.what(), StartsWith(path + ": not a readable PDF document"));
  }
}

TEST_F(DamagedPdf, AnUnreadablePageIsAnErrorNamingFileAndPage) {
  // Page 2's page object is blanked out; page 1 still prints.
  const std::vector<std::uint8_t> bytes = ReadFileBytes(kSample);
  std::string text(bytes.begin(), bytes.end());
  // Finds the second page object's dictionary, backs up to the start of its obj line and ends
  // after "endobj", which is six characters long. Overwriting that span with the same number of
  // blanks keeps the byte offsets of every later object, so only page 2 breaks.
  const std::size_t page2 = text.find("/Type /Page /Parent", text.find("/Type /Page /Parent") + 1);
  const std::size_t start = text.rfind("\n", text.rfind(" obj", page2)) + 1;
  const std::size_t end = text.find("endobj", page2) + 6;
  text.replace(start, end - start, std::string(end - start, ' '));
  const std::string path = (folder_ / "nopage2.pdf").string();
  std::ofstream(path, std::ios::binary) << text;

  auto source = OpenPdfDocument(path, {});
  EXPECT_NO_THROW(source->LoadPage(0));
  try {
    source->LoadPage(1);
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    EXPECT_THAT(error.what(), StartsWith(path + ": page 2: cannot be read"));
  }
  try {
    // Index 2 is past the two pages, which gives a different message from the unreadable page 2.
    source->LoadPage(2);
    ADD_FAILURE();
  } catch (const DocumentError& error) {
    EXPECT_EQ(error.what(), path + ": page 3: no such page");
  }
}

TEST_F(DamagedPdf, DamagedContentPrintsWithWarningsNamingThePage) {
  // Junk operators follow the first rectangle fill of page 1. The page still loads, its warnings
  // name page 1, every warning names the file, and page 2's warnings do not mention page 1.
  const std::string path = Variant("content.pdf", "50 742 495 50 re f", "50 742 495 50 re ff (((");
  auto source = OpenPdfDocument(path, {});
  const Page page = source->LoadPage(0);
  EXPECT_THAT(page.warnings, Contains(StartsWith(path + ": page 1: ")));
  EXPECT_THAT(page.warnings, Each(StartsWith(path + ": ")));
  EXPECT_THAT(source->LoadPage(1).warnings, Each(::testing::Not(StartsWith(path + ": page 1"))));
}

}  // namespace
}  // namespace k460::print
