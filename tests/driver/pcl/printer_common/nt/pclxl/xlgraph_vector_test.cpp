// Lines, paths, pens, brushes and clips as an application draws them:
// xlgraph loaded by name and driven through the engine's device context,
// its output read back with the PCL XL reader.
#include <set>

#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_engine_page.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlpath_decode.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace xltest {
namespace {

using k460::engine::Brush;
using k460::engine::DeviceContext;
using k460::engine::FillMode;
using k460::engine::Image;
using k460::engine::Path;
using k460::engine::Pen;
using k460::engine::RGB;

// Starts from Pen::Solid so the pen keeps whatever width that gives it, then replaces only the
// style and the dash array; the dash case passes Style::Custom with {3, 1}.
Pen Cosmetic(COLORREF color, Pen::Style style = Pen::Style::Solid, std::vector<FLOATL> dashes = {}) {
  Pen pen = Pen::Solid(color);
  pen.style = style;
  pen.dashes = std::move(dashes);
  return pen;
}

// An 8 x 8 one-bit pattern: a diagonal of the first colour on the second.
struct Diagonal {
  // Eight rows of four bytes, matching the stride of 4 handed to Brush::Pattern; only the first
  // byte of each row carries pixels, and the other three stay zero.
  std::uint8_t bits[8 * 4]{};
  Diagonal() {
    // Each row clears exactly one bit, moving one place right per row: row 0 clears bit 7 and row
    // 3 clears bit 4, giving 0xEF after the cast. The cast keeps the low eight bits of the
    // negative int that ~ produces.
    for (int y = 0; y < 8; ++y) bits[4 * y] = static_cast<std::uint8_t>(~(0x80 >> y));
  }
  // The palette lists ink first and paper second, so the cleared diagonal bits draw in ink; in the
  // tests the ink is black and the paper white, which comes back as PaletteData (0, 255).
  Brush brush(COLORREF ink, COLORREF paper) const { return Brush::Pattern({8, 8, BMF_1BPP, bits, 4, true, {ink, paper}}); }
};

// Relative to (100, 100), its steps are (200, 0) and (-100, 150), which do not fit in signed
// bytes; every fill of it therefore expects PointType 3 with data[8], that is two points of two
// 16-bit coordinates.
const std::vector<POINTL> kTriangle{{100, 100}, {300, 100}, {200, 250}};

using XlVectorTest = XlEngineTest;

// Each case draws on a fresh page, and the whole decoded drawing stream is compared in order, so
// any extra, missing or reordered state operator fails the case.
TEST_F(XlVectorTest, EachCallBecomesItsPathOperators) {
  // Declared outside the table because the pattern case's lambda captures it by reference; it has
  // to live through the loop below.
  Diagonal diagonal;
  // One call to make on the device context and the exact operator lines the reader must decode
  // from it.
  struct Case {
    const char* name;
    Draw draw;
    Lines items;
  } cases[] = {
      {"a thin line between whole pixels",
       [](DeviceContext& dc) { EXPECT_TRUE(dc.Line({100, 100}, {300, 150}, Cosmetic(0))); },
       {"SetROP ROP3=ubyte(240)", "SetClipToPage", "SetLineDash SolidLine=ubyte(0)", "NewPath",
        "SetPenSource GrayLevel=ubyte(0)", "SetPenWidth PenWidth=uint16(1)", "SetCursor Point=sint16_xy(100, 100)",
        "LinePath EndPoint=sint16_xy(300, 150)", "PaintPath"}},
      {"a polyline of short steps: signed bytes",
       [](DeviceContext& dc) {
         // The steps (100, 50), (127, 0) and (0, -127) all fit in a signed byte, so three points
         // go as PointType 1 in data[6], one byte per coordinate.
         EXPECT_TRUE(dc.Polyline({{100, 100}, {200, 150}, {327, 150}, {327, 23}}, Cosmetic(RGB(128, 128, 128))));
       },
       {"SetClipToPage", "SetROP ROP3=ubyte(240)", "SetBrushSource NullBrush=ubyte(0)",
        "SetPenSource GrayLevel=ubyte(128)", "SetPenWidth PenWidth=uint16(1)", "SetLineDash SolidLine=ubyte(0)",
        "NewPath", "SetCursor Point=sint16_xy(100, 100)",
        "LineRelPath NumberOfPoints=uint16(3) PointType=ubyte(1) data[6]", "PaintPath"}},
      {"one step of 128 makes the whole run 16-bit",
       [](DeviceContext& dc) { EXPECT_TRUE(dc.Polyline({{100, 100}, {200, 150}, {328, 150}}, Cosmetic(0))); },
       {"SetClipToPage", "SetROP ROP3=ubyte(240)", "SetBrushSource NullBrush=ubyte(0)",
        "SetPenSource GrayLevel=ubyte(0)", "SetPenWidth PenWidth=uint16(1)", "SetLineDash SolidLine=ubyte(0)",
        "NewPath", "SetCursor Point=sint16_xy(100, 100)",
        "LineRelPath NumberOfPoints=uint16(2) PointType=ubyte(3) data[8]", "PaintPath"}},
      {"a Bezier curve",
       [](DeviceContext& dc) {
         // Four points make one curve: the first becomes the cursor, and the other three become
         // the two control points and the end point of a single BezierPath.
         EXPECT_TRUE(dc.PolyBezier({{100, 100}, {150, 50}, {250, 150}, {300, 100}}, Cosmetic(0)));
       },
       {"SetClipToPage", "SetROP ROP3=ubyte(240)", "SetBrushSource NullBrush=ubyte(0)",
        "SetPenSource GrayLevel=ubyte(0)", "SetPenWidth PenWidth=uint16(1)", "SetLineDash SolidLine=ubyte(0)",
        "NewPath", "SetCursor Point=sint16_xy(100, 100)",
        "BezierPath ControlPoint1=sint16_xy(150, 50) ControlPoint2=sint16_xy(250, 150) EndPoint=sint16_xy(300, 100)",
        "PaintPath"}},
      {"a dash of 3 and a gap of 1: shares of a hundred",
       [](DeviceContext& dc) {
         // The dash array {3, 1} sums to 4, so the dash is 3/4 = 75 and the gap 1/4 = 25 of a
         // hundred. The steps (100, 0) and (0, 100) fit in signed bytes, giving data[4].
         EXPECT_TRUE(dc.Polyline({{100, 100}, {200, 100}, {200, 200}}, Cosmetic(0, Pen::Style::Custom, {3, 1})));
       },
       {"SetClipToPage", "SetROP ROP3=ubyte(240)", "SetBrushSource NullBrush=ubyte(0)",
        "SetPenSource GrayLevel=ubyte(0)", "SetPenWidth PenWidth=uint16(1)",
        "SetLineDash LineDashStyle=uint16_array[2](75, 25)", "NewPath", "SetCursor Point=sint16_xy(100, 100)",
        "LineRelPath NumberOfPoints=uint16(2) PointType=ubyte(1) data[4]", "PaintPath"}},
      {"an even-odd fill without outline",
       [](DeviceContext& dc) { EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Solid(RGB(0, 0, 255)))); },
       {"SetClipToPage", "NewPath", "SetROP ROP3=ubyte(240)", 
        "SetBrushSource GrayLevel=ubyte(25)", "SetPenSource NullPen=ubyte(0)", "SetFillMode FillMode=ubyte(1)",
        "SetCursor Point=sint16_xy(100, 100)", "LineRelPath NumberOfPoints=uint16(2) PointType=ubyte(3) data[8]",
        "CloseSubPath", "PaintPath"}},
      {"a winding fill",
       [](DeviceContext& dc) {
         // Identical to the even-odd case except for FillMode::Winding, which turns FillMode 1
         // into 0.
         EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Solid(RGB(0, 0, 255)), FillMode::Winding));
       },
       {"SetClipToPage", "NewPath", "SetROP ROP3=ubyte(240)", 
        "SetBrushSource GrayLevel=ubyte(25)", "SetPenSource NullPen=ubyte(0)", "SetFillMode FillMode=ubyte(0)",
        "SetCursor Point=sint16_xy(100, 100)", "LineRelPath NumberOfPoints=uint16(2) PointType=ubyte(3) data[8]",
        "CloseSubPath", "PaintPath"}},
      {"a filled shape with a thin outline",
       [](DeviceContext& dc) {
         // The red pen comes out as gray 76 and the green brush as gray 153. The outline needs
         // SetPenWidth and SetLineDash, which the null-pen fills omit.
         EXPECT_TRUE(dc.Polygon(kTriangle, Cosmetic(RGB(255, 0, 0)), Brush::Solid(RGB(0, 255, 0))));
       },
       {"SetClipToPage", "NewPath", "SetROP ROP3=ubyte(240)", 
        "SetBrushSource GrayLevel=ubyte(153)", "SetPenSource GrayLevel=ubyte(76)", "SetPenWidth PenWidth=uint16(1)",
        "SetLineDash SolidLine=ubyte(0)", "SetFillMode FillMode=ubyte(1)", "SetCursor Point=sint16_xy(100, 100)",
        "LineRelPath NumberOfPoints=uint16(2) PointType=ubyte(3) data[8]", "CloseSubPath", "PaintPath"}},
      {"a pattern brush: downloaded three times its size under pattern copy",
       [&](DeviceContext& dc) {
         // The 8 x 8 pattern is expected at DestinationSize 24 x 24. Its data is 8 bytes, one per
         // row: the three zero padding bytes of each four-byte row are not sent (PadBytesMultiple
         // 1).
         EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), diagonal.brush(RGB(0, 0, 0), RGB(255, 255, 255))));
       },
       {"SetClipToPage", "NewPath", "SetROP ROP3=ubyte(240)",
        "SetColorSpace ColorSpace=ubyte(1) PaletteDepth=ubyte(2) PaletteData=ubyte_array[2](0, 255)",
        "BeginRastPattern ColorMapping=ubyte(1) ColorDepth=ubyte(0) SourceWidth=uint16(8) SourceHeight=uint16(8) "
        "DestinationSize=uint16_xy(24, 24) PatternDefineID=sint16(10) PatternPersistence=ubyte(2)",
        "ReadRastPattern StartLine=uint16(0) BlockHeight=uint16(8) CompressMode=ubyte(0) PadBytesMultiple=ubyte(1) "
        "BlockByteLength=uint32(8) data[8]",
        "EndRastPattern", "SetBrushSource PatternSelectID=sint16(10)", "SetPenSource NullPen=ubyte(0)",
        "SetFillMode FillMode=ubyte(1)", "SetCursor Point=sint16_xy(100, 100)",
        "LineRelPath NumberOfPoints=uint16(2) PointType=ubyte(3) data[8]", "CloseSubPath", "PaintPath"}},
      {"a black mix draws the pen black with pattern copy",
       [](DeviceContext& dc) {
         // The mix set here applies to the next call: the 200-gray pen is expected as GrayLevel 0,
         // and the ROP remains 240.
         dc.SetMix(R2_BLACK);
         EXPECT_TRUE(dc.Polyline({{100, 100}, {200, 150}, {250, 150}}, Cosmetic(RGB(200, 200, 200))));
       },
       {"SetClipToPage", "SetROP ROP3=ubyte(240)", "SetBrushSource NullBrush=ubyte(0)",
        "SetPenSource GrayLevel=ubyte(0)", "SetPenWidth PenWidth=uint16(1)", "SetLineDash SolidLine=ubyte(0)",
        "NewPath", "SetCursor Point=sint16_xy(100, 100)",
        "LineRelPath NumberOfPoints=uint16(2) PointType=ubyte(1) data[4]", "PaintPath"}},
      {"mix 16 (white) is ROP 0xFF",
       [](DeviceContext& dc) {
         // R2_WHITE is expected as ROP3 255, while the black brush gray is still sent as GrayLevel
         // 0.
         dc.SetMix(R2_WHITE);
         EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Solid(0)));
       },
       {"SetClipToPage", "NewPath", "SetROP ROP3=ubyte(255)", 
        "SetBrushSource GrayLevel=ubyte(0)", "SetPenSource NullPen=ubyte(0)", "SetFillMode FillMode=ubyte(1)",
        "SetCursor Point=sint16_xy(100, 100)", "LineRelPath NumberOfPoints=uint16(2) PointType=ubyte(3) data[8]",
        "CloseSubPath", "PaintPath"}},
  };
  // PrintPage is called once per case with fresh engine defaults, so neither the mix nor the
  // graphics state of one case carries into the next.
  for (const Case& c : cases) {
    // Labels any failure inside the loop with the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DrawingItems(PrintPage(EngineDefaults(), c.draw)), c.items);
  }
}

// Operators of the items, without their attributes.
Lines Names(const Lines& items) {
  // An item without a space has find return npos, so substr keeps the whole item; this is how bare
  // operators such as "PaintPath" stay intact.
  Lines names;
  for (const auto& item : items) names.push_back(item.substr(0, item.find(' ')));
  return names;
}

// Two identical blue fills on each of two pages. Within a page, the second fill must omit the
// clip, ROP and brush that the first one sent; the next page must send them again.
TEST_F(XlVectorTest, UnchangedStateIsNotSentAgainWithinAPageAndIsSentOnTheNext) {
  auto twoFills = [](DeviceContext& dc) {
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Solid(RGB(0, 0, 255))));
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Solid(RGB(0, 0, 255))));
  };
  std::vector<Lines> pages = PageDrawings(PrintPages(EngineDefaults(), {twoFills, twoFills}));
  ASSERT_EQ(pages.size(), 2u);
  // The tail both fills share; the pen source and fill mode go out with every path.
  const Lines path{"SetPenSource", "SetFillMode", "SetCursor", "LineRelPath", "CloseSubPath", "PaintPath"};
  Lines first{"SetClipToPage", "NewPath", "SetROP", "SetBrushSource"};
  first.insert(first.end(), path.begin(), path.end());
  Lines second{"NewPath"};  // clip, ROP and brush gray are in place
  second.insert(second.end(), path.begin(), path.end());
  Lines both = first;
  both.insert(both.end(), second.begin(), second.end());
  // Both pages must match the same list exactly; a page that kept the previous page's state would
  // drop the leading clip, ROP and brush.
  for (const Lines& page : pages) EXPECT_EQ(Names(page), both) << "each page starts knowing nothing";
}

// Collects only the SetClip operators: an unchanged clip must not be sent again, and a changed one
// is sent once for the calls after it.
TEST_F(XlVectorTest, ClipsAreSentWhenTheyChange) {
  std::string bytes = PrintPage(EngineDefaults(), [](DeviceContext& dc) {
    Brush gray = Brush::Solid(RGB(128, 128, 128));
    dc.SetClip({{150, 60, 400, 300}});  // cuts the triangle
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), gray));
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), gray));
    // Two rectangles: a complex region, sent once as its outline for both calls.
    dc.SetClip({{50, 60, 150, 300}, {200, 60, 400, 300}});
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), gray));
    EXPECT_TRUE(dc.Polyline({{100, 100}, {300, 200}, {320, 200}}, Cosmetic(0)));
    dc.ResetClip();
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), gray));
  });
  Lines clips;
  for (const auto& item : DrawingItems(bytes))
    if (item.starts_with("SetClip")) clips.push_back(item);
  // The first box matches the clip rectangle intersected with the triangle's bounds (x 100..300, y
  // 100..250), which gives 150..300 by 100..250, with right and bottom one past the last pixel.
  // Three items cover six calls.
  EXPECT_EQ(clips, (Lines{"SetClipRectangle BoundingBox=sint16_box(150, 100, 301, 251) ClipRegion=ubyte(0)",
                          "SetClipReplace ClipRegion=ubyte(0)", "SetClipToPage"}));
  // The complex clip's outline is drawn with no brush and a thin black pen,
  // its two rectangles as two closed figures.
  Lines names = Names(DrawingItems(bytes));
  // If SetClipReplace is missing, replace is names.end() and the slice below fails the comparison.
  auto replace = std::find(names.begin(), names.end(), "SetClipReplace");
  // Guarantees that replace - 11 stays inside the vector before the slice is built.
  ASSERT_GE(replace - names.begin(), 11);
  EXPECT_EQ(Lines(replace - 11, replace),
            (Lines{"NewPath", "SetColorSpace", "SetBrushSource", "SetPenSource", "SetPenWidth", "SetCursor",
                   "LineRelPath", "CloseSubPath", "SetCursor", "LineRelPath", "CloseSubPath"}));
}

// A 20-pixel pen must not reach the printer as a pen width: the engine turns the line into an
// outline, which comes back as one painted path.
TEST_F(XlVectorTest, WideLinesAreWidenedByTheEngineAndComeBackAsFills) {
  std::string bytes = PrintPage(EngineDefaults(), [](DeviceContext& dc) {
    EXPECT_TRUE(dc.Polyline({{100, 100}, {300, 100}}, Pen::Solid(RGB(0, 0, 0), 20)));
  });
  Lines names = Names(DrawingItems(bytes));
  EXPECT_EQ(std::count(names.begin(), names.end(), "SetPenWidth"), 0) << "no wide pen is sent";
  auto painted = PaintedPaths(bytes);
  ASSERT_EQ(painted.size(), 1u);
  // The outline is filled with the pen's black and drawn with no pen.
  EXPECT_EQ(painted[0].brush, "SetBrushSource GrayLevel=ubyte(0)");
  EXPECT_EQ(painted[0].pen, "SetPenSource NullPen=ubyte(0)");
  // The outline of a 20-pixel line with round ends.
  auto b = painted[0].Bounds();
  EXPECT_NEAR(b[0], 90, 1);
  EXPECT_NEAR(b[1], 90, 1);
  EXPECT_NEAR(b[2], 310, 1);
  EXPECT_NEAR(b[3], 110, 1);
  EXPECT_EQ(First(DrawingItems(bytes), "SetFillMode"), "SetFillMode FillMode=ubyte(0)") << "winding";
}

TEST_F(XlVectorTest, AHatchOverThePageIsItsPatternAtItsOwnSize) {
  std::string bytes = PrintPage(EngineDefaults(), [](DeviceContext& dc) {
    // R2_MASKPEN is expected to come out as ROP3 160.
    dc.SetMix(R2_MASKPEN);
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Hatched(HS_DIAGCROSS, RGB(0, 0, 255))));
  });
  Lines items = DrawingItems(bytes);
  EXPECT_EQ(First(items, "SetROP"), "SetROP ROP3=ubyte(160)");
  EXPECT_EQ(First(items, "SetColorSpace"),
            "SetColorSpace ColorSpace=ubyte(1) PaletteDepth=ubyte(2) PaletteData=ubyte_array[2](25, 255)")
      << "the hatch's lines in the gray of blue, white between them";
  // Unlike the pattern brush, whose 8 x 8 source goes to 24 x 24, the hatch keeps DestinationSize
  // 8 x 8.
  EXPECT_EQ(First(items, "BeginRastPattern"),
            "BeginRastPattern ColorMapping=ubyte(1) ColorDepth=ubyte(0) SourceWidth=uint16(8) SourceHeight=uint16(8) "
            "DestinationSize=uint16_xy(8, 8) PatternDefineID=sint16(10) PatternPersistence=ubyte(2)");
  auto painted = PaintedPaths(bytes);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].brush, "SetBrushSource PatternSelectID=sint16(10)");
}

// The same brush used twice is downloaded twice, under the same ID 10 each time.
TEST_F(XlVectorTest, EveryUseOfAPatternDownloadsItAgain) {
  Diagonal diagonal;
  std::string bytes = PrintPage(EngineDefaults(), [&](DeviceContext& dc) {
    Brush brush = diagonal.brush(RGB(0, 0, 0), RGB(255, 255, 255));
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), brush));
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), brush));
    // A solid brush after a pattern sends its gray and the plain gray colour space again.
    EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Solid(0)));
  });
  Lines items = DrawingItems(bytes);
  EXPECT_EQ(Matching(items, "BeginRastPattern").size(), 2u);
  EXPECT_EQ(Matching(items, "SetBrushSource"),
            (Lines{"SetBrushSource PatternSelectID=sint16(10)", "SetBrushSource PatternSelectID=sint16(10)",
                   "SetBrushSource GrayLevel=ubyte(0)"}));
  // Only the last colour space is checked: the solid brush must return to plain gray, with no
  // palette attributes.
  EXPECT_EQ(Matching(items, "SetColorSpace").back(), "SetColorSpace ColorSpace=ubyte(1)");
}

// In raster graphics mode the engine draws the page band by band; only thin
// solid lines are the printer's, as one pixel-sized rectangle per step.
TEST_F(XlVectorTest, RasterGraphicsDrawsThinLinesAsRectanglesAndLeavesTheRestToTheEngine) {
  struct Case {
    const char* name;
    Draw draw;
    // Expected count of Rectangle operators in the job.
    size_t rectangles;  // Rectangle operators
    bool engineImage;   // the engine's pixels come back as an image
  } cases[] = {
      {"a thin solid polyline",
       [](DeviceContext& dc) { EXPECT_TRUE(dc.Polyline({{100, 100}, {140, 100}, {140, 110}}, Cosmetic(0))); }, 51,
       false},
      {"a fill", [](DeviceContext& dc) { EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Solid(0))); }, 0,
       true},
      {"a dashed line",
       [](DeviceContext& dc) {
         EXPECT_TRUE(dc.Polyline({{100, 100}, {140, 100}, {140, 110}}, Cosmetic(0, Pen::Style::Dash)));
       },
       0, true},
      {"a wide line",
       [](DeviceContext& dc) { EXPECT_TRUE(dc.Polyline({{100, 100}, {140, 100}}, Pen::Solid(0, 6))); }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The true argument selects raster graphics mode.
    std::string bytes = PrintPage(EngineDefaults(true), c.draw);
    Lines names = Names(DrawingItems(bytes));
    EXPECT_EQ(static_cast<size_t>(std::count(names.begin(), names.end(), "Rectangle")), c.rectangles);
    EXPECT_EQ(std::count(names.begin(), names.end(), "BeginImage") > 0, c.engineImage);
    // No case may reach the printer as a path, whatever else it sends.
    EXPECT_EQ(std::count(names.begin(), names.end(), "PaintPath"), 0);
  }
  // The rectangles of the polyline: its 41 + 10 pixels, in page coordinates.
  std::string bytes = PrintPage(EngineDefaults(true), cases[0].draw);
  Lines rects = Matching(DrawingItems(bytes), "Rectangle ");
  // The horizontal run covers x 100..140, 41 pixels; the vertical run shares its corner (140, 100)
  // and adds y 101..110, 10 pixels, for 51. That corner is rects[40], which is also where the down
  // step begins.
  ASSERT_EQ(rects.size(), 51u);
  EXPECT_EQ(rects.front(), "Rectangle BoundingBox=sint16_box(100, 100, 101, 101)");
  EXPECT_EQ(rects[40], "Rectangle BoundingBox=sint16_box(140, 100, 141, 101)");
  EXPECT_EQ(rects.back(), "Rectangle BoundingBox=sint16_box(140, 110, 141, 111)");
  // The rectangles are painted with the brush only.
  EXPECT_EQ(First(DrawingItems(bytes), "SetPenSource"), "SetPenSource NullPen=ubyte(0)");
  // A line over four bands: the engine hands it over once per band, and
  // each of its pixels is sent once, in the band it lies in.
  bytes = PrintPage(EngineDefaults(true), [](DeviceContext& dc) {
    // The vertical run covers y 1000..3500, 2501 pixels, and the final step adds (101, 3500), for
    // 2502.
    EXPECT_TRUE(dc.Polyline({{100, 1000}, {100, 3500}, {101, 3500}}, Cosmetic(0)));
  });
  rects = Matching(DrawingItems(bytes), "Rectangle ");
  EXPECT_EQ(rects.size(), 2502u);
  // All rectangles are distinct, so no pixel is sent twice across the band boundaries.
  EXPECT_EQ(std::set<std::string>(rects.begin(), rects.end()).size(), rects.size());
}

// The embedded data of every ReadRastPattern of the job.
std::vector<std::vector<std::uint8_t>> PatternData(const std::string& bytes) {
  using namespace k460::pclxl;
  std::vector<std::vector<std::uint8_t>> data;
  // Only Operator items are examined; any other alternative of the parsed item variant is skipped.
  for (const auto& item : ParseJob(bytes).items) {
    const auto* op = std::get_if<Operator>(&item);
    // dataOffset and dataLength index into the original job bytes, so each entry is a slice of
    // bytes rather than a decoded attribute.
    if (op && OperatorName(op->code) == "ReadRastPattern")
      data.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(op->dataOffset),
                        bytes.begin() + static_cast<std::ptrdiff_t>(op->dataOffset + op->dataLength));
  }
  return data;
}

// A pattern of 5 x 2 pixels in each format: indexed rows are copied without
// padding under a palette of the grays of the engine's colour table (as
// long as the format has indices), direct pixels become gray.
TEST_F(XlVectorTest, PatternBrushesOfEveryFormatAreDownloadedAsTheirRows) {
  // The expected palettes and direct rows use the same grays for these colours as the solid
  // brushes above: red 76, green 153, blue 25 and white 255.
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
  struct Case {
    const char* name;
    Image image;
    std::vector<std::uint8_t> bits;
    std::string colorSpace;
    // The header excludes the size and ID attributes, which are the same for every case and are
    // checked below.
    std::string header;  // ColorMapping and ColorDepth
    std::vector<std::uint8_t> rows;
  } cases[] = {
      {"1 bit", {5, 2, BMF_1BPP, nullptr, 4, true, {red, white}}, {0xA8, 0, 0, 0, 0x50, 0, 0, 0},
       "SetColorSpace ColorSpace=ubyte(1) PaletteDepth=ubyte(2) PaletteData=ubyte_array[2](76, 255)",
       "ColorMapping=ubyte(1) ColorDepth=ubyte(0)", {0xA8, 0x50}},
      {"4 bits", {5, 2, BMF_4BPP, nullptr, 4, true, {red, green, blue}}, {0x01, 0x20, 0x10, 0, 0x22, 0x11, 0x00, 0},
       "SetColorSpace ColorSpace=ubyte(1) PaletteDepth=ubyte(2) PaletteData=ubyte_array[16](76, 153, 25, 0, 0, 0, 0, "
       "0, 0, 0, 0, 0, 0, 0, 0, 0)",
       "ColorMapping=ubyte(1) ColorDepth=ubyte(1)", {0x01, 0x20, 0x10, 0x22, 0x11, 0x00}},
      {"8 bits", {5, 2, BMF_8BPP, nullptr, 8, true, {red, green, blue}}, {0, 1, 2, 1, 0, 9, 9, 9, 2, 2, 1, 1, 0, 9, 9, 9},
       "SetColorSpace ColorSpace=ubyte(1) PaletteDepth=ubyte(2) PaletteData=ubyte_array[256](76, 153, 25, 0, 0, 0, 0, "
       "0, 0, 0, 0, 0, 0, 0, 0, 0, ... 240 more)",
       "ColorMapping=ubyte(1) ColorDepth=ubyte(2)", {0, 1, 2, 1, 0, 2, 2, 1, 1, 0}},
      {"16 bits (5-5-5)", {5, 2, BMF_16BPP, nullptr, 12, true, {}},
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x00, 0, 0,
        0x1F, 0x00, 0x00, 0x7C, 0xE0, 0x03, 0x00, 0x00, 0xFF, 0x7F, 0, 0},
       "", "ColorMapping=ubyte(0) ColorDepth=ubyte(2)", {76, 153, 25, 255, 0, 25, 76, 153, 0, 255}},
      {"24 bits", {5, 2, BMF_24BPP, nullptr, 16, true, {}},
       {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0,
        255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 0},
       "", "ColorMapping=ubyte(0) ColorDepth=ubyte(2)", {76, 153, 25, 255, 0, 25, 76, 153, 0, 255}},
      {"32 bits", {5, 2, BMF_32BPP, nullptr, 20, true, {}},
       {0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9, 255, 255, 255, 9, 0, 0, 0, 9,
        255, 0, 0, 9, 0, 0, 255, 9, 0, 255, 0, 9, 0, 0, 0, 9, 255, 255, 255, 9},
       "", "ColorMapping=ubyte(0) ColorDepth=ubyte(2)", {76, 153, 25, 255, 0, 25, 76, 153, 0, 255}},
  };
  // The loop takes a non-const reference because image.bits can only point at the case's own
  // vector after the table is built; it is nullptr in the initialiser.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.image.bits = c.bits.data();
    // The lambda captures c by reference and runs inside PrintPage, while c.bits is still alive.
    std::string bytes = PrintPage(EngineDefaults(), [&](DeviceContext& dc) {
      // On failure, the engine's last error is printed next to the expectation.
      EXPECT_TRUE(dc.Polygon(kTriangle, Pen::None(), Brush::Pattern(c.image))) << GetLastError();
    });
    Lines items = DrawingItems(bytes);
    // The direct formats must send no SetColorSpace at all, which First reports as "(none)".
    EXPECT_EQ(First(items, "SetColorSpace"), c.colorSpace.empty() ? "(none)" : c.colorSpace);
    // Every format is expected at DestinationSize 15 x 6, three times the 5 x 2 source.
    EXPECT_EQ(First(items, "BeginRastPattern"),
              "BeginRastPattern " + c.header +
                  " SourceWidth=uint16(5) SourceHeight=uint16(2) DestinationSize=uint16_xy(15, 6) "
                  "PatternDefineID=sint16(10) PatternPersistence=ubyte(2)");
    // Exactly one download per job. The rows are each format's pixels with the stride padding
    // removed: 8-bit rows of stride 8 keep 5 bytes, and direct formats keep one gray byte per
    // pixel, 10 in all.
    EXPECT_EQ(PatternData(bytes), std::vector<std::vector<std::uint8_t>>{c.rows});
  }
}

// PCL XL carries coordinates as signed 16-bit values: a path reaching
// beyond them is drawn by the engine, so the part on the page still prints
// where it belongs (seen with an independent PCL XL renderer).
TEST_F(XlVectorTest, PathsBeyondThePrintersCoordinatesAreDrawnByTheEngine) {
  // Each reaches x 40100, which is past the largest signed 16-bit value, 32767.
  struct Case {
    const char* name;
    Draw draw;
  } cases[] = {
      {"a line", [](DeviceContext& dc) { EXPECT_TRUE(dc.Line({100, 100}, {40100, 2100}, Cosmetic(0))); }},
      {"a polyline",
       [](DeviceContext& dc) { EXPECT_TRUE(dc.Polyline({{100, 100}, {40100, 2100}, {40100, 2200}}, Cosmetic(0))); }},
      {"a fill",
       [](DeviceContext& dc) {
         EXPECT_TRUE(dc.Polygon({{100, 100}, {40100, 2100}, {100, 2100}}, Pen::None(), Brush::Solid(0)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Renders the job, then checks on the pixels that the part of the shape on the page lands
    // where the geometry says.
    auto rendered = k460::pclxl_render::RenderJobPages(PrintPage(EngineDefaults(), c.draw));
    ASSERT_EQ(rendered.error, "");
    ASSERT_EQ(rendered.pages.size(), 1u);
    const auto& page = rendered.pages[0];
    // On the page the edge runs from (100, 100) down by one pixel every 20
    // (the printable area begins 100 pixels into the sheet).
    for (int x : {600, 2100, 4100}) {
      // The edge falls 2000 pixels over 40000, one per 20. For example, x 600 gives y 100 + 500 /
      // 20 = 125.
      int y = 100 + (x - 100) / 20;
      int darkest = 255;
      // Takes the darkest of five pixels around the expected y to allow for rounding; the +100 on
      // both axes converts page coordinates to sheet coordinates.
      for (int dy = -2; dy <= 2; ++dy) darkest = std::min<int>(darkest, page.At(x + 100, y + dy + 100));
      EXPECT_LT(darkest, 128) << "nothing drawn at x " << x;
    }
  }
}

}  // namespace
}  // namespace xltest
