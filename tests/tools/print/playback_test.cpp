/*
 * Tests how page playback turns a page's operations into calls on a PageSink, using a sink that
 * records each call as a short string. The sink marks a pen, brush, font or text color call
 * "default" when the value equals the default constant, so the expected lists can show the resets
 * the tests require at each page start. TwoPages builds one two-page in-memory document that three
 * tests share. One test checks the document and page framing, one makes the sink throw on page 2,
 * and one checks LoadAllPages.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/print/page_sink.h"

namespace k460::print {
namespace {

// Writes one line per call, with what identifies it.
class RecordingSink : public PageSink {
 public:
  // Every sink call appends one entry in arrival order, and the tests compare the whole vector.
  std::vector<std::string> calls;
  // StartPage throws for this page number; the tests number pages from 1, so with the default 0 no
  // page fails.
  int failOnPage = 0;

  void StartDocument(const std::string& source, int pageCount) override {
    calls.push_back("StartDocument " + source + " " + std::to_string(pageCount));
  }
  void StartPage(const PageSetup& setup, int pageNumber) override {
    // The throw comes before the push, so the failing page leaves no StartPage entry and page 1's
    // EndPage stays the last one recorded.
    if (pageNumber == failOnPage) throw std::runtime_error("driver failed");
    calls.push_back("StartPage " + std::to_string(pageNumber) + " " + setup.mediaName);
  }
  // Comparing with kDefaultPen separates the reset at the page start from the page's own PenOp.
  void SetPen(const Pen& pen) override { calls.push_back(pen == kDefaultPen ? "SetPen default" : "SetPen"); }
  void SetBrush(const Brush& brush) override {
    calls.push_back(brush == kDefaultBrush ? "SetBrush default" : "SetBrush");
  }
  void SetFont(const Font& font) override { calls.push_back(font == kDefaultFont ? "SetFont default" : "SetFont"); }
  void SetTextColor(const Color& color) override {
    calls.push_back(color == kDefaultTextColor ? "SetTextColor default" : "SetTextColor");
  }
  void ClipRect(const Rect&) override { calls.push_back("ClipRect"); }
  void ClipPath(const Path& path, FillMode) override { calls.push_back("ClipPath " + std::to_string(path.size())); }
  void ResetClip() override { calls.push_back("ResetClip"); }
  void Text(const TextOp& op) override {
    calls.push_back("Text " + std::to_string(op.text.size()));
  }
  void Line(const Point&, const Point&) override { calls.push_back("Line"); }
  void Polyline(const std::vector<Point>& points) override {
    calls.push_back("Polyline " + std::to_string(points.size()));
  }
  void Bezier(const std::vector<Point>& points) override { calls.push_back("Bezier " + std::to_string(points.size())); }
  void Rectangle(const Rect&) override { calls.push_back("Rectangle"); }
  void Polygon(const std::vector<Point>& points, FillMode mode) override {
    // The fill mode is recorded so the test can see that it is passed through unchanged.
    calls.push_back("Polygon " + std::to_string(points.size()) +
                    (mode == FillMode::Winding ? " winding" : " alternate"));
  }
  void Image(const Raster& raster, const Rect&) override {
    calls.push_back("Image " + std::to_string(raster.width) + "x" + std::to_string(raster.height));
  }
  void FillPath(const FillPathOp& op) override { calls.push_back("FillPath " + std::to_string(op.path.size())); }
  void StrokePath(const StrokePathOp& op) override { calls.push_back("StrokePath " + std::to_string(op.path.size())); }
  void PushClip(const PushClipOp&) override { calls.push_back("PushClip"); }
  void PopClip() override { calls.push_back("PopClip"); }
  void GlyphRun(const GlyphRunOp& op) override { calls.push_back("GlyphRun " + std::to_string(op.glyphs.size())); }
  void ImageMask(const ImageMaskOp&) override { calls.push_back("ImageMask"); }
  void EndPage() override { calls.push_back("EndPage"); }
  void EndDocument() override { calls.push_back("EndDocument"); }
};

// These are the five calls expected right after every StartPage and before any operation: the pen,
// brush, font, text color and clip are reset.
const std::vector<std::string> kPageStart = {"SetPen default", "SetBrush default", "SetFont default",
                                             "SetTextColor default", "ResetClip"};

// The values are built so that every recorded call is distinguishable, for example Path(2) gives
// "ClipPath 2", u"abc" gives "Text 3", seven points give "Bezier 7" and a 3 by 2 raster gives
// "Image 3x2".
TEST(Playback, EveryOperationReachesItsCallAfterTheDefaults) {
  Pen dashed;
  dashed.style = PenStyle::Dash;
  Brush solid;
  solid.kind = BrushKind::Solid;
  Font times;
  times.face = "Times";
  Page page;
  page.setup.mediaName = "A4";
  page.operations = {
      PenOp{dashed},
      BrushOp{solid},
      FontOp{times},
      TextColorOp{Color::Gray(9)},
      ClipRectOp{},
      ClipPathOp{Path(2), FillMode::Winding},
      ResetClipOp{},
      TextOp{{}, u"abc", {}},
      LineOp{},
      PolylineOp{{{0, 0}, {1, 1}, {2, 2}}},
      BezierOp{std::vector<Point>(7)},
      RectangleOp{},
      PolygonOp{std::vector<Point>(3), FillMode::Winding},
      ImageOp{std::make_shared<const Raster>(Raster::White(3, 2, PixelFormat::Gray1)), {}},
  };
  RecordingSink sink;
  // Page number 4 is the caller's argument, and it is what shows up in "StartPage 4 A4".
  PlayPage(page, 4, sink);
  std::vector<std::string> expected = {"StartPage 4 A4"};
  expected.insert(expected.end(), kPageStart.begin(), kPageStart.end());
  const std::vector<std::string> operations = {
      "SetPen", "SetBrush",   "SetFont",  "SetTextColor", "ClipRect",          "ClipPath 2", "ResetClip", "Text 3",
      "Line",   "Polyline 3", "Bezier 7", "Rectangle",    "Polygon 3 winding", "Image 3x2",  "EndPage"};
  expected.insert(expected.end(), operations.begin(), operations.end());
  EXPECT_EQ(sink.calls, expected);
}

// Page 1 holds a single LineOp and an empty media name; page 2 holds no operations and the media
// name A5.
Document TwoPages() {
  Document document{"two.k460", {}};
  document.pages.resize(2);
  document.pages[0].operations.push_back(LineOp{});
  document.pages[1].setup.mediaName = "A5";
  return document;
}

TEST(Playback, EachPageStartsAfreshBetweenStartAndEndOfTheDocument) {
  auto source = MakeMemorySource(TwoPages());
  RecordingSink sink;
  PlayDocument(*source, sink);
  // "StartPage 1 " ends in a space because page 1's media name is empty, and the count 2 is the
  // number of pages.
  std::vector<std::string> expected = {"StartDocument two.k460 2", "StartPage 1 "};
  expected.insert(expected.end(), kPageStart.begin(), kPageStart.end());
  // Page 2 has no operations but still gets the full reset sequence.
  expected.insert(expected.end(), {"Line", "EndPage", "StartPage 2 A5"});
  expected.insert(expected.end(), kPageStart.begin(), kPageStart.end());
  expected.insert(expected.end(), {"EndPage", "EndDocument"});
  EXPECT_EQ(sink.calls, expected);
}

TEST(Playback, ASinkFailureStopsThePlayback) {
  auto source = MakeMemorySource(TwoPages());
  RecordingSink sink;
  sink.failOnPage = 2;
  EXPECT_THROW(PlayDocument(*source, sink), std::runtime_error);
  // The exception must leave PlayDocument, and because page 2's StartPage threw, no EndDocument
  // follows page 1's EndPage.
  EXPECT_EQ(sink.calls.back(), "EndPage");  // page 1 ended; no EndDocument
}

// Only the source name and page 2's media name are checked after loading.
TEST(Playback, LoadAllPagesCopiesTheSource) {
  auto source = MakeMemorySource(TwoPages());
  const Document document = LoadAllPages(*source);
  EXPECT_EQ(document.source, "two.k460");
  ASSERT_EQ(document.pages.size(), 2u);
  EXPECT_EQ(document.pages[1].setup.mediaName, "A5");
}

}  // namespace
}  // namespace k460::print
