// End to end: the sample image and PDF printed with `k460 print --driver
// xlgraph` on a machine of the test's own; the images of the job decode
// back to the document's pixels after the gray rule, and a custom paper
// turned to landscape is drawn on as a landscape page.
#include <cmath>
#include <map>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "driver/pcl/printer_common/nt/pclxl/xlgray.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_items.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlimage_decode.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlpath_decode.h"
#include "tests/support/machine_fixture.h"
#include "tools/pclxl_render/page_shrink.h"
#include "tools/pclxl_render/pclxl_render.h"
#include "tools/print/document_reader.h"
#include "tools/print/image_reader.h"

namespace xltest {
namespace {

using Bytes = std::vector<std::uint8_t>;

class XlPrintTest : public k460::testing::MachineTest {
 protected:
  // The job `k460 print --driver xlgraph [OPTIONS]` makes of the file.
  std::string Print(const std::string& file, const std::string& options = "") {
    std::filesystem::path output = root() / "job.prn";
    std::string command = std::string("'") + K460_BIN_DIR + "/k460' --root '" + root().string() +
                          "' print --driver xlgraph " + options + " --output '" + output.string() + "' '" + file +
                          "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(output, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Where the job laid its pages out, from the paper it names.
  k460::print::ReadOptions ReadOptionsOf(const std::string& job) {
    k460::print::ReadOptions read;
    for (const char* paper : {"A4", "Letter"}) {
      std::string line = std::string("@PJL SET PAPER = ") + paper;
      for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (job.find(line + "\r\n") != std::string::npos)
        read.geometry = k460::print::GeometryFor(*k460::print::FindMediaByName(paper), false);
    }
    return read;
  }
};

// The gray levels of a raster of the page model, row by row.
Bytes GraysOf(const k460::print::Raster& raster) {
  Bytes grays;
  for (int y = 0; y < raster.height; ++y)
    for (int x = 0; x < raster.width; ++x) {
      k460::print::Color c = raster.At(x, y);
      grays.push_back(GetGray(c.red | (ULONG(c.green) << 8) | (ULONG(c.blue) << 16)));
    }
  return grays;
}

TEST_F(XlPrintTest, SampleImagePrintsAsItsPixelsInGray) {
  const std::string file = std::string(K460_SOURCE_DIR) + "/samples/sample.png";
  std::string job = Print(file);
  auto images = Images(job);
  ASSERT_EQ(images.size(), 1u);
  auto source = k460::print::ReadImageFile(file);
  const XlImage& image = images[0];
  EXPECT_EQ(image.colorMapping, 0) << "colour pixels go as direct gray";
  EXPECT_EQ(image.width, source->width);
  EXPECT_EQ(image.height, source->height);
  EXPECT_EQ(image.rop, 0xCC);
  EXPECT_EQ(image.Grays(), GraysOf(*source));
  // Placed on the printable area as large as it goes, proportions kept.
  EXPECT_NEAR(static_cast<double>(image.destWidth) / image.destHeight,
              static_cast<double>(source->width) / source->height, 0.01);
}

// A PDF page reaches the driver as an application draws it: its text as
// text (the document's font downloaded, then Text), its shapes as paths;
// no page-sized image.
TEST_F(XlPrintTest, SamplePdfPrintsAsTextAndPaths) {
  const std::string file = std::string(K460_SOURCE_DIR) + "/samples/sample.pdf";
  const std::string job = Print(file);
  EXPECT_TRUE(Images(job).empty()) << "no page is rasterised";
  std::map<std::string, int> operators;
  const k460::pclxl::Job parsed = k460::pclxl::ParseJob(job);
  ASSERT_FALSE(parsed.error) << k460::pclxl::FormatError(*parsed.error);
  for (const auto& item : parsed.items)
    if (const auto* op = std::get_if<k460::pclxl::Operator>(&item)) ++operators[std::string(k460::pclxl::OperatorName(op->code))];
  EXPECT_EQ(operators["BeginPage"], 2);
  EXPECT_GE(operators["Text"], 2) << "a line of text on each page";
  EXPECT_GE(operators["ReadChar"], 10) << "the document's glyphs downloaded";
  EXPECT_GE(operators["PaintPath"], 3) << "the bar, the square, the disc";
}

// The numbers of attribute `attribute` of every operator `name`, in order.
std::vector<std::vector<double>> AttributeValues(const std::string& bytes, std::string_view name,
                                                 std::string_view attribute) {
  using namespace k460::pclxl;
  Job job = ParseJob(bytes);
  if (job.error) ADD_FAILURE() << FormatError(*job.error);
  std::vector<std::vector<double>> values;
  for (const auto& item : job.items) {
    const auto* op = std::get_if<Operator>(&item);
    if (!op || OperatorName(op->code) != name) continue;
    for (const Attribute& a : op->attributes)
      if (AttributeName(a.id) == attribute) values.push_back(a.value.numbers);
  }
  return values;
}

TEST_F(XlPrintTest, LandscapeCustomPaperPrintsOnALandscapePage) {
  // A 210 x 297 mm custom paper turned to landscape, and a box near the
  // right edge of the landscape page: beyond the width of an upright one.
  const std::filesystem::path script = root() / "landscape.k460";
  std::ofstream(script) << "unit mm\npage 297 210 landscape\nbrush solid black\npen none\nrect 250 20 20 10\n";
  std::string job = Print(script.string(),
                          "--set 'pvCustomPapers[0].fWidth=210' --set 'pvCustomPapers[0].fLength=297' "
                          "--set 'pvCustomPapers[0].lUnit=2' --set dmPaperSize=261 -o orientation-requested=landscape");
  using Numbers = std::vector<std::vector<double>>;
  EXPECT_EQ(AttributeValues(job, "BeginPage", "Orientation"), Numbers{{1}});
  EXPECT_EQ(AttributeValues(job, "BeginPage", "CustomMediaSize"), (Numbers{{297, 210}}));
  EXPECT_EQ(AttributeValues(job, "BeginPage", "CustomMediaSizeUnits"), Numbers{{1}}) << "millimetres";
  // 250 to 270 mm across and 20 to 30 mm down at 600 dpi, less the
  // 100-pixel unprintable margin; an upright page would have cut it off.
  auto painted = PaintedPaths(job);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].Bounds(), (std::vector<double>{5806, 372, 6278, 609}));
}

// Every line, curve, shape, pen, brush and clip of the page script, each in
// a cell of its own: each must reach the job as a path painted inside its
// cell with the pen or brush it asks for, and nothing as pixels.
TEST_F(XlPrintTest, EveryVectorCallOfAPageScriptPrintsAsVectorOperators) {
  struct Shape {
    const char* name;
    std::string script;  // drawn in a 30 x 25 mm cell whose corner is X Y
    std::string brush;   // prefix of the painted path's brush and pen ("" any)
    std::string pen;
  } shapes[] = {
      {"cosmetic line", "pen 0 black\nline X+5 Y+5 X+25 Y+20", "", "SetPenSource GrayLevel=ubyte(0)"},
      {"wide line", "pen 1 black\nline X+5 Y+5 X+25 Y+20", "SetBrushSource GrayLevel=ubyte(0)", "SetPenSource NullPen"},
      {"dashed polyline", "pen 0 black dash\npolyline X+5 Y+5 X+25 Y+5 X+25 Y+20", "", "SetPenSource GrayLevel"},
      {"dotted polyline", "pen 0 gray dot\npolyline X+5 Y+5 X+25 Y+5 X+25 Y+20", "", "SetPenSource GrayLevel"},
      {"dash-dot polyline", "pen 0 black dashdot\npolyline X+5 Y+5 X+25 Y+20", "", "SetPenSource GrayLevel"},
      {"dash-dot-dot polyline", "pen 0 black dashdotdot\npolyline X+5 Y+5 X+25 Y+20", "", "SetPenSource GrayLevel"},
      {"custom dashes", "pen 0 black dash=2mm,1mm\npolyline X+5 Y+5 X+25 Y+20", "", "SetPenSource GrayLevel"},
      {"wide dashes", "pen 0.5 black dash\npolyline X+5 Y+5 X+25 Y+20", "SetBrushSource GrayLevel", ""},
      {"thin curve", "pen 0 black\nbezier X+5 Y+20 X+10 Y+5 X+20 Y+5 X+25 Y+20", "", "SetPenSource GrayLevel"},
      {"wide curve", "pen 1 blue\nbezier X+5 Y+20 X+10 Y+5 X+20 Y+5 X+25 Y+20", "SetBrushSource GrayLevel=ubyte(25)",
       ""},
      {"solid rectangle", "pen none\nbrush solid gray:128\nrect X+5 Y+5 20 15", "SetBrushSource GrayLevel=ubyte(128)",
       "SetPenSource NullPen"},
      {"outlined rectangle", "pen 0 red\nbrush solid gray:200\nrect X+5 Y+5 20 15",
       "SetBrushSource GrayLevel=ubyte(200)", "SetPenSource GrayLevel=ubyte(76)"},
      {"horizontal hatch", "pen none\nbrush hatch horizontal black\nrect X+5 Y+5 20 15", "SetBrushSource PatternSelectID", ""},
      {"vertical hatch", "pen none\nbrush hatch vertical black\nrect X+5 Y+5 20 15", "SetBrushSource PatternSelectID", ""},
      {"forward diagonal hatch", "pen none\nbrush hatch fdiagonal black\nrect X+5 Y+5 20 15",
       "SetBrushSource PatternSelectID", ""},
      {"backward diagonal hatch", "pen none\nbrush hatch bdiagonal black\nrect X+5 Y+5 20 15",
       "SetBrushSource PatternSelectID", ""},
      {"cross hatch", "pen none\nbrush hatch cross black\nrect X+5 Y+5 20 15", "SetBrushSource PatternSelectID", ""},
      {"diagonal cross hatch", "pen none\nbrush hatch diagcross blue\nrect X+5 Y+5 20 15",
       "SetBrushSource PatternSelectID", ""},
      {"pattern", "pen none\nbrush pattern 8142241818244281 black\nrect X+5 Y+5 20 15", "SetBrushSource PatternSelectID",
       ""},
      {"even-odd star", "pen none\nbrush solid black\npolygon alternate X+15 Y+3 X+21 Y+22 X+6 Y+10 X+24 Y+10 X+9 Y+22",
       "SetBrushSource GrayLevel=ubyte(0)", ""},
      {"winding star", "pen none\nbrush solid black\npolygon winding X+15 Y+3 X+21 Y+22 X+6 Y+10 X+24 Y+10 X+9 Y+22",
       "SetBrushSource GrayLevel=ubyte(0)", ""},
      {"clipped to a rectangle", "clip rect X+10 Y+8 10 10\npen none\nbrush solid black\nrect X+5 Y+5 20 15\nclip none",
       "SetBrushSource GrayLevel=ubyte(0)", ""},
      {"clipped to a curve",
       "clip path winding M X+15 Y+5 C X+25 Y+5 X+25 Y+20 X+15 Y+20 L X+5 Y+12 Z\npen none\nbrush hatch cross black\n"
       "rect X+5 Y+5 20 15\nclip none",
       "SetBrushSource PatternSelectID", ""},
      {"clipped by even-odd", "clip path alternate M X+5 Y+5 L X+25 Y+5 L X+25 Y+20 L X+5 Y+20 Z M X+10 Y+8 L X+20 Y+8 "
       "L X+20 Y+17 L X+10 Y+17 Z\npen none\nbrush solid black\nrect X+5 Y+5 20 15\nclip none",
       "SetBrushSource GrayLevel=ubyte(0)", ""},
  };
  auto cellOf = [](size_t i) { return std::pair<int, int>{15 + 30 * static_cast<int>(i % 6), 15 + 25 * static_cast<int>(i / 6)}; };
  auto place = [](std::string text, int x, int y) {
    for (auto [key, base] : {std::pair{std::string("X+"), x}, std::pair{std::string("Y+"), y}}) {
      for (size_t at; (at = text.find(key)) != std::string::npos;) {
        size_t end = text.find_first_not_of("0123456789", at + 2);
        int value = base + std::stoi(text.substr(at + 2, end - at - 2));
        text.replace(at, end - at, std::to_string(value));
      }
    }
    return text;
  };
  std::string script = "unit mm\npage A4 portrait\n";
  for (size_t i = 0; i < std::size(shapes); ++i) {
    auto [x, y] = cellOf(i);
    script += place(shapes[i].script, x, y) + "\n";
  }
  const std::filesystem::path file = root() / "vectors.k460";
  std::ofstream(file) << script;
  std::string job = Print(file.string());
  auto painted = PaintedPaths(job);
  // Millimetres on the page to device pixels (600 dpi, the printable area
  // starts 100 pixels in).
  auto device = [](double mm) { return std::lround(mm * 600 / 25.4) - 100; };
  for (size_t i = 0; i < std::size(shapes); ++i) {
    const Shape& shape = shapes[i];
    SCOPED_TRACE(shape.name);
    auto [x, y] = cellOf(i);
    bool found = false;
    for (const XlPaintedPath& path : painted) {
      auto b = path.Bounds();
      bool inside = b[0] >= device(x + 4) && b[1] >= device(y + 2) && b[2] <= device(x + 26) && b[3] <= device(y + 23);
      if (inside && path.brush.starts_with(shape.brush) && path.pen.starts_with(shape.pen)) found = true;
    }
    EXPECT_TRUE(found) << "no path painted in its cell with " << shape.brush << " / " << shape.pen;
  }
  EXPECT_TRUE(Matching(Items(job), "BeginImage").empty()) << "nothing went to the printer as pixels";
  EXPECT_EQ(Matching(Items(job), "SetClipReplace").size(), 2u) << "both clip paths";
  EXPECT_EQ(Matching(Items(job), "BeginRastPattern").size(), 8u) << "six hatches, a pattern, the clipped hatch";
  // The clip rectangle in the fourth row's fourth cell: from 115 mm across and 98 mm down.
  const std::string clip = "SetClipRectangle BoundingBox=sint16_box(" + std::to_string(device(115)) + ", " +
                           std::to_string(device(98));
  EXPECT_EQ(First(Items(job), clip).substr(0, clip.size()), clip);
}

// The sample's lines, shapes, brushes and clips drawn by the printer from
// vector operators look as the engine draws them itself (raster graphics
// mode, where they reach the printer as pixels): both jobs rendered by an
// independent PCL XL renderer and seen at 75 dpi (8 x 8 pixels averaged,
// so that one-pixel hatch lines count as the gray they print as).
TEST_F(XlPrintTest, VectorPagesLookAsTheEngineDrawsThem) {
  std::ifstream sample(std::string(K460_SOURCE_DIR) + "/samples/sample.k460");
  std::string script, line;
  while (std::getline(sample, line)) {
    std::string word;
    std::istringstream(line) >> word;
    if (word != "text" && word != "image" && word != "font" && word != "textcolor") script += line + "\n";
  }
  const std::filesystem::path file = root() / "vectors.k460";
  std::ofstream(file) << script;
  auto pagesOf = [&](const std::string& options) {
    auto rendered = k460::pclxl_render::RenderJobPages(Print(file.string(), options));
    EXPECT_EQ(rendered.error, "");
    std::vector<k460::pclxl_render::Page> pages;
    for (const auto& page : rendered.pages) pages.push_back(k460::pclxl_render::Shrunk(page, 8));
    return pages;
  };
  auto vector = pagesOf("--set pvGraphicsMode=0");
  auto raster = pagesOf("--set pvGraphicsMode=1");
  ASSERT_EQ(vector.size(), 2u);
  ASSERT_EQ(raster.size(), 2u);
  for (size_t p = 0; p < vector.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ASSERT_EQ(vector[p].width, raster[p].width);
    ASSERT_EQ(vector[p].height, raster[p].height);
    size_t differ = 0, inked = 0;
    for (size_t i = 0; i < vector[p].gray.size(); ++i) {
      if (std::abs(vector[p].gray[i] - raster[p].gray[i]) > 40) ++differ;
      if (raster[p].gray[i] < 200) ++inked;
    }
    EXPECT_GT(inked, vector[p].gray.size() / 50) << "the page has drawing on it";
    // Edges of slanted lines may lie a pixel apart (the printer's path
    // points are whole pixels); a shape lost would differ over its whole area.
    EXPECT_LT(differ, inked / 50) << differ << " of " << inked << " inked pixels differ";
  }
}

// Text in every TrueType mode: a resident face, a TrueType face, a Japanese
// face and the watermark, each where it belongs on the page as an
// independent PCL XL renderer draws the job.
TEST_F(XlPrintTest, TextPrintsInEveryModeWithTheWatermarkOverIt) {
  const std::filesystem::path file = root() / "text.k460";
  std::ofstream(file) << "unit mm\npage A4 portrait\nfont \"Helvetica\" 14pt\ntext 20 30 \"Resident Helvetica text\"\n"
                         "font \"DejaVu Sans\" 14pt\ntext 20 50 \"Downloaded DejaVu Sans text\"\n"
                         "font \"MS Gothic\" 14pt\ntext 20 70 \"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\"\n";
  const std::string watermark =
      " --set pvWatermarkIndex=1 --set pvWatermark.szText=CONFIDENTIAL --set pvWatermark.szFaceName=Helvetica"
      " --set pvWatermark.lFontSize=60 --set pvWatermark.lAngle=45 --set pvWatermark.lGrayLevel=200"
      " --set pvWatermark.lPosition=1";
  struct Case {
    int mode;
    std::vector<std::string> fonts;  // the start of each SetFont's name, in order
  } cases[] = {
      {0, {"\"Helvetica", "\"OT:", "\"MS Gothic", "\"Helvetica"}},
      {1, {"\"OT:", "\"OT:", "\"OT:", "\"Helvetica"}},
      {2, {"\"BM:", "\"BM:", "\"BM:", "\"Helvetica"}},
      {3, {"\"Helvetica"}},  // the glyphs are images; the watermark keeps its resident face
  };
  auto device = [](double mm) { return static_cast<int>(std::lround(mm * 600 / 25.4)); };
  for (const Case& c : cases) {
    SCOPED_TRACE("TrueType mode " + std::to_string(c.mode));
    std::string job = Print(file.string(), "--set pvTrueTypeMode=" + std::to_string(c.mode) + watermark);
    std::vector<std::string> fonts;
    for (const auto& item : Matching(Items(job), "SetFont")) fonts.push_back(item.substr(item.find('"')));
    ASSERT_EQ(fonts.size(), c.fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) EXPECT_TRUE(fonts[i].starts_with(c.fonts[i])) << fonts[i];
    auto rendered = k460::pclxl_render::RenderJobPages(job);
    ASSERT_EQ(rendered.error, "");
    ASSERT_EQ(rendered.pages.size(), 1u);
    const auto& page = rendered.pages[0];
    auto count = [&](int x0, int y0, int x1, int y1, int low, int high) {
      long n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += page.At(x, y) >= low && page.At(x, y) <= high;
      return n;
    };
    for (double baseline : {30.0, 50.0, 70.0}) {
      EXPECT_GT(count(device(20), device(baseline - 5), device(80), device(baseline + 1), 0, 100), 3000)
          << "the text on the baseline at " << baseline << " mm";
    }
    // The watermark's gray across the middle of the page.
    EXPECT_GT(count(device(70), device(120), device(140), device(180), 180, 220), 100000) << "the watermark";
  }
}

}  // namespace
}  // namespace xltest
