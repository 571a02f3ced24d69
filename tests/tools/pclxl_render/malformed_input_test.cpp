// What the renderer does not render, and jobs that are broken: each stops
// the rendering with the byte offset and the operator, never a crash or a
// call passed over in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/pclxl_render/xl_test_writer.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace k460::testing {
namespace {

using namespace xl;

struct BadCase {
  const char* name;
  // Draws on a page of 1 × 1 inch; `at` is set to the offset of the
  // operator that must fail.
  std::function<void(Writer&, std::size_t& at)> draw;
  std::string expected;  // the error, with "@" for the offset
};

void GrayBrush(Writer& w) { w.UByte(1).Attr(at::ColorSpace).Op(op::SetColorSpace); }

void FourByteImage(Writer& w, std::uint8_t compress, const std::string& data, std::size_t& at) {
  w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(4).Attr(at::SourceWidth);
  w.UInt16(1).Attr(at::SourceHeight).UInt16XY(4, 1).Attr(at::DestinationSize).Op(op::BeginImage);
  w.UInt16(0).Attr(at::StartLine).UInt16(1).Attr(at::BlockHeight).UByte(compress).Attr(at::CompressMode);
  w.Mark(at).Op(op::ReadImage).Data(data);
}

const std::vector<BadCase>& BadCases() {
  static const std::vector<BadCase> cases = {
      {"TextIsNotRenderedYet",
       [](Writer& w, std::size_t& at) {
         w.UByteArray({'A', 'r', 'i', 'a', 'l'}).Attr(at::FontName).Real32(12).Attr(at::CharSize);
         w.UInt16(277).Attr(at::SymbolSet).Mark(at).Op(op::SetFont);
       },
       "byte @, SetFont: text is not rendered"},
      {"AnAttributeNoHandlerTakes",
       [](Writer& w, std::size_t& at) {
         w.SInt16Box(0, 0, 10, 10).Attr(at::BoundingBox).UInt16(3).Attr(at::PenWidth).Mark(at).Op(op::Rectangle);
       },
       "byte @, Rectangle: the attribute PenWidth is not rendered"},
      {"TriangleCaps",
       [](Writer& w, std::size_t& at) { w.UByte(3).Attr(at::LineCapStyle).Mark(at).Op(op::SetLineCap); },
       "byte @, SetLineCap: LineCapStyle 3 (triangle caps) is not rendered"},
      {"AnEnumerationValueOutOfRange",
       [](Writer& w, std::size_t& at) { w.UByte(2).Attr(at::FillMode).Mark(at).Op(op::SetFillMode); },
       "byte @, SetFillMode: FillMode ubyte(2) is outside 0..1"},
      {"AnAttributeOfTheWrongForm",
       [](Writer& w, std::size_t& at) { w.UInt16(5).Attr(at::BoundingBox).Mark(at).Op(op::Rectangle); },
       "byte @, Rectangle: BoundingBox must be a box, not uint16"},
      {"AMissingAttribute", [](Writer& w, std::size_t& at) { w.Mark(at).Op(op::Rectangle); },
       "byte @, Rectangle: the attribute BoundingBox is missing"},
      {"AnUndefinedPattern",
       [](Writer& w, std::size_t& at) { w.SInt16(9).Attr(at::PatternSelectID).Mark(at).Op(op::SetBrushSource); },
       "byte @, SetBrushSource: pattern 9 is not defined"},
      {"GrayLevelInTheRgbColourSpace",
       [](Writer& w, std::size_t& at) {
         w.UByte(2).Attr(at::ColorSpace).Op(op::SetColorSpace);
         w.UByte(0).Attr(at::GrayLevel).Mark(at).Op(op::SetBrushSource);
       },
       "byte @, SetBrushSource: GrayLevel in the RGB colour space"},
      {"ImageDataShorterThanItsRows",
       [](Writer& w, std::size_t& at) {
         GrayBrush(w);
         FourByteImage(w, 0, "abc", at);
       },
       "byte @, ReadImage: 3 data bytes for 1 rows of 4 bytes"},
      {"RunLengthDataCutShort",
       [](Writer& w, std::size_t& at) { FourByteImage(w, 1, std::string("\xFE\x00", 2), at); },
       "byte @, ReadImage: run-length data gives 3 bytes, the block needs 4"},
      {"JpegImages",
       [](Writer& w, std::size_t& at) { FourByteImage(w, 2, std::string("\xFF\xD8", 2), at); },
       "byte @, ReadImage: CompressMode 2 (JPEG) is not rendered"},
      {"AnIndexOutsideThePalette",
       [](Writer& w, std::size_t& at) {
         w.UByte(1).Attr(at::ColorSpace).UByte(2).Attr(at::PaletteDepth).UByteArray({0, 255}).Attr(at::PaletteData);
         w.Op(op::SetColorSpace);
         w.UByte(1).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(1).Attr(at::SourceWidth);
         w.UInt16(1).Attr(at::SourceHeight).UInt16XY(4, 4).Attr(at::DestinationSize).Op(op::BeginImage);
         w.UInt16(0).Attr(at::StartLine).UInt16(1).Attr(at::BlockHeight).UByte(0).Attr(at::CompressMode);
         w.Mark(at).Op(op::ReadImage).Data(std::string("\x07\x00\x00\x00", 4));
       },
       "byte @, ReadImage: pixel 0 of row 0 is index 7 of a palette of 2"},
      {"DrawingInsideAnImage",
       [](Writer& w, std::size_t& at) {
         w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(4).Attr(at::SourceWidth);
         w.UInt16(1).Attr(at::SourceHeight).UInt16XY(4, 1).Attr(at::DestinationSize).Op(op::BeginImage);
         w.Mark(at).Op(op::NewPath);
       },
       "byte @, NewPath: inside an image (BeginImage without EndImage)"},
      {"AnImageMissingRows",
       [](Writer& w, std::size_t& at) {
         w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(4).Attr(at::SourceWidth);
         w.UInt16(2).Attr(at::SourceHeight).UInt16XY(4, 2).Attr(at::DestinationSize).Op(op::BeginImage);
         w.UInt16(0).Attr(at::StartLine).UInt16(1).Attr(at::BlockHeight).UByte(0).Attr(at::CompressMode);
         w.Op(op::ReadImage).Data("abcd").Mark(at).Op(op::EndImage);
       },
       "byte @, EndImage: row 1 of 2 was never read"},
      {"PopWithoutPush", [](Writer& w, std::size_t& at) { w.Mark(at).Op(op::PopGS); },
       "byte @, PopGS: no graphics state was pushed"},
      {"AnOperatorOfNoProtocolClass", [](Writer& w, std::size_t& at) { w.Mark(at).Op(0x45); },
       "byte @: unknown tag: "},
  };
  return cases;
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, StopsWithTheOffsetAndTheOperator) {
  const BadCase& c = GetParam();
  Writer w = SessionStart();
  BeginPageOf(w, 1, 1);
  std::size_t at = 0;
  c.draw(w, at);
  w.Op(op::EndPage);
  const pclxl_render::RenderedJob rendered = pclxl_render::RenderJobPages(SessionEnd(w));
  std::string expected = c.expected;
  expected.replace(expected.find('@'), 1, std::to_string(at));
  EXPECT_EQ(rendered.error.substr(0, expected.size()), expected) << rendered.error;
  EXPECT_TRUE(rendered.pages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadInput, DrawingOutsideAPage) {
  Writer w = SessionStart();
  std::size_t at = 0;
  w.SInt16Box(0, 0, 10, 10).Attr(at::BoundingBox).Mark(at).Op(op::Rectangle);
  EXPECT_EQ(pclxl_render::RenderJobPages(SessionEnd(w)).error,
            "byte " + std::to_string(at) + ", Rectangle: not inside a page (no BeginPage)");
}

TEST(BadInput, ALaterProtocolClass) {
  Writer w;
  w.Raw(") HP-PCL XL;3;0;Comment\n");
  w.UInt16XY(100, 100).Attr(at::UnitsPerMeasure).UByte(0).Attr(at::Measure).Op(op::BeginSession);
  EXPECT_EQ(pclxl_render::RenderJobPages(SessionEnd(w)).error,
            "byte 0: protocol class 3.0 is not rendered (classes up to 2.1 are)");
}

// Every cut of a good two-page job renders the pages it holds whole and
// reports the rest: the job ends inside a value, a page or the session.
TEST(BadInput, EveryCutOfAJobIsReportedAndKeepsTheWholePagesBeforeIt) {
  Writer w = SessionStart();
  std::vector<std::size_t> pageEnds;
  for (int page = 0; page < 2; ++page) {
    BeginPageOf(w, 1, 1);
    w.UByte(1).Attr(at::ColorSpace).Op(op::SetColorSpace).UByte(0).Attr(at::GrayLevel).Op(op::SetBrushSource);
    w.SInt16Box(10, 10, 20, 20).Attr(at::BoundingBox).Op(op::Rectangle);
    w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(4).Attr(at::SourceWidth);
    w.UInt16(1).Attr(at::SourceHeight).UInt16XY(4, 1).Attr(at::DestinationSize).Op(op::BeginImage);
    w.UInt16(0).Attr(at::StartLine).UInt16(1).Attr(at::BlockHeight).UByte(0).Attr(at::CompressMode);
    w.Op(op::ReadImage).Data("abcd").Op(op::EndImage).Op(op::EndPage);
    pageEnds.push_back(w.Bytes().size());
  }
  std::size_t sessionEnd = 0;
  w.Op(op::CloseDataSource).Mark(sessionEnd).Op(op::EndSession).Raw("\x1B%-12345X");
  const std::string& job = w.Bytes();
  const std::size_t streamStart = job.find(kStreamHeader) + std::string(kStreamHeader).size();
  for (std::size_t cut = streamStart + 1; cut <= sessionEnd; ++cut) {
    const pclxl_render::RenderedJob rendered = pclxl_render::RenderJobPages(std::string_view(job).substr(0, cut));
    const auto whole = static_cast<std::size_t>(std::count_if(pageEnds.begin(), pageEnds.end(),
                                                              [cut](std::size_t end) { return end <= cut; }));
    EXPECT_EQ(rendered.pages.size(), whole) << "cut at " << cut;
    EXPECT_EQ(rendered.error.rfind("byte ", 0), 0u) << "cut at " << cut << ": " << rendered.error;
  }
}

}  // namespace
}  // namespace k460::testing
