// Text as an application prints it: xlgraph driven through the engine's
// device context, its fonts downloaded (outline or bitmap), or its glyphs
// sent as images, read back with the PCL XL reader.
#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_engine_page.h"

namespace xltest {
namespace {

using k460::engine::DeviceContext;
using k460::engine::Font;

JobSettings WithTrueTypeMode(int mode, int pagesPerSheet = 1) {
  JobSettings js = EngineDefaults();
  js.pv.pvTrueTypeMode = mode;
  js.pv.pvPagesPerSheet = pagesPerSheet;
  return js;
}

// A font request with only the face, size in points and escapement set. Bold, italic and device
// keep Font's defaults, so a case that needs them sets them afterwards. Escapement is in tenths of
// a degree, as the angle test shows: 900 expects a character angle of 90.
Font Face(const char16_t* face, FLOATL points = 12, LONG escapement = 0) {
  Font font;
  font.face = face;
  font.points = points;
  font.escapement = escapement;
  return font;
}

// Keeps each item's operator name, the text before its first space. For an item with no space,
// find returns npos and substr(0, npos) keeps the whole item.
Lines Names(const Lines& items) {
  Lines names;
  for (const auto& item : items) names.push_back(item.substr(0, item.find(' ')));
  return names;
}

// Counts exact equals only, so an operator whose name merely starts with `name` is not counted; it
// is meant for the output of Names.
size_t Count(const Lines& names, const std::string& name) {
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

using XlTextTest = XlEngineTest;

// TrueType mode and page scaling decide how a TrueType face is downloaded.
TEST_F(XlTextTest, TheTrueTypeModeDecidesHowAFontIsDownloaded) {
  // One row per TrueType mode. The 2-up row shows that the bitmap mode falls back to an outline
  // download once pages are scaled onto a sheet.
  struct Case {
    const char* name;
    JobSettings js;
    std::string fontName;  // prefix of the downloaded font's name
    std::string symbolSet;
    bool images;           // the glyphs as images, no font
  } cases[] = {
      {"outline", WithTrueTypeMode(1), "\"OT:", "SymbolSet=uint16(1)", false},
      {"bitmap", WithTrueTypeMode(2), "\"BM:", "SymbolSet=uint16(2)", false},
      {"bitmap on a 2-up page is outline", WithTrueTypeMode(2, 2), "\"OT:", "SymbolSet=uint16(1)", false},
      {"graphics", WithTrueTypeMode(3), "", "", true},
  };
  // Each case prints its own one-page job. SCOPED_TRACE tags any failure with the case name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = PrintPage(c.js, [](DeviceContext& dc) {
      // "Hello" places five characters but has only four distinct letters. So the image road
      // expects five BeginImage items, and the font road expects four ReadChar items, because the
      // second l reuses its glyph.
      EXPECT_TRUE(dc.TextOut({300, 400}, u"Hello", Face(u"DejaVu Sans"))) << GetLastError();
    });
    Lines items = DrawingItems(bytes);
    Lines names = Names(items);
    if (c.images) {
      EXPECT_EQ(Count(names, "BeginFontHeader"), 0u);
      EXPECT_EQ(Count(names, "BeginImage"), 5u) << "an image at each glyph's place";
      // back() checks the last SetROP of the page, the one in force when the glyph images are
      // drawn, not an earlier one.
      EXPECT_EQ(Matching(items, "SetROP").back(), "SetROP ROP3=ubyte(226)") << "glyph bits take the text colour";
      // The font checks below do not apply when no font is downloaded.
      continue;
    }
    std::string header = First(items, "BeginFontHeader");
    // fontName includes the opening quote, so "\"OT:" matches only a font name that begins with
    // OT:.
    EXPECT_NE(header.find(c.fontName), std::string::npos) << header;
    EXPECT_NE(First(items, "SetFont").find(c.symbolSet), std::string::npos) << First(items, "SetFont");
    EXPECT_EQ(Count(names, "ReadChar"), 4u) << "one glyph each of H, e, l, o";
    EXPECT_EQ(Count(names, "Text"), 1u);
  }
}

// Both pages make the same two calls. On page 1 the first call brings a, b and c and the second
// adds only d; page 2 brings nothing new.
TEST_F(XlTextTest, GlyphsAreSentOncePerDocumentAndFontsOncePerDocument) {
  auto page = [](DeviceContext& dc) {
    EXPECT_TRUE(dc.TextOut({300, 400}, u"abc", Face(u"DejaVu Sans")));
    EXPECT_TRUE(dc.TextOut({300, 600}, u"bcd", Face(u"DejaVu Sans")));
  };
  std::string bytes = PrintPages(WithTrueTypeMode(1), {page, page});
  Lines names = Names(Items(bytes));
  EXPECT_EQ(Count(names, "BeginFontHeader"), 1u);
  EXPECT_EQ(Count(names, "ReadChar"), 4u) << "a b c d, each once in the document";
  // Two blocks, from the two calls on page 1. The calls on page 2 reuse glyphs already sent and
  // open none.
  EXPECT_EQ(Count(names, "BeginChar"), 2u) << "only calls with new glyphs open a block";
  // One Text operator per TextOut call: two calls on each of two pages.
  EXPECT_EQ(Count(names, "Text"), 4u);
  EXPECT_EQ(Count(names, "RemoveFont"), 1u) << "removed at the end of the document";
  // Another size of the same face shares the outline font.
  bytes = PrintPage(WithTrueTypeMode(1), [](DeviceContext& dc) {
    EXPECT_TRUE(dc.TextOut({300, 400}, u"ab", Face(u"DejaVu Sans", 12)));
    EXPECT_TRUE(dc.TextOut({300, 600}, u"ab", Face(u"DejaVu Sans", 30)));
  });
  names = Names(Items(bytes));
  EXPECT_EQ(Count(names, "BeginFontHeader"), 1u);
  EXPECT_EQ(Matching(Items(bytes), "SetFont").size(), 2u) << "two sizes";
}

// Six distinct faces, each printed as "x" in outline mode, so six fonts are downloaded on one
// page.
TEST_F(XlTextTest, ASixthFontRemovesTheFontOfTheEntryItReuses) {
  const char16_t* faces[] = {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"Arial", u"Times New Roman",
                             u"Courier New"};
  std::string bytes = PrintPage(WithTrueTypeMode(1), [&](DeviceContext& dc) {
    for (const char16_t* face : faces) EXPECT_TRUE(dc.TextOut({300, 400}, u"x", Face(face)));
  });
  Lines items = Items(bytes);
  Lines headers = Matching(items, "BeginFontHeader");
  ASSERT_EQ(headers.size(), 6u);
  // The sixth header comes after the first font's removal.
  auto first = std::find(items.begin(), items.end(), headers[0]);
  // Cuts the name from its opening quote through the quote that is followed by a space, keeping
  // both quotes. A RemoveFont item containing this text therefore names that exact font, not one
  // that only shares a prefix.
  std::string firstName = headers[0].substr(headers[0].find('"'), headers[0].find("\" ") - headers[0].find('"') + 1);
  auto removal = std::find_if(items.begin(), items.end(), [&](const std::string& item) {
    return item.starts_with("RemoveFont") && item.find(firstName) != std::string::npos;
  });
  auto sixth = std::find(items.begin(), items.end(), headers[5]);
  ASSERT_NE(removal, items.end()) << firstName;
  // The order proven is: first header, then the first font's removal, then the sixth header. The
  // sixth download takes the first font's place.
  EXPECT_LT(first, removal);
  EXPECT_LT(removal, sixth);
  // Six removals: one when the first entry is reused, and one for each of the five fonts still
  // held at the end of the document.
  EXPECT_EQ(Matching(items, "RemoveFont").size(), 6u) << "one when reused, five at the end of the document";
}

TEST_F(XlTextTest, AGlyphWithoutOutlineIsNotSent) {
  std::string bytes = PrintPage(WithTrueTypeMode(1), [](DeviceContext& dc) {
    EXPECT_TRUE(dc.TextOut({300, 400}, u"a b", Face(u"DejaVu Sans")));
  });
  // "a b" is three characters, but the space has no outline, so only a and b are read in. The Text
  // array still carries all three codes.
  EXPECT_EQ(Matching(Items(bytes), "ReadChar").size(), 2u) << "the space has no outline";
  EXPECT_NE(First(Items(bytes), "Text").find("uint16_array[3]"), std::string::npos) << "but it is in the text";
}

TEST_F(XlTextTest, TurnedTextHasItsAngleAndBothSpacings) {
  struct Case {
    LONG escapement;
    std::string angle;
  } cases[] = {{900, "SetCharAngle CharAngle=sint16(90)"}, {2700, "SetCharAngle CharAngle=sint16(270)"},
               {0, "SetCharAngle CharAngle=sint16(0)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapement);
    std::string bytes = PrintPage(WithTrueTypeMode(1), [&](DeviceContext& dc) {
      EXPECT_TRUE(dc.TextOut({1000, 1000}, u"Turn", Face(u"DejaVu Sans", 12, c.escapement)));
    });
    Lines items = DrawingItems(bytes);
    Lines angles = Matching(items, "SetCharAngle");
    ASSERT_FALSE(angles.empty());
    // back() takes the angle last set before the text, so an earlier reset to 0 does not hide the
    // turn.
    EXPECT_EQ(angles.back(), c.angle);
    const bool bothSpacings = First(items, "Text").find("YSpacingData") != std::string::npos;
    // YSpacingData appears only for turned text; upright text carries its x spacing alone.
    EXPECT_EQ(bothSpacings, c.escapement != 0);
  }
}

// An application's font of a resident family prints in the resident face
// of its weight and slant; only what the family lacks is simulated.
TEST_F(XlTextTest, AResidentFamilyPrintsInTheFaceOfItsStyle) {
  struct Case {
    const char16_t* face;
    bool bold, italic;
    std::string font;  // the PCL XL name sent
    std::string boldValue;
  } cases[] = {
      {u"Helvetica", true, false, "\"Helvetica     Bd\"", "SetCharBoldValue CharBoldValue=real32(0)"},
      {u"Times", false, true, "\"Times         It\"", "SetCharBoldValue CharBoldValue=real32(0)"},
      {u"Courier", true, true, "\"Courier     BdIt\"", "SetCharBoldValue CharBoldValue=real32(0)"},
      {u"Arial", false, false, "\"Arial           \"", "SetCharBoldValue CharBoldValue=real32(0)"},
      {u"Symbol", true, false, "\"Symbol          \"", "SetCharBoldValue CharBoldValue=real32(0.015)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font));
    std::string bytes = PrintPage(EngineDefaults(), [&](DeviceContext& dc) {
      Font font = Face(c.face);
      font.bold = c.bold;
      font.italic = c.italic;
      // Asks for the device font, so the resident face is chosen and no header is downloaded.
      font.device = true;
      EXPECT_TRUE(dc.TextOut({300, 400}, u"abc", font)) << GetLastError();
    });
    Lines items = DrawingItems(bytes);
    EXPECT_NE(First(items, "SetFont").find(c.font), std::string::npos) << First(items, "SetFont");
    EXPECT_EQ(First(items, "SetCharBoldValue"), c.boldValue);
    EXPECT_EQ(Matching(items, "BeginFontHeader").size(), 0u) << "nothing downloaded";
  }
}

// Both fixed buffers are zero-filled before the copy, so text shorter than a buffer ends in a
// null. The test expects the watermark's gray (180) and angle (30) to reappear in SetBrushSource
// and SetCharAngle.
JobSettings WithWatermark(const char16_t* face, bool firstPageOnly) {
  JobSettings js = EngineDefaults();
  js.pv.pvWatermarkIndex = 1;
  js.pv.pvWatermarkFirstPageOnly = firstPageOnly ? 1 : 0;
  WatermarkRecord& wm = js.pv.pvWatermark;
  std::u16string text = u"DRAFT", name = face;
  std::fill(std::begin(wm.szText), std::end(wm.szText), u'\0');
  std::fill(std::begin(wm.szFaceName), std::end(wm.szFaceName), u'\0');
  std::copy(text.begin(), text.end(), wm.szText);
  std::copy(name.begin(), name.end(), wm.szFaceName);
  wm.lFontSize = 72;
  wm.lAngle = 30;
  wm.lGrayLevel = 180;
  wm.lPosition = 1;
  return js;
}

// The watermark: in a resident face on every page (or the first), its font
// and gray sent once a page; a face the printer lacks draws nothing.
TEST_F(XlTextTest, TheWatermarkIsDrawnInAResidentFaceOnItsPages) {
  struct Case {
    const char* name;
    JobSettings js;
    std::vector<size_t> texts;  // Text operators on each page
  } cases[] = {
      {"every page", WithWatermark(u"Helvetica", false), {1, 1}},
      {"the first page only", WithWatermark(u"Helvetica", true), {1, 0}},
      {"a face the printer lacks", WithWatermark(u"No Such Face", false), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pages draw nothing, so every Text operator on a page is the watermark's.
    auto blank = [](DeviceContext&) {};
    std::vector<Lines> pages = PageDrawings(PrintPages(c.js, {blank, blank}));
    ASSERT_EQ(pages.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
      Lines names = Names(pages[p]);
      EXPECT_EQ(Count(names, "Text"), c.texts[p]) << "page " << p + 1;
      // A page with no watermark has no font, brush or angle to check.
      if (c.texts[p] == 0) continue;
      // Comparing with a one-item list proves SetFont and SetBrushSource are each sent exactly
      // once per page.
      EXPECT_EQ(Matching(pages[p], "SetFont"), Lines{"SetFont FontName=ubyte_array[16] \"Helvetica       \" "
                                                     "CharSize=real32(600) SymbolSet=uint16(629)"});
      EXPECT_EQ(Matching(pages[p], "SetBrushSource"), Lines{"SetBrushSource GrayLevel=ubyte(180)"});
      EXPECT_EQ(First(pages[p], "SetCharAngle"), "SetCharAngle CharAngle=sint16(30)");
    }
  }
}

// In automatic TrueType mode a TrueType face the printer has is printed
// with the resident face, a Japanese face with the Japanese resident face
// unless a character has no code in code page 932; with substitution off,
// or in the other modes, the font is downloaded.
TEST_F(XlTextTest, TrueTypeFacesAreSubstitutedByResidentOnes) {
  // Identical to the defaults except that device font substitution is off, isolating its effect on
  // Arial.
  JobSettings noSubstitution = EngineDefaults();
  noSubstitution.pv.pvDeviceFontSubstitution = 0;
  struct Case {
    const char* name;
    JobSettings js;
    const char16_t* face;
    std::u16string text;
    std::string font;  // the start of the name SetFont sends
  } cases[] = {
      {"Arial by the resident Arial", EngineDefaults(), u"Arial", u"Text", "\"Arial           \""},
      {"Arial downloaded without substitution", noSubstitution, u"Arial", u"Text", "\"OT:"},
      {"Arial downloaded in outline mode", WithTrueTypeMode(1), u"Arial", u"Text", "\"OT:"},
      {"MS Gothic by the Japanese resident face", EngineDefaults(), u"MS Gothic", u"\u65E5\u672C", "\"MS Gothic       \""},
      {"MS Mincho by its Japanese name", EngineDefaults(), u"\uFF2D\uFF33 \u660E\u671D", u"\u65E5", "\"MS Mincho       \""},
      {"a character without a code in 932: downloaded", EngineDefaults(), u"MS Gothic", u"\u65E5\u20AC", "\"OT:"},
      {"DejaVu Sans, which the printer lacks", EngineDefaults(), u"DejaVu Sans", u"Text", "\"OT:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = PrintPage(c.js, [&](DeviceContext& dc) {
      EXPECT_TRUE(dc.TextOut({300, 400}, c.text, Face(c.face))) << GetLastError();
    });
    const std::string setFont = First(DrawingItems(bytes), "SetFont");
    // Compares only c.font.size() characters from the first quote. "\"OT:" thus checks a prefix,
    // while a resident name is checked in full with its padding and both quotes.
    EXPECT_EQ(setFont.substr(setFont.find('"'), c.font.size()), c.font) << setFont;
  }
}

}  // namespace
}  // namespace xltest
