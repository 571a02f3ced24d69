// Lines, curves and shapes as a driver receives them: path records, line
// attributes and transforms, DrvLineTo for plain lines, the fill modes and
// curves offered per the device's capabilities, brush realisation of
// hatches, and what the engine does when the driver refuses a path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/platform/engine/engine_test_support.h"
#include "tests/platform/engine/pixel_helpers.h"

namespace k460::testing {
namespace {

using engine::Brush;
using engine::FillMode;
using engine::Path;
using engine::Pen;
using engine::RGB;

constexpr COLORREF kBlack = RGB(0, 0, 0);
// The four hooks for paths; a driver given all of them receives strokes, fills, combined
// stroke-and-fill and plain lines as separate calls, as the cases below show.
constexpr FLONG kPathHooks = HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO;
// Both fill rules advertised; a device without GCAPS_WINDINGFILL gets a winding fill through
// DrvPaint instead, as the "winding fill on a device without it" case shows.
constexpr FLONG kBothFills = GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
// A MIX holds the foreground ROP2 in its low byte and the background one in the next byte; the
// default draw reports copy-pen in both.
constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// POINTFIX is 28.4 fixed point, so a whole-pixel coordinate is multiplied by 16: for example (2,
// 3) becomes (32, 48).
POINTFIX Fix(LONG x, LONG y) { return {x * 16, y * 16}; }
// POINTFIX has no equality operator, so the fields are compared one by one.
bool Same(POINTFIX a, POINTFIX b) { return a.x == b.x && a.y == b.y; }
bool SameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Pages are opened on EngineDriverTest's test driver, and the calls it received are read back from
// journal().draws in the order they came.
class PathDriverTest : public EngineDriverTest {
 protected:
  // StartDoc and StartPage are run here so that the context the caller gets is already on a page
  // and ready to draw.
  std::unique_ptr<engine::DeviceContext> OpenPage(const TestDriverSettings& settings) {
    auto dc = Open(settings);
    EXPECT_TRUE(dc && dc->StartDoc(u"doc") && dc->StartPage());
    return dc;
  }
  // The order of the journal is kept, so for a banded page the result holds one record per band,
  // top band first.
  std::vector<DrawRecord> Calls(const std::string& name) {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : journal().draws) {
      if (r.call == name) out.push_back(r);
    }
    return out;
  }
  // Tests compare the whole sequence, so an extra call or a missing one both show up.
  std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const DrawRecord& r : journal().draws) names.push_back(r.call);
    return names;
  }
  // The black pixels of the same drawing done by the engine on a memory device.
  static long EngineCount(LONG width, LONG height, const std::function<void(engine::DeviceContext&)>& draw) {
    // A plain 1bpp memory bitmap with no driver in the way serves as the reference.
    auto dc = engine::DeviceContext::OpenBitmap(width, height, BMF_1BPP);
    // Painted white first, so that the only black pixels counted are the drawing's own.
    dc->FillRect({0, 0, width, height}, RGB(255, 255, 255));
    draw(*dc);
    long n = 0;
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) n += SurfacePixel(dc->Surface(), x, y) == 0;
    }
    return n;
  }
};

// One DrvStrokePath call carries every figure of the path, together with the pen's full line
// attributes.
TEST_F(PathDriverTest, StrokesReachTheDriverAsRecordsWithTheirLineAttributes) {
  TestDriverSettings settings;
  settings.hooks = kPathHooks;
  // GCAPS_BEZIERS lets the curve through as it is, and GCAPS_GEOMETRICWIDE leaves widening the 2.5
  // pen to the driver, so the whole path reaches the driver in one call.
  settings.graphicsCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | kBothFills;
  auto dc = OpenPage(settings);
  // Two figures: a line and a curve, then a closed triangle.
  Path path;
  path.MoveTo(2, 3).LineTo(10, 3).BezierTo({12, 3}, {14, 5}, {14, 8}).LineTo(14, 12);
  path.MoveTo(20, 20).LineTo(30, 20).LineTo(25, 28).Close();
  Pen pen = Pen::Solid(RGB(0x10, 0x20, 0x30), 2.5f);
  pen.join = JOIN_BEVEL;
  pen.cap = ENDCAP_SQUARE;
  pen.miterLimit = 4;
  // The dashed style adds a style array to the geometric line attributes.
  pen.style = Pen::Style::Dash;
  ASSERT_TRUE(dc->StrokePath(path, pen));
  ASSERT_EQ(journal().draws.size(), 1u);
  const DrawRecord& r = journal().draws[0];
  EXPECT_EQ(r.call, "DrvStrokePath");
  // PO_BEZIERS on the path object tells the driver that at least one record holds curve points.
  EXPECT_EQ(r.pathFlags, PO_BEZIERS);
  // A record per run of lines or curves; the triangle's lines share the
  // record that begins, ends and closes its figure.
  ASSERT_EQ(r.path.size(), 4u);
  // Each expected record gives its flags and its points in FIX units.
  struct Expected {
    FLONG flags;
    std::vector<POINTFIX> points;
  } expected[] = {
      {PD_BEGINSUBPATH, {Fix(2, 3), Fix(10, 3)}},
      {PD_BEZIERS, {Fix(12, 3), Fix(14, 5), Fix(14, 8)}},
      {PD_ENDSUBPATH, {Fix(14, 12)}},
      {PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fix(20, 20), Fix(30, 20), Fix(25, 28)}},
  };
  // ASSERT on the point count stops the inner loop from reading past a shorter record.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.path[i].flags, expected[i].flags) << i;
    ASSERT_EQ(r.path[i].points.size(), expected[i].points.size()) << i;
    for (size_t k = 0; k < expected[i].points.size(); ++k) EXPECT_TRUE(Same(r.path[i].points[k], expected[i].points[k]));
  }
  // The bounds are in FIX units as well: the left edge is the first point's x, 2 * 16, and the
  // bottom edge is the triangle's apex at y 28, 28 * 16.
  EXPECT_EQ(r.pathBounds.xLeft, 2 * 16);
  EXPECT_EQ(r.pathBounds.yBottom, 28 * 16);
  ASSERT_TRUE(r.hasLineAttrs);
  // LA_GEOMETRIC because the width is a float in world units, LA_STYLED because the pen is dashed.
  EXPECT_EQ(r.lineFlags, LA_GEOMETRIC | LA_STYLED);
  // A geometric width is read through its float member e; the cosmetic pen further down is read
  // through l.
  EXPECT_EQ(r.width.e, 2.5f);
  EXPECT_EQ(r.join, JOIN_BEVEL);
  EXPECT_EQ(r.cap, ENDCAP_SQUARE);
  EXPECT_EQ(r.miterLimit, 4.0f);
  ASSERT_EQ(r.style.size(), 2u);
  EXPECT_EQ(r.style[0].e, 7.5f) << "a dash of three widths";
  // The gap that follows the dash is one pen width.
  EXPECT_EQ(r.style[1].e, 2.5f);
  EXPECT_EQ(r.xformKind, GX_IDENTITY);
  EXPECT_EQ(r.brushColor, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(r.mix, kCopyPen);
  EXPECT_EQ(r.complexity, DC_RECT) << "the square caps reach past the page's left edge";
  // The single clip rectangle is the page, beginning at x 0.
  EXPECT_EQ(r.clipBounds.left, 0);

  // A cosmetic styled pen under a world transform.
  journal().draws.clear();
  // XFORML's order is eM11, eM12, eM21, eM22, eDx, eDy: x is scaled by 2 and moved by 5, y is
  // scaled by 3 and moved by 7.
  XFORML m{2, 0, 0, 3, 5, 7};
  dc->SetWorldTransform(m);
  Pen dots = Pen::Solid(kBlack);
  dots.style = Pen::Style::DashDot;
  ASSERT_TRUE(dc->Polyline({{0, 0}, {4, 0}, {4, 2}}, dots));
  ASSERT_EQ(journal().draws.size(), 1u);
  const DrawRecord& t = journal().draws[0];
  // LA_GEOMETRIC is absent: a pen of width 1 is cosmetic, so its width and style lengths are whole
  // numbers read through l.
  EXPECT_EQ(t.lineFlags, LA_STYLED);
  EXPECT_EQ(t.width.l, 1);
  // The dash-dot pattern gives four lengths; only the first (3) and the last (1) are checked.
  ASSERT_EQ(t.style.size(), 4u);
  EXPECT_EQ(t.style[0].l, 3);
  EXPECT_EQ(t.style[3].l, 1);
  // GX_SCALE: the transform only scales and offsets, with no rotation or shear.
  EXPECT_EQ(t.xformKind, GX_SCALE);
  EXPECT_EQ(t.xform.eM22, 3.0f);
  EXPECT_EQ(t.xform.eDy, 7.0f);
  ASSERT_EQ(t.path.size(), 1u);
  ASSERT_EQ(t.path[0].points.size(), 3u);
  // The points arrive already transformed: (4, 0) becomes (2*4 + 5, 3*0 + 7) = (13, 7), and (4, 2)
  // becomes (13, 3*2 + 7) = (13, 13).
  EXPECT_TRUE(Same(t.path[0].points[1], Fix(13, 7)));
  EXPECT_TRUE(Same(t.path[0].points[2], Fix(13, 13)));
}

// GCAPS_BEZIERS is not offered here, so the engine turns the curve into straight segments before
// the driver sees it.
TEST_F(PathDriverTest, CurvesAreFlattenedForDevicesThatCannotDrawThem) {
  TestDriverSettings settings;
  settings.hooks = kPathHooks;
  settings.graphicsCaps = kBothFills;
  auto dc = OpenPage(settings);
  // Both ends lie at y 40 and both control points at y 0, so the curve arches upward between x 0
  // and x 60.
  POINTL p0{0, 40}, p1{0, 0}, p2{60, 0}, p3{60, 40};
  ASSERT_TRUE(dc->PolyBezier({p0, p1, p2, p3}, Pen::Solid(kBlack)));
  ASSERT_EQ(journal().draws.size(), 1u);
  const DrawRecord& r = journal().draws[0];
  // pathFlags is 0, without PO_BEZIERS, so the only record holds nothing but lines.
  EXPECT_EQ(r.pathFlags, 0u);
  ASSERT_EQ(r.path.size(), 1u);
  EXPECT_EQ(r.path[0].flags, PD_BEGINSUBPATH | PD_ENDSUBPATH);
  const auto& points = r.path[0].points;
  // More than eight points shows the curve was truly subdivided, not just handed over as its four
  // control points.
  ASSERT_GT(points.size(), 8u);
  EXPECT_TRUE(Same(points.front(), Fix(0, 40)));
  EXPECT_TRUE(Same(points.back(), Fix(60, 40)));
  // Every point lies on the curve: near the curve point of its own x.
  for (POINTFIX p : points) {
    // For each point, the nearest of 2001 samples along the cubic is searched; the zero
    // coordinates of the control points drop out of the formulas, leaving x = 3ut²·60 + t³·60 and
    // y = u³·40 + t³·40.
    double best = 1e9;
    for (int i = 0; i <= 2000; ++i) {
      double t = i / 2000.0, u = 1 - t;
      double x = 3 * u * t * t * 60 + t * t * t * 60;
      double y = u * u * u * 40 + t * t * t * 40;
      best = std::min(best, std::hypot(x - p.x / 16.0, y - p.y / 16.0));
    }
    // Within 0.3 pixel counts as lying on the curve.
    EXPECT_LT(best, 0.3) << p.x << "," << p.y;
  }
}

// Each case pairs hooks and capabilities with a drawing call, and gives the exact list of driver
// calls that must follow from it.
TEST_F(PathDriverTest, EachShapeGoesToTheCallItsHooksAndCapabilitiesAllow) {
  Path triangle;
  triangle.MoveTo(4, 4).LineTo(30, 4).LineTo(4, 30).Close();
  Pen styled = Pen::Solid(kBlack);
  styled.style = Pen::Style::Dot;
  struct Case {
    const char* what;
    FLONG hooks;
    FLONG caps;
    std::function<bool(engine::DeviceContext&)> draw;
    std::vector<std::string> calls;
    // Cases that reach no fill call leave the default of 0.
    FLONG fillOptions = 0;
  } cases[] = {
      {"a plain line", kPathHooks, 0, [](auto& dc) { return dc.Line({1, 2}, {20, 9}, Pen::Solid(kBlack)); },
       {"DrvLineTo"}},
      {"a styled line", kPathHooks, 0, [&](auto& dc) { return dc.Line({1, 2}, {20, 9}, styled); },
       {"DrvStrokePath"}},
      {"a line without DrvLineTo", HOOK_STROKEPATH, 0,
       [](auto& dc) { return dc.Line({1, 2}, {20, 9}, Pen::Solid(kBlack)); }, {"DrvStrokePath"}},
      {"a wide line on a device that leaves widening to the engine", kPathHooks, kBothFills,
       [](auto& dc) { return dc.Line({1, 2}, {20, 9}, Pen::Solid(kBlack, 3)); }, {"DrvFillPath"}, FP_WINDINGMODE},
      {"a wide line on a device that widens", kPathHooks, kBothFills | GCAPS_GEOMETRICWIDE,
       [](auto& dc) { return dc.Line({1, 2}, {20, 9}, Pen::Solid(kBlack, 3)); }, {"DrvStrokePath"}},
      {"alternate fill", kPathHooks, GCAPS_ALTERNATEFILL,
       [&](auto& dc) { return dc.FillPath(triangle, Brush::Solid(kBlack), FillMode::Alternate); }, {"DrvFillPath"},
       FP_ALTERNATEMODE},
      {"winding fill on a device without it", kPathHooks | HOOK_PAINT, GCAPS_ALTERNATEFILL,
       [&](auto& dc) { return dc.FillPath(triangle, Brush::Solid(kBlack), FillMode::Winding); }, {"DrvPaint"}},
      {"winding fill", kPathHooks, kBothFills,
       [&](auto& dc) { return dc.FillPath(triangle, Brush::Solid(kBlack), FillMode::Winding); }, {"DrvFillPath"},
       FP_WINDINGMODE},
      {"outline and inside", kPathHooks, kBothFills,
       [&](auto& dc) { return dc.StrokeAndFillPath(triangle, Pen::Solid(kBlack), Brush::Solid(kBlack)); },
       {"DrvStrokeAndFillPath"}, FP_ALTERNATEMODE},
      {"outline and inside, taken apart", HOOK_STROKEPATH | HOOK_FILLPATH, kBothFills,
       [&](auto& dc) { return dc.StrokeAndFillPath(triangle, Pen::Solid(kBlack), Brush::Solid(kBlack)); },
       {"DrvFillPath", "DrvStrokePath"}, FP_ALTERNATEMODE},
      {"a fill without path hooks", HOOK_BITBLT, kBothFills,
       [&](auto& dc) { return dc.FillPath(triangle, Brush::Solid(kBlack)); }, {"DrvBitBlt"}},
      {"nothing of it hooked", 0, kBothFills,
       [&](auto& dc) { return dc.StrokeAndFillPath(triangle, Pen::Solid(kBlack), Brush::Solid(kBlack)); }, {}},
  };
  // The journal is cleared and a fresh page opened for each case, so CallNames lists only that
  // case's calls.
  for (const Case& c : cases) {
    journal().Clear();
    TestDriverSettings settings;
    settings.hooks = c.hooks;
    settings.graphicsCaps = c.caps;
    auto dc = OpenPage(settings);
    // Even the case with nothing hooked must succeed while making no driver call at all.
    ASSERT_TRUE(c.draw(*dc)) << c.what;
    EXPECT_EQ(CallNames(), c.calls) << c.what;
    for (const DrawRecord& r : journal().draws) {
      // Only the fill calls carry fill options, so only those are checked.
      if (r.call == "DrvFillPath" || r.call == "DrvStrokeAndFillPath") {
        EXPECT_EQ(r.fillOptions, c.fillOptions) << c.what;
      }
    }
  }
}

// A wide stroke the device leaves to the engine reaches it as outlines to
// fill by the winding rule: one per open figure, two per closed one (its
// outer and inner edge), whatever its corners, not a piece per segment and
// per join.
TEST_F(PathDriverTest, AWideStrokeComesAsOneOutlinePerSideOfEachFigure) {
  Path zigzag;
  zigzag.MoveTo(4, 10);
  // Twenty segments, with x stepping by 3 while y swaps between 40 and 10, end at (64, 10); that
  // gives nineteen joins, which must not add outlines.
  for (int i = 1; i <= 20; ++i) zigzag.LineTo(4 + 3 * i, i % 2 ? 40 : 10);
  Path triangle;
  triangle.MoveTo(6, 6).LineTo(56, 6).LineTo(6, 40).Close();
  const struct {
    const char* what;
    Path path;
    ULONG join, cap;
    size_t outlines;
  } cases[] = {
      {"open, round joins and caps", zigzag, JOIN_ROUND, ENDCAP_ROUND, 1},
      {"open, miter joins, square caps", zigzag, JOIN_MITER, ENDCAP_SQUARE, 1},
      {"open, bevel joins, butt caps", zigzag, JOIN_BEVEL, ENDCAP_BUTT, 1},
      {"closed, round joins", triangle, JOIN_ROUND, ENDCAP_ROUND, 2},
      {"closed, miter joins", triangle, JOIN_MITER, ENDCAP_BUTT, 2},
  };
  // Every case widens the pen by 6, and none of them offers GCAPS_GEOMETRICWIDE, so the widening
  // is left to the engine.
  for (const auto& c : cases) {
    journal().Clear();
    TestDriverSettings settings;
    settings.hooks = kPathHooks;
    settings.graphicsCaps = kBothFills;
    auto dc = OpenPage(settings);
    Pen pen = Pen::Solid(kBlack, 6);
    pen.join = c.join;
    pen.cap = c.cap;
    ASSERT_TRUE(dc->StrokePath(c.path, pen)) << c.what;
    // The widened stroke arrives as a single fill and never as a stroke.
    ASSERT_EQ(CallNames(), std::vector<std::string>{"DrvFillPath"}) << c.what;
    size_t outlines = 0;
    // Each outline starts with a PD_BEGINSUBPATH record, so counting those flags counts the
    // outlines.
    for (const PathRecord& record : journal().draws[0].path) outlines += (record.flags & PD_BEGINSUBPATH) != 0;
    EXPECT_EQ(outlines, c.outlines) << c.what;
  }
}

TEST_F(PathDriverTest, PlainLinesComeAsDrvLineToWithTheirMix) {
  TestDriverSettings settings;
  settings.hooks = kPathHooks;
  // GCAPS_GEOMETRICWIDE is offered without either fill rule.
  settings.graphicsCaps = GCAPS_GEOMETRICWIDE;
  auto dc = OpenPage(settings);
  // The two clip pieces leave a gap between x 10 and x 20, and the line crosses that gap.
  dc->SetClip({{0, 0, 10, 48}, {20, 0, 64, 48}});
  dc->SetMix(R2_XORPEN);
  // The line runs from right to left, and DrvLineTo keeps that direction.
  ASSERT_TRUE(dc->Line({30, 12}, {3, 5}, Pen::Solid(RGB(1, 2, 3))));
  ASSERT_EQ(journal().draws.size(), 1u);
  const DrawRecord& r = journal().draws[0];
  EXPECT_EQ(r.call, "DrvLineTo");
  EXPECT_EQ(r.lineFrom.x, 30);
  EXPECT_EQ(r.lineFrom.y, 12);
  EXPECT_EQ(r.lineTo.x, 3);
  EXPECT_EQ(r.lineTo.y, 5);
  // The bounds take in both ends with right and bottom exclusive: the points (3, 5) and (30, 12)
  // give {3, 5, 31, 13}.
  EXPECT_TRUE(SameRect(r.lineBounds, {3, 5, 31, 13}));
  // The XOR mix set above applies to both foreground and background.
  EXPECT_EQ(r.mix, R2_XORPEN | (R2_XORPEN << 8));
  EXPECT_EQ(r.solidColor, RGB(1, 2, 3));
  EXPECT_EQ(r.complexity, DC_COMPLEX) << "the gap in the clip crosses the line";
  // The complex clip as a path: one closed rectangle per piece.
  ASSERT_EQ(r.clipPath.size(), 0u) << "DrvLineTo does not ask for it";
  journal().draws.clear();
  // This stroke does ask for the clip, so its clip path can be checked against its clip
  // rectangles.
  ASSERT_TRUE(dc->StrokePath(Path().MoveTo(0, 1).LineTo(40, 1), Pen::Solid(kBlack, 2)));
  ASSERT_FALSE(journal().draws.empty());
  const DrawRecord& fill = journal().draws[0];
  // One closed figure matches each clip rectangle, and they come in the same order.
  ASSERT_EQ(fill.clipPath.size(), fill.clipRects[CD_ANY].size());
  for (size_t i = 0; i < fill.clipPath.size(); ++i) {
    const RECTL& rect = fill.clipRects[CD_ANY][i];
    const PathRecord& piece = fill.clipPath[i];
    EXPECT_EQ(piece.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    ASSERT_EQ(piece.points.size(), 4u);
    // Points 0 and 2 are opposite corners, top-left and bottom-right, in FIX units.
    EXPECT_TRUE(Same(piece.points[0], Fix(rect.left, rect.top)));
    EXPECT_TRUE(Same(piece.points[2], Fix(rect.right, rect.bottom)));
  }
}

TEST_F(PathDriverTest, RefusedFillsArePaintedThroughAClipOfTheirPixels) {
  std::vector<POINTL> star{{32, 2}, {50, 46}, {4, 16}, {60, 16}, {14, 46}};
  // The reference: the same star filled by the engine on its own bitmap.
  long expected = EngineCount(64, 48, [&](auto& dc) {
    dc.Polygon(star, Pen::None(), Brush::Solid(kBlack), FillMode::Winding);
  });
  // The star must cover enough pixels for the area comparison to mean something.
  ASSERT_GT(expected, 500);
  struct Case {
    FLONG hooks;
    std::vector<std::string> calls;
  } cases[] = {
      {HOOK_FILLPATH | HOOK_PAINT | HOOK_BITBLT, {"DrvFillPath", "DrvPaint"}},
      {HOOK_FILLPATH | HOOK_BITBLT, {"DrvFillPath", "DrvBitBlt"}},
  };
  for (const Case& c : cases) {
    journal().Clear();
    TestDriverSettings settings;
    settings.hooks = c.hooks;
    settings.graphicsCaps = kBothFills;
    // kRefusePaths makes the test driver fail its path calls, and kDraw makes it draw what it does
    // accept, so the page ends up holding pixels.
    settings.flags = kRefusePaths | kDraw;
    auto dc = OpenPage(settings);
    ASSERT_TRUE(dc->Polygon(star, Pen::None(), Brush::Solid(kBlack), FillMode::Winding));
    // After the refused DrvFillPath the engine falls back to DrvPaint when it is hooked, and
    // otherwise to DrvBitBlt.
    ASSERT_EQ(CallNames(), c.calls);
    const DrawRecord& paint = journal().draws[1];
    EXPECT_EQ(paint.complexity, DC_COMPLEX);
    long area = 0;
    // The areas of the clip rectangles add up to the reference count of pixels.
    for (const RECTL& rect : paint.clipRects[CD_RIGHTDOWN]) area += Area(rect);
    EXPECT_EQ(area, expected) << "the clip is the fill's pixels";
    if (paint.call == "DrvBitBlt") {
      // 0xF0F0 is PATCOPY in both halves of the ROP4, so the brush is copied wherever the clip
      // allows.
      EXPECT_EQ(paint.rop4, 0xF0F0u);
    } else {
      EXPECT_EQ(paint.mix, kCopyPen);
    }
    ASSERT_TRUE(dc->EndPage());
    // The page the driver drew holds exactly the reference's black pixels.
    EXPECT_EQ(BlackPixels(journal().pages.back(), journal().pageStride, {0, 0, 64, 48}), expected);
  }
}

TEST_F(PathDriverTest, RefusedStrokeAndFillIsDrawnWhereTheDriverLeftItsScanPointer) {
  TestDriverSettings settings;
  // On a DriverMemory surface the engine draws into memory that the driver owns.
  settings.surfaceKind = SurfaceKind::DriverMemory;
  settings.hooks = HOOK_STROKEANDFILLPATH;
  settings.graphicsCaps = kBothFills;
  settings.flags = kRefusePaths;
  // The driver leaves its scan pointer 10 rows further down the memory.
  settings.scanOffsetY = 10;
  auto dc = OpenPage(settings);
  // Outline and inside together cover x 4 to 20 and y 4 to 12, both ends included: 17 by 9 pixels.
  ASSERT_TRUE(dc->Rectangle({4, 4, 20, 12}, Pen::Solid(kBlack), Brush::Solid(kBlack)));
  ASSERT_TRUE(dc->EndPage());
  EXPECT_EQ(CallNames(), std::vector<std::string>{"DrvStrokeAndFillPath"});
  // Inside and outline: 17 x 9 pixels, 10 rows further down the memory.
  LONG stride = journal().pageStride;
  // Moved down by the 10-row offset, the box spans y 14 to 22, which is {4, 14, 21, 23} with
  // exclusive ends.
  EXPECT_EQ(BlackPixels(journal().pages.back(), stride, {4, 14, 21, 23}), 17 * 9);
  // The whole page holds no more than that, so nothing was drawn at the unmoved place.
  EXPECT_EQ(BlackPixels(journal().pages.back(), stride, {0, 0, 64, 48}), 17 * 9);
}

TEST_F(PathDriverTest, HatchBrushesAreRealisedWithTheirStyle) {
  struct Case {
    const char* what;
    DWORD flags;
    SIZEL size;
    BYTE firstRow;
  } cases[] = {
      {"the engine's hatches", 0, {8, 8}, 0x7E},
      {"numbers where the driver's hatches would be", kNumberedPatterns, {8, 8}, 0x7E},
      {"the driver's own hatches", kOwnHatches, {16, 16}, 0x00},
  };
  // Each case changes only the driver flags for hatches, and checks what the realisation and the
  // blit receive.
  for (const Case& c : cases) {
    journal().Clear();
    TestDriverSettings settings;
    settings.hooks = HOOK_BITBLT;
    settings.flags = c.flags;
    auto dc = OpenPage(settings);
    // A diagonal-cross hatch with red lines on a dark blue background, copied as a pattern.
    ASSERT_TRUE(dc->PatBlt({0, 0, 16, 16}, Brush::Hatched(HS_DIAGCROSS, RGB(200, 0, 0), RGB(0, 0, 90)),
                           ROP3_PATCOPY)) << c.what;
    // The driver asks for the realisation while it looks at the brush.
    ASSERT_EQ(CallNames(), (std::vector<std::string>{"DrvRealizeBrush", "DrvBitBlt"})) << c.what;
    const DrawRecord& realize = journal().draws[0];
    const DrawRecord& blt = journal().draws[1];
    // A hatched brush is not solid, so both colour fields carry BRUSHOBJ_NOT_SOLID.
    EXPECT_EQ(blt.solidColor, BRUSHOBJ_NOT_SOLID) << c.what;
    EXPECT_EQ(blt.brushColor, BRUSHOBJ_NOT_SOLID) << c.what;
    // The realised pattern is 8 pixels wide for the engine's hatches and 16 for the driver's own.
    EXPECT_EQ(blt.realizedPattern.cx, c.size.cx) << c.what;
    EXPECT_EQ(realize.hatch, HS_DIAGCROSS) << c.what;
    // A hatch is always realised from a 1bpp source.
    EXPECT_EQ(realize.sourceFormat, BMF_1BPP) << c.what;
    ASSERT_FALSE(realize.patternRows.empty()) << c.what;
    EXPECT_EQ(realize.patternRows[0], c.firstRow) << c.what;
    // Index 0 is the line colour, index 1 the background, in the device's RGB palette.
    ASSERT_GE(realize.translated.size(), 2u) << c.what;
    EXPECT_EQ(realize.translated[0], RGB(200, 0, 0)) << c.what;
    EXPECT_EQ(realize.translated[1], RGB(0, 0, 90)) << c.what;
  }
  // A pattern brush is realised as a pattern.
  journal().Clear();
  TestDriverSettings settings;
  settings.hooks = kPathHooks;
  settings.graphicsCaps = kBothFills;
  auto dc = OpenPage(settings);
  // An all-zero 8 by 8 1bpp image whose rows are padded to 4 bytes, making 8 * 4 bytes in all.
  BYTE bits[8 * 4] = {};
  engine::Image image;
  image.width = image.height = 8;
  image.format = BMF_1BPP;
  image.bits = bits;
  image.stride = 4;
  ASSERT_TRUE(dc->FillPath(Path().MoveTo(0, 0).LineTo(10, 0).LineTo(0, 10).Close(), Brush::Pattern(image)));
  ASSERT_EQ(CallNames(), (std::vector<std::string>{"DrvRealizeBrush", "DrvFillPath"}));
  // A hatch value of HS_DDI_MAX tells DrvRealizeBrush that the brush is a pattern, not a hatch.
  EXPECT_EQ(journal().draws[0].hatch, HS_DDI_MAX);
  EXPECT_EQ(journal().draws[1].realizedPattern.cx, 8);
}

TEST_F(PathDriverTest, BandsGetThePathInBandCoordinates) {
  TestDriverSettings settings;
  settings.hooks = kPathHooks;
  settings.graphicsCaps = kBothFills;
  settings.height = 48;
  // A 48-row page in bands of 16 rows makes three bands.
  settings.bandHeight = 16;
  auto dc = OpenPage(settings);
  // The shape spans y 10 to 20, so it crosses from band 0 into band 1.
  ASSERT_TRUE(dc->FillPath(Path().MoveTo(4, 10).LineTo(40, 10).LineTo(40, 20).Close(), Brush::Solid(kBlack)));
  ASSERT_TRUE(dc->EndPage());
  // The shape reaches bands 0 and 1 only.
  auto fills = Calls("DrvFillPath");
  ASSERT_EQ(fills.size(), 2u);
  for (int band = 0; band < 2; ++band) {
    EXPECT_EQ(fills[band].bandTop, 16 * band);
    // Each band sees the path moved up by its top: in band 1 the first point's y is 10 - 16 = -6.
    EXPECT_TRUE(Same(fills[band].path[0].points[0], Fix(4, 10 - 16 * band)));
  }
  // Drawn by the engine, the banded page is the page drawn at once.
  auto draw = [](engine::DeviceContext& dc) {
    // A wide dashed curve and a thin diagonal line both cross every band boundary.
    Pen pen = Pen::Solid(kBlack, 5);
    pen.style = Pen::Style::Dash;
    dc.StrokePath(Path().MoveTo(2, 2).BezierTo({60, 0}, {0, 60}, {60, 45}), pen);
    dc.Line({0, 47}, {63, 0}, Pen::Solid(kBlack));
  };
  journal().Clear();
  TestDriverSettings plain;
  plain.height = 48;
  auto whole = OpenPage(plain);
  draw(*whole);
  ASSERT_TRUE(whole->EndPage());
  // The page is copied here, because the banded page is appended to the same journal afterwards.
  std::vector<BYTE> expected = journal().pages.back();
  plain.bandHeight = 16;
  auto banded = OpenPage(plain);
  draw(*banded);
  ASSERT_TRUE(banded->EndPage());
  // Drawn in bands, the page's bytes must equal those of the page drawn at once.
  EXPECT_EQ(journal().pages.back(), expected);
  EXPECT_GT(BlackPixels(expected, journal().pageStride, {0, 0, 64, 48}), 300);
}

// A driver that strokes and fills through the engine on its device-managed
// surface gets the page the engine draws on its own bitmap.
TEST_F(PathDriverTest, PathsHandedBackByADeviceSurfaceMatchTheEngineBitmap) {
  // The journal is cleared, the same star, line and inverted square are drawn, and the bytes of
  // the last page come back.
  auto draw = [&](const TestDriverSettings& settings) {
    journal().Clear();
    auto dc = OpenPage(settings);
    std::vector<POINTL> star{{32, 2}, {50, 46}, {4, 16}, {60, 16}, {14, 46}};
    EXPECT_TRUE(dc->Polygon(star, Pen::Solid(kBlack), Brush::Hatched(HS_FDIAGONAL, kBlack), FillMode::Winding));
    EXPECT_TRUE(dc->Line({0, 0}, {63, 40}, Pen::Solid(kBlack)));
    // R2_NOT inverts what is already there, so the square's result depends on the pixels drawn
    // before it.
    dc->SetMix(R2_NOT);
    EXPECT_TRUE(dc->FillPath(Path().MoveTo(10, 10).LineTo(30, 10).LineTo(30, 30).Close(), Brush::Solid(kBlack)));
    EXPECT_TRUE(dc->EndPage() && dc->EndDoc());
    return journal().pages.back();
  };
  TestDriverSettings plain;
  // With default settings the engine draws on its own bitmap, and that page is the reference.
  std::vector<BYTE> expected = draw(plain);
  TestDriverSettings device;
  device.surfaceKind = SurfaceKind::DeviceSurface;
  device.hooks = kPathHooks | HOOK_BITBLT | HOOK_COPYBITS;
  device.graphicsCaps = kBothFills;
  // kDraw and kReadableDevice are the test driver's flags for a device surface it draws itself.
  device.flags = kDraw | kReadableDevice;
  EXPECT_EQ(draw(device), expected);
  // The path calls really did reach the driver, so the equal pages do not come from the engine
  // drawing alone.
  EXPECT_FALSE(Calls("DrvStrokeAndFillPath").empty());
  EXPECT_FALSE(Calls("DrvLineTo").empty());
}

}  // namespace
}  // namespace k460::testing
