// A PDF page played into a graphics driver: the calls the engine's
// recording test driver receives for each kind of drawing of a page the
// test writes (an even-odd fill, a dashed stroke, text in a TrueType and a
// CFF font, a clipped image, a shading), at 600 dpi.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tests/platform/engine/engine_test_support.h"
#include "tests/tools/print/test_pdf.h"
#include "tools/k460/engine_sink.h"
#include "tools/print/pdf_reader.h"

namespace k460::testing {
namespace {

// A PDF point from the page's top-left corner in device pixels at 600 dpi.
LONG Px(double points) { return static_cast<LONG>(std::lround(points * 600 / 72)); }

class PdfDriverCalls : public EngineDriverTest {
 protected:
  // Plays page 1 of the document on an A4 device that takes paths, text and images itself.
  std::vector<DrawRecord> Play(const std::vector<std::string>& pages) {
    const std::filesystem::path pdf = root() / "page.pdf";
    TestPdf(pages).Write(pdf.string());
    auto source = print::OpenPdfDocument(pdf.string(), {});
    return Play(source->LoadPage(0));
  }

  std::vector<DrawRecord> Play(const print::Page& page) {
    TestDriverSettings settings;
    settings.width = 4959;  // the page at 600 dpi, to the pixel: it is printed at its own size
    settings.height = 7017;
    settings.hooks = HOOK_FILLPATH | HOOK_STROKEPATH | HOOK_TEXTOUT | HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_COPYBITS;
    settings.graphicsCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
    auto dc = Open(settings);
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    EXPECT_TRUE(dc->StartDoc(u"page.pdf"));
    const std::size_t from = journal().draws.size();
    {
      tool::EngineSink sink(*dc, false);
      sink.StartDocument("page.pdf", 1);
      print::PlayPage(page, 1, sink);
      sink.EndDocument();
    }
    EXPECT_TRUE(dc->EndDoc());
    return {journal().draws.begin() + from, journal().draws.end()};
  }
};

void ExpectRect(const RECTL& actual, const RECTL& expected) {
  EXPECT_NEAR(actual.left, expected.left, 1);
  EXPECT_NEAR(actual.top, expected.top, 1);
  EXPECT_NEAR(actual.right, expected.right, 1);
  EXPECT_NEAR(actual.bottom, expected.bottom, 1);
}

std::vector<DrawRecord> Calls(const std::vector<DrawRecord>& draws, const std::string& name) {
  std::vector<DrawRecord> out;
  std::copy_if(draws.begin(), draws.end(), std::back_inserter(out), [&](const DrawRecord& r) { return r.call == name; });
  return out;
}

int Figures(const DrawRecord& r) {
  return static_cast<int>(std::count_if(r.path.begin(), r.path.end(), [](const PathRecord& p) {
    return (p.flags & PD_BEGINSUBPATH) != 0;
  }));
}

TEST_F(PdfDriverCalls, EachKindOfDrawingReachesTheDriverAsItsOwnCall) {
  const std::vector<DrawRecord> draws = Play({kEveryKindOfDrawing});

  // The frame: one even-odd fill of two figures, from its corner at (50, 142) pt.
  const auto fills = Calls(draws, "DrvFillPath");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].fillOptions, FP_ALTERNATEMODE);
  EXPECT_EQ(Figures(fills[0]), 2);
  ASSERT_FALSE(fills[0].path.empty());
  EXPECT_NEAR(fills[0].path[0].points[0].x / 16.0, Px(50), 1);
  EXPECT_NEAR(fills[0].path[0].points[0].y / 16.0, Px(142), 1);

  // The dashed line: geometric, 4 pt wide, butt ends, dashes of 12 and 6 pt.
  const auto strokes = Calls(draws, "DrvStrokePath");
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_NEAR(strokes[0].width.e, 4 * 600 / 72.0, 0.01);
  EXPECT_EQ(strokes[0].cap, ENDCAP_BUTT);
  ASSERT_EQ(strokes[0].style.size(), 2u);
  EXPECT_NEAR(strokes[0].style[0].e, 100, 0.01);
  EXPECT_NEAR(strokes[0].style[1].e, 50, 0.01);

  // The text: two calls of five glyphs each, by glyph index, from the baselines at 242 and 282 pt.
  const auto texts = Calls(draws, "DrvTextOut");
  ASSERT_EQ(texts.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i ? "CFF" : "TrueType");
    ASSERT_EQ(texts[i].glyphHandles.size(), 5u);
    ASSERT_EQ(texts[i].glyphPositions.size(), 5u);
    EXPECT_NEAR(texts[i].glyphPositions[0].x, Px(50), 1);
    EXPECT_NEAR(texts[i].glyphPositions[0].y, Px(242 + 40 * i), 1);
    EXPECT_THAT(texts[i].glyphHandles, ::testing::Each(::testing::Ne(0u)));
  }
  EXPECT_EQ(texts[0].glyphHandles[2], texts[0].glyphHandles[3]) << "the two l of Hello";

  // The image stretched into its place, clipped to the square; the shading as an image of its box.
  const auto images = Calls(draws, "DrvStretchBlt");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].sourceSize.cx, 4);
  EXPECT_TRUE(images[0].hasClip);
  ExpectRect(images[0].clipBounds, RECTL{Px(300), Px(342), Px(400), Px(442)});
  EXPECT_NEAR(images[1].target.left, Px(50), 2);
  EXPECT_NEAR(images[1].target.right, Px(250), 2);
}

// A wide curve reaches the driver as lines close to it, which a driver that
// does not widen curves still takes as one stroke (the engine would paint
// a refused one pixel by pixel); a thin one keeps its curve.
TEST_F(PdfDriverCalls, WideCurvesAreStrokedAsLines) {
  const std::vector<DrawRecord> draws =
      Play({"0 G 3 w 100 100 m 400 300 400 100 200 50 c S 0 w 100 100 m 400 300 400 100 200 50 c S"});
  const auto strokes = Calls(draws, "DrvStrokePath");
  ASSERT_EQ(strokes.size(), 2u);
  auto curves = [](const DrawRecord& r) {
    return std::count_if(r.path.begin(), r.path.end(), [](const PathRecord& p) { return (p.flags & PD_BEZIERS) != 0; });
  };
  EXPECT_EQ(curves(strokes[0]), 0);
  std::size_t points = 0;
  for (const PathRecord& p : strokes[0].path) points += p.points.size();
  EXPECT_GT(points, 20u) << "close to the curve";
  EXPECT_GT(curves(strokes[1]), 0);
}

// A stencil mask paints its colour through its set bits and leaves the page
// elsewhere: a one-bit image with the colour's brush and the mask operation.
TEST_F(PdfDriverCalls, AStencilMaskPaintsItsColourThroughIt) {
  const std::vector<DrawRecord> draws = Play({"q 80 0 0 20 100 100 cm 1 0 0 rg /Mask Do Q"});
  // Stretched by the engine first (another operation than a copy), then blitted.
  const auto images = Calls(draws, "DrvBitBlt");
  ASSERT_EQ(images.size(), 1u) << draws.size() << " calls, the first " << (draws.empty() ? "" : draws[0].call);
  EXPECT_EQ(images[0].rop4 & 0xFF, 0xE2u) << "the brush where the mask is set, the page elsewhere";
  EXPECT_EQ(images[0].sourceFormat, static_cast<ULONG>(BMF_1BPP));
  EXPECT_TRUE(images[0].hasBrush);
  EXPECT_EQ(images[0].solidColor & 0xFFFFFF, 0x0000FFu) << "red";
  ExpectRect(images[0].target, RECTL{Px(100), Px(722), Px(180), Px(742)});
}

// A clip inside a clip shows only where both let through.
TEST_F(PdfDriverCalls, NestedClipsIntersect) {
  const std::vector<DrawRecord> draws = Play({
      "q 100 500 200 200 re W n q 150 550 m 400 550 l 150 800 l h W n "
      "0 g 0 0 595 842 re f Q Q"});
  const auto fills = Calls(draws, "DrvFillPath");
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_TRUE(fills[0].hasClip);
  // The triangle from (150, 292) pt down to (150, 42) and across to (400, 292), within the square 100..300 x 142..342.
  ExpectRect(fills[0].clipBounds, RECTL{Px(150), Px(142), Px(300), Px(292)});
}

// A font the engine cannot load is drawn as its glyphs' outlines, filled,
// and said once however many runs use it.
TEST_F(PdfDriverCalls, AFontTheEngineCannotLoadIsDrawnAsOutlines) {
  auto font = std::make_shared<print::EmbeddedFont>();
  font->name = "Broken";
  font->data = {'n', 'o', ' ', 'f', 'o', 'n', 't'};
  font->outlines.resize(2);
  font->outlines[1] = print::Path{{print::PathSegment::Kind::MoveTo, {print::Point{0, 0}}},
                                  {print::PathSegment::Kind::LineTo, {print::Point{1, 0}}},
                                  {print::PathSegment::Kind::LineTo, {print::Point{1, 1}}},
                                  {print::PathSegment::Kind::Close, {}}};
  print::Page page;
  page.setup.size = print::Size{595 * print::kUnitsPerPoint, 842 * print::kUnitsPerPoint};
  const print::GlyphTransform em{100, 0, 0, -100};  // 100 page units an em
  for (double y : {1000.0, 2000.0})
    page.operations.push_back(print::GlyphRunOp{font, {{1, {500, y}}, {1, {700, y}}}, em, print::Color::Black()});
  ::testing::internal::CaptureStderr();
  const std::vector<DrawRecord> draws = Play(page);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Calls(draws, "DrvTextOut").empty());
  const auto fills = Calls(draws, "DrvFillPath");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(Figures(fills[0]), 2) << "both glyphs of the run";
  EXPECT_THAT(said, ::testing::HasSubstr("page.pdf: font \"Broken\": the engine cannot load it"));
  EXPECT_EQ(said.find("Broken"), said.rfind("Broken")) << said;
}

}  // namespace
}  // namespace k460::testing
