// What the renderer does not render, and jobs that are broken: each stops
// the rendering with the byte offset, the operator and the error's name as
// a device prints it, never a crash or a call passed over in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/pclxl_render/xl_font_writer.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace k460::testing {
namespace {

using namespace xl;

// One broken job per case: the test opens a session and a 1 × 1 inch page, runs draw, ends the
// page and the session, then checks that rendering stops with this error and returns no page.
struct BadCase {
  const char* name;
  // Draws on a page of 1 × 1 inch; `at` is set to the offset of the
  // operator that must fail.
  std::function<void(Writer&, std::size_t& at)> draw;
  // Compared only as a prefix of the renderer's error, so an expectation may stop partway through
  // the message, as the unknown-tag and noise-header cases do.
  std::string expected;  // the error, with "@" for the offset
};

// Sets ColorSpace 1; the RGB case below uses 2.
void GrayBrush(Writer& w) { w.UByte(1).Attr(at::ColorSpace).Op(op::SetColorSpace); }

// A one-row image four pixels wide; by the expected messages its row takes 4 bytes, and compress 1
// and 2 select run-length and JPEG data. The mark goes on ReadImage because the block's data is
// judged there.
void FourByteImage(Writer& w, std::uint8_t compress, const std::string& data, std::size_t& at) {
  w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(4).Attr(at::SourceWidth);
  w.UInt16(1).Attr(at::SourceHeight).UInt16XY(4, 1).Attr(at::DestinationSize).Op(op::BeginImage);
  w.UInt16(0).Attr(at::StartLine).UInt16(1).Attr(at::BlockHeight).UByte(compress).Attr(at::CompressMode);
  w.Mark(at).Op(op::ReadImage).Data(data);
}

const std::vector<BadCase>& BadCases() {
  // Built once on first use; ValuesIn copies the cases when the suite is instantiated.
  static const std::vector<BadCase> cases = {
      {"AFontNeitherDownloadedNorResident",
       [](Writer& w, std::size_t& at) {
         // The unpadded name "Arial" is reported as neither downloaded nor resident, unlike the
         // 16-character padded names of the later resident-font cases.
         w.UByteArray({'A', 'r', 'i', 'a', 'l'}).Attr(at::FontName).Real32(12).Attr(at::CharSize);
         w.UInt16(277).Attr(at::SymbolSet).Mark(at).Op(op::SetFont);
       },
       "byte @, SetFont: FontUndefined: the font \"Arial\" is neither downloaded nor resident"},
      {"AnAttributeNoHandlerTakes",
       [](Writer& w, std::size_t& at) {
         // An extra attribute the operator does not render stops rendering, naming the attribute,
         // rather than being skipped.
         w.SInt16Box(0, 0, 10, 10).Attr(at::BoundingBox).UInt16(3).Attr(at::PenWidth).Mark(at).Op(op::Rectangle);
       },
       "byte @, Rectangle: IllegalAttribute: the attribute PenWidth is not rendered"},
      {"TriangleCaps",
       [](Writer& w, std::size_t& at) { w.UByte(3).Attr(at::LineCapStyle).Mark(at).Op(op::SetLineCap); },
       "byte @, SetLineCap: NotRendered: LineCapStyle 3 (triangle caps) is not rendered"},
      {"AnEnumerationValueOutOfRange",
       [](Writer& w, std::size_t& at) { w.UByte(2).Attr(at::FillMode).Mark(at).Op(op::SetFillMode); },
       "byte @, SetFillMode: IllegalAttributeValue: FillMode ubyte(2) is outside 0..1"},
      {"AnAttributeOfTheWrongForm",
       [](Writer& w, std::size_t& at) { w.UInt16(5).Attr(at::BoundingBox).Mark(at).Op(op::Rectangle); },
       "byte @, Rectangle: IllegalAttributeDataType: BoundingBox must be a box, not uint16"},
      {"AMissingAttribute", [](Writer& w, std::size_t& at) { w.Mark(at).Op(op::Rectangle); },
       "byte @, Rectangle: MissingAttribute: the attribute BoundingBox is missing"},
      {"AnUndefinedPattern",
       [](Writer& w, std::size_t& at) { w.SInt16(9).Attr(at::PatternSelectID).Mark(at).Op(op::SetBrushSource); },
       "byte @, SetBrushSource: RasterPatternUndefined: pattern 9 is not defined"},
      {"GrayLevelInTheRgbColourSpace",
       [](Writer& w, std::size_t& at) {
         // By the expected message ColorSpace 2 is RGB, so a GrayLevel brush does not fit it.
         w.UByte(2).Attr(at::ColorSpace).Op(op::SetColorSpace);
         w.UByte(0).Attr(at::GrayLevel).Mark(at).Op(op::SetBrushSource);
       },
       "byte @, SetBrushSource: ColorSpaceMismatch: GrayLevel in the RGB colour space"},
      {"ImageDataShorterThanItsRows",
       [](Writer& w, std::size_t& at) {
         // Three data bytes for a row that needs four: the shortfall is caught at ReadImage
         // itself, not later at EndImage or EndPage.
         GrayBrush(w);
         FourByteImage(w, 0, "abc", at);
       },
       "byte @, ReadImage: MissingData: 3 data bytes for 1 rows of 4 bytes"},
      {"RunLengthDataCutShort",
       [](Writer& w, std::size_t& at) { FourByteImage(w, 1, std::string("\xFE\x00", 2), at); },
       "byte @, ReadImage: MissingData: run-length data gives 3 bytes, the block needs 4"},
      {"JpegImages",
       [](Writer& w, std::size_t& at) { FourByteImage(w, 2, std::string("\xFF\xD8", 2), at); },
       "byte @, ReadImage: NotRendered: CompressMode 2 (JPEG) is not rendered"},
      {"AnIndexOutsideThePalette",
       [](Writer& w, std::size_t& at) {
         // A palette of two entries; the single pixel's index 7 lies outside it, and the error
         // names the pixel, the row and the palette size.
         w.UByte(1).Attr(at::ColorSpace).UByte(2).Attr(at::PaletteDepth).UByteArray({0, 255}).Attr(at::PaletteData);
         w.Op(op::SetColorSpace);
         w.UByte(1).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(1).Attr(at::SourceWidth);
         w.UInt16(1).Attr(at::SourceHeight).UInt16XY(4, 4).Attr(at::DestinationSize).Op(op::BeginImage);
         w.UInt16(0).Attr(at::StartLine).UInt16(1).Attr(at::BlockHeight).UByte(0).Attr(at::CompressMode);
         w.Mark(at).Op(op::ReadImage).Data(std::string("\x07\x00\x00\x00", 4));
       },
       "byte @, ReadImage: IllegalAttributeValue: pixel 0 of row 0 is index 7 of a palette of 2"},
      {"DrawingInsideAnImage",
       [](Writer& w, std::size_t& at) {
         w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(4).Attr(at::SourceWidth);
         w.UInt16(1).Attr(at::SourceHeight).UInt16XY(4, 1).Attr(at::DestinationSize).Op(op::BeginImage);
         // NewPath between BeginImage and EndImage is refused as a sequence error, naming the open
         // image.
         w.Mark(at).Op(op::NewPath);
       },
       "byte @, NewPath: IllegalOperatorSequence: inside an image (BeginImage without EndImage)"},
      {"AnImageMissingRows",
       [](Writer& w, std::size_t& at) {
         w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(4).Attr(at::SourceWidth);
         w.UInt16(2).Attr(at::SourceHeight).UInt16XY(4, 2).Attr(at::DestinationSize).Op(op::BeginImage);
         w.UInt16(0).Attr(at::StartLine).UInt16(1).Attr(at::BlockHeight).UByte(0).Attr(at::CompressMode);
         // SourceHeight is 2 but only one block of one row is read, so EndImage, where the mark
         // goes, reports row 1 as never read.
         w.Op(op::ReadImage).Data("abcd").Mark(at).Op(op::EndImage);
       },
       "byte @, EndImage: MissingData: row 1 of 2 was never read"},
      {"PopWithoutPush", [](Writer& w, std::size_t& at) { w.Mark(at).Op(op::PopGS); },
       "byte @, PopGS: GraphicsStateStackEmpty: no graphics state was pushed"},
      {"AnOperatorOfNoProtocolClass", [](Writer& w, std::size_t& at) { w.Mark(at).Op(0x45); },
       "byte @: IllegalTag: unknown tag: "},
  };
  return cases;
}

// A bitmap font "F" with the character 65.
void GoodBitmapFont(Writer& w) {
  // A 2 × 2 bitmap for code 65 in font F; cases that need a working font start from it, so that
  // only their own step fails.
  DownloadHeader(w, "F", BitmapFontHeader(100));
  DownloadChars(w, "F", {{65, BitmapCharData(0, 2, {"##", "##"})}});
}

// FontHeaderLength is the header's own size, so the length always agrees and only the content can
// be at fault; the mark is on EndFontHeader because the header is checked once all its data is in.
void FontHeaderOf(Writer& w, const std::string& header, std::size_t& at) {
  w.UByteArray({'F'}).Attr(at::FontName).UByte(0).Attr(at::FontFormat).Op(op::BeginFontHeader);
  w.UInt16(static_cast<std::uint16_t>(header.size())).Attr(at::FontHeaderLength).Op(op::ReadFontHeader).Data(header);
  w.Mark(at).Op(op::EndFontHeader);
}

// Builds on the good font F, whose only character is 65, and downloads code 66 with its length
// sent as CharDataSize, so only the data's content can fail, at ReadChar.
void CharOf(Writer& w, const std::string& data, std::size_t& at) {
  GoodBitmapFont(w);
  w.UByteArray({'F'}).Attr(at::FontName).Op(op::BeginChar);
  w.UInt16(66).Attr(at::CharCode).UInt16(static_cast<std::uint16_t>(data.size())).Attr(at::CharDataSize);
  w.Mark(at).Op(op::ReadChar).Data(data);
}

// Built from ints, so zero bytes and bytes above 127 go in exactly as given, where a string
// literal would end at a zero or need escapes.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Fonts and text: broken downloads and text the renderer cannot set.
const std::vector<BadCase>& FontCases() {
  // Header cases fail at EndFontHeader, character cases at ReadChar, and text cases at Text or
  // SetFont, each after the good steps before it have succeeded.
  static const std::vector<BadCase> cases = {
      {"AHeaderShorterThanItsFixedPart", [](Writer& w, std::size_t& at) { FontHeaderOf(w, Bytes({0, 0, 0}), at); },
       "byte @, EndFontHeader: IllegalFontData: a font header of 3 bytes, shorter than its fixed part"},
      {"AnUnknownScalingTechnology",
       [](Writer& w, std::size_t& at) { FontHeaderOf(w, FixedPart(2, 7, 1) + kNullSegment, at); },
       "byte @, EndFontHeader: IllegalFontHeaderFields: font scaling technology 7"},
      {"ABitmapFontWithoutItsResolution",
       [](Writer& w, std::size_t& at) { FontHeaderOf(w, FixedPart(2, 254, 1) + kNullSegment, at); },
       "byte @, EndFontHeader: MissingRequiredSegment: a bitmap font without its \"BR\" segment"},
      {"AResolutionSegmentOfTheWrongSize",
       [](Writer& w, std::size_t& at) { FontHeaderOf(w, FixedPart(2, 254, 1) + Segment("BR", "x") + kNullSegment, at); },
       "byte @, EndFontHeader: IllegalBitmapResolutionSegment: \"BR\" of 1 bytes, not 4"},
      {"AHeaderWithoutItsNullSegment",
       [](Writer& w, std::size_t& at) { FontHeaderOf(w, FixedPart(2, 254, 1) + Segment("BR", Bytes({0, 1, 0, 1})), at); },
       "byte @, EndFontHeader: IllegalFontData: the header ends without its null segment"},
      {"ASegmentPastTheHeadersEnd",
       [](Writer& w, std::size_t& at) { FontHeaderOf(w, FixedPart(2, 254, 1) + Bytes({'B', 'R', 0, 0, 3, 232}), at); },
       "byte @, EndFontHeader: IllegalFontSegment: segment \"BR\" of 1000 bytes runs past the header's end"},
      {"AnUnknownSegment",
       [](Writer& w, std::size_t& at) { FontHeaderOf(w, FixedPart(2, 254, 1) + Segment("ZZ", "") + kNullSegment, at); },
       "byte @, EndFontHeader: IllegalFontSegment: segment \"ZZ\" is not defined"},
      {"GlobalTrueTypeDataWithoutTheFontsTables",
       [](Writer& w, std::size_t& at) {
         FontHeaderOf(w, FixedPart(1, 1, 1) + Segment("GT", Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) + kNullSegment,
                      at);
       },
       "byte @, EndFontHeader: IllegalGlobalTrueTypeSegment: \"GT\" lacks a whole \"head\", \"hhea\" or \"maxp\" table"},
      {"AFontHeaderOf64KiBOfNoise",
       [](Writer& w, std::size_t& at) { FontHeaderOf(w, FixedPart(2, 254, 1) + std::string(65000, '\xA5'), at); },
       "byte @, EndFontHeader: IllegalFontSegment: segment 0x42405 of"},
      {"AFontNameTakenTwice",
       [](Writer& w, std::size_t& at) {
         // Defining F once and then beginning a header with the same name fails at BeginFontHeader
         // itself, before any header data is sent.
         GoodBitmapFont(w);
         w.UByteArray({'F'}).Attr(at::FontName).UByte(0).Attr(at::FontFormat).Mark(at).Op(op::BeginFontHeader);
       },
       "byte @, BeginFontHeader: FontNameAlreadyExists: the font \"F\" is already defined"},
      {"DrawingInsideAFontHeader",
       [](Writer& w, std::size_t& at) {
         // An open font header makes NewPath a sequence error, as an open image does.
         w.UByteArray({'F'}).Attr(at::FontName).UByte(0).Attr(at::FontFormat).Op(op::BeginFontHeader);
         w.Mark(at).Op(op::NewPath);
       },
       "byte @, NewPath: IllegalOperatorSequence: inside a font header (BeginFontHeader without EndFontHeader)"},
      {"CharactersOfAnUndefinedFont",
       [](Writer& w, std::size_t& at) { w.UByteArray({'X'}).Attr(at::FontName).Mark(at).Op(op::BeginChar); },
       "byte @, BeginChar: FontUndefined: the font \"X\" is no downloaded font"},
      {"ABitmapCharacterWithRowsMissing", [](Writer& w, std::size_t& at) { CharOf(w, BitmapCharData(0, 2, {"##", "##"}).substr(0, 11), at); },
       "byte @, ReadChar: IllegalCharacterData: 2x2 pixels need 2 bytes of rows, not 1"},
      {"ATrueTypeCharacterInABitmapFont",
       [](Writer& w, std::size_t& at) { CharOf(w, Bytes({1, 0, 0, 4, 0, 1}), at); },
       "byte @, ReadChar: FSTMismatch: a TrueType character in a bitmap font"},
      {"AnUnknownCharacterFormat", [](Writer& w, std::size_t& at) { CharOf(w, Bytes({9, 0, 0, 0}), at); },
       "byte @, ReadChar: UnsupportedCharacterFormat: character format 9"},
      {"AnUnknownBitmapClass", [](Writer& w, std::size_t& at) { CharOf(w, Bytes({0, 3, 0, 0}), at); },
       "byte @, ReadChar: UnsupportedCharacterClass: bitmap character class 3"},
      {"CharDataSizeShorterThanTheData",
       [](Writer& w, std::size_t& at) {
         // CharDataSize announces 5 bytes but 6 arrive: surplus data is an error too, not only a
         // shortfall.
         GoodBitmapFont(w);
         w.UByteArray({'F'}).Attr(at::FontName).Op(op::BeginChar);
         w.UInt16(66).Attr(at::CharCode).UInt16(5).Attr(at::CharDataSize).Mark(at).Op(op::ReadChar).Data("abcdef");
       },
       "byte @, ReadChar: ExtraData: CharDataSize 5 but 6 data bytes"},
      {"TextWithoutAFont",
       [](Writer& w, std::size_t& at) { w.UByteArray({65}).Attr(at::TextData).Mark(at).Op(op::Text); },
       "byte @, Text: NoCurrentFont: no font was set (SetFont)"},
      {"ACharacterNeverDownloaded",
       [](Writer& w, std::size_t& at) {
         GoodBitmapFont(w);
         // The font holds only code 65, so the text's second code, 67, is the one reported.
         SelectFont(w, "F", 1, 2);
         w.UByteArray({65, 67}).Attr(at::TextData).Mark(at).Op(op::Text);
       },
       "byte @, Text: CharacterUndefined: character code 67 is not downloaded in the font \"F\""},
      {"SpacingForFewerCharactersThanTheText",
       [](Writer& w, std::size_t& at) {
         GoodBitmapFont(w);
         SelectFont(w, "F", 1, 2);
         // One XSpacingData value for two characters: the spacing array must cover every character
         // of the text.
         w.UByteArray({65, 65}).Attr(at::TextData).SInt16Array({5}).Attr(at::XSpacingData).Mark(at).Op(op::Text);
       },
       "byte @, Text: IllegalArraySize: XSpacingData has 1 values for 2 characters"},
      {"VerticalWriting",
       [](Writer& w, std::size_t& at) {
         GoodBitmapFont(w);
         SelectFont(w, "F", 1, 2);
         // SetCharAttributes takes WritingMode 1; the refusal only comes at the Text that would
         // use it.
         w.UByte(1).Attr(at::WritingMode).Op(op::SetCharAttributes);
         w.UByteArray({65}).Attr(at::TextData).Mark(at).Op(op::Text);
       },
       "byte @, Text: NotRendered: vertical writing mode is not rendered"},
      {"AnUnknownSymbolSet",
       [](Writer& w, std::size_t& at) {
         // Resident names are 16 bytes padded with spaces; with a name that resolves, the failure
         // falls to the unknown symbol set.
         const std::string name = "Arial           ";
         w.UByteArray({name.begin(), name.end()}).Attr(at::FontName).Real32(12).Attr(at::CharSize);
         w.UInt16(9999).Attr(at::SymbolSet).Mark(at).Op(op::SetFont);
       },
       "byte @, SetFont: SymbolSetRemapUndefined: symbol set 9999 is not known"},
      {"AResidentFontNoInstalledFaceStandsInFor",
       [](Writer& w, std::size_t& at) {
         // A padded resident name with no installed face to substitute for it, reported with its
         // padding.
         const std::string name = "Wingdings       ";
         w.UByteArray({name.begin(), name.end()}).Attr(at::FontName).Real32(12).Attr(at::CharSize);
         w.UInt16(18540).Attr(at::SymbolSet).Mark(at).Op(op::SetFont);
       },
       "byte @, SetFont: FontUndefined: no installed face stands in for \"Wingdings       \""},
      {"RemovingAFontNeverDownloaded",
       [](Writer& w, std::size_t& at) { w.UByteArray({'X'}).Attr(at::FontName).Mark(at).Op(op::RemoveFont); },
       "byte @, RemoveFont: UndefinedFontNotRemoved: the font \"X\" is not defined"},
      {"RemovingAResidentFont",
       [](Writer& w, std::size_t& at) {
         const std::string name = "Courier         ";
         // RemoveFont tells a resident name apart from a name never defined and refuses each with
         // its own error.
         w.UByteArray({name.begin(), name.end()}).Attr(at::FontName).Mark(at).Op(op::RemoveFont);
       },
       "byte @, RemoveFont: InternalFontNotRemoved: the font \"Courier         \" is a resident font"},
      {"TextAfterItsFontWasRemoved",
       [](Writer& w, std::size_t& at) {
         // After RemoveFont, F is gone: selecting it fails exactly as for a name never downloaded.
         GoodBitmapFont(w);
         w.UByteArray({'F'}).Attr(at::FontName).Op(op::RemoveFont);
         w.UByteArray({'F'}).Attr(at::FontName).Real32(1).Attr(at::CharSize).UInt16(2).Attr(at::SymbolSet);
         w.Mark(at).Op(op::SetFont);
       },
       "byte @, SetFont: FontUndefined: the font \"F\" is neither downloaded nor resident"},
      // Absurd sizes.
      {"AnImageOf65535By65535Pixels",
       [](Writer& w, std::size_t& at) {
         // 65535 × 65535 source pixels are refused at BeginImage from the declared size alone,
         // before any data is sent.
         w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(65535).Attr(at::SourceWidth);
         w.UInt16(65535).Attr(at::SourceHeight).UInt16XY(10, 10).Attr(at::DestinationSize).Mark(at).Op(op::BeginImage);
       },
       "byte @, BeginImage: InsufficientMemory: 65535x65535 source pixels are more than the renderer holds"},
      {"APatternOf65535By65535Pixels",
       [](Writer& w, std::size_t& at) {
         w.UByte(0).Attr(at::ColorMapping).UByte(2).Attr(at::ColorDepth).UInt16(65535).Attr(at::SourceWidth);
         w.UInt16(65535).Attr(at::SourceHeight).UInt16XY(10, 10).Attr(at::DestinationSize);
         // The same size as a raster pattern is refused at BeginRastPattern.
         w.SInt16(1).Attr(at::PatternDefineID).UByte(0).Attr(at::PatternPersistence).Mark(at).Op(op::BeginRastPattern);
       },
       "byte @, BeginRastPattern: InsufficientMemory: 65535x65535 source pixels are more than the renderer holds"},
  };
  return cases;
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, StopsWithTheOffsetAndTheOperator) {
  const BadCase& c = GetParam();
  // SessionStart and BeginPageOf give every case the same session and page, so at is the only
  // offset that varies.
  Writer w = SessionStart();
  BeginPageOf(w, 1, 1);
  std::size_t at = 0;
  // draw sets at through Writer::Mark; a case that never marks leaves it at 0.
  c.draw(w, at);
  w.Op(op::EndPage);
  const pclxl_render::RenderedJob rendered = pclxl_render::RenderJobPages(SessionEnd(w));
  std::string expected = c.expected;
  // Every expected string holds exactly one @, replaced here by the marked offset.
  expected.replace(expected.find('@'), 1, std::to_string(at));
  EXPECT_EQ(rendered.error.substr(0, expected.size()), expected) << rendered.error;
  // The error ends the job before EndPage is reached, so no page comes back.
  EXPECT_TRUE(rendered.pages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });
// One test over two suites: the drawing and image cases as Cases, the font and size cases as
// Fonts.
INSTANTIATE_TEST_SUITE_P(Fonts, BadInput, ::testing::ValuesIn(FontCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadInput, APageOf50000By50000Units) {
  Writer w = SessionStart();
  std::size_t at = 0;
  // A custom page of 50000 × 50000 in CustomMediaSizeUnits 2 is refused at BeginPage by its size
  // in pixels, 19685 on each side.
  w.UByte(0).Attr(at::Orientation).Real32XY(50000, 50000).Attr(at::CustomMediaSize);
  w.UByte(2).Attr(at::CustomMediaSizeUnits).Mark(at).Op(op::BeginPage);
  EXPECT_EQ(pclxl_render::RenderJobPages(SessionEnd(w)).error,
            "byte " + std::to_string(at) + ", BeginPage: IllegalMediaSize: a page of 19685x19685 pixels is not rendered");
}

// A bitmap character of 64 KiB (2048 × 255 pixels) renders, clipped to the page.
TEST(BadInput, ACharacterOf64KiBRendersWithinThePage) {
  Writer w = SessionStart();
  BeginPageOf(w, 1, 1);
  w.UByte(1).Attr(at::ColorSpace).Op(op::SetColorSpace).UByte(0).Attr(at::GrayLevel).Op(op::SetBrushSource);
  DownloadHeader(w, "F", BitmapFontHeader(100));
  // 255 rows of 2048 pixels take 2048 × 255 / 8 = 65280 bytes, far larger than the 1-inch page;
  // the black pixels at (0, 0) and (99, 99) show the glyph was drawn and clipped rather than
  // refused.
  DownloadChars(w, "F", {{65, BitmapCharData(-10, 100, std::vector<std::string>(255, std::string(2048, '#')))}});
  SelectFont(w, "F", 1, 2);
  w.UByteArray({65}).Attr(at::TextData).Op(op::Text).Op(op::EndPage);
  const pclxl_render::RenderedJob rendered = pclxl_render::RenderJobPages(SessionEnd(w));
  ASSERT_EQ(rendered.error, "");
  ASSERT_EQ(rendered.pages.size(), 1u);
  EXPECT_EQ(rendered.pages[0].At(0, 0), 0);
  EXPECT_EQ(rendered.pages[0].At(99, 99), 0);
}

TEST(BadInput, DrawingOutsideAPage) {
  // No BeginPageOf: the session is open but no page is, so Rectangle fails as a sequence error.
  Writer w = SessionStart();
  std::size_t at = 0;
  w.SInt16Box(0, 0, 10, 10).Attr(at::BoundingBox).Mark(at).Op(op::Rectangle);
  EXPECT_EQ(pclxl_render::RenderJobPages(SessionEnd(w)).error,
            "byte " + std::to_string(at) + ", Rectangle: IllegalOperatorSequence: not inside a page (no BeginPage)");
}

TEST(BadInput, ALaterProtocolClass) {
  Writer w;
  // Only the header names class 3.0, so the error is at byte 0 and names no operator.
  w.Raw(") HP-PCL XL;3;0;Comment\n");
  w.UInt16XY(100, 100).Attr(at::UnitsPerMeasure).UByte(0).Attr(at::Measure).Op(op::BeginSession);
  EXPECT_EQ(pclxl_render::RenderJobPages(SessionEnd(w)).error,
            "byte 0: UnsupportedProtocol: protocol class 3.0 is not rendered (classes up to 2.1 are)");
}

// Every cut of a good two-page job renders the pages it holds whole and
// reports the rest: the job ends inside a value, a page or the session.
TEST(BadInput, EveryCutOfAJobIsReportedAndKeepsTheWholePagesBeforeIt) {
  // Two identical pages, each with a rectangle and a one-row image, so cuts fall inside values,
  // attribute lists, image data and page structure.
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
    // The offset just after each EndPage; a cut at or beyond it holds that page whole.
    pageEnds.push_back(w.Bytes().size());
  }
  std::size_t sessionEnd = 0;
  // sessionEnd is EndSession's own byte, and the longest cut stops before it, so every cut leaves
  // the session open and must report an error.
  w.Op(op::CloseDataSource).Mark(sessionEnd).Op(op::EndSession).Raw("\x1B%-12345X");
  const std::string& job = w.Bytes();
  // The first cut keeps one byte of the binary stream after its header.
  const std::size_t streamStart = job.find(kStreamHeader) + std::string(kStreamHeader).size();
  for (std::size_t cut = streamStart + 1; cut <= sessionEnd; ++cut) {
    const pclxl_render::RenderedJob rendered = pclxl_render::RenderJobPages(std::string_view(job).substr(0, cut));
    // Counts the pages whose EndPage lies within the cut; a cut between the two page ends, for
    // example, expects exactly one page.
    const auto whole = static_cast<std::size_t>(std::count_if(pageEnds.begin(), pageEnds.end(),
                                                              [cut](std::size_t end) { return end <= cut; }));
    EXPECT_EQ(rendered.pages.size(), whole) << "cut at " << cut;
    // Every cut must report an error that begins with its byte offset.
    EXPECT_EQ(rendered.error.rfind("byte ", 0), 0u) << "cut at " << cut << ": " << rendered.error;
  }
}

}  // namespace
}  // namespace k460::testing
