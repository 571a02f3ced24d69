// Fonts an application adds from memory, and glyph-index text placed by
// the caller's advances: what the recording driver receives (faces,
// handles, positions, font files) checked against the font data read with
// FreeType by the test itself; removal while the font is in use; data
// that holds no font.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <random>

#include "tests/platform/engine/engine_test_support.h"
#include "tests/platform/engine/memory_font_support.h"

namespace k460::testing {
namespace {

using engine::AddFontMemResourceEx;
using engine::ETO_GLYPH_INDEX;
using engine::ETO_PDY;
using engine::Font;
using engine::RemoveFontMemResourceEx;

Font ByName(const char16_t* face, FLOATL points) {
  Font f;
  f.face = face;
  f.points = points;
  return f;
}

class MemoryFontTest : public EngineDriverTest {
 protected:
  // A 600-dpi device whose driver hooks text (12 points: an em of 100 pixels).
  std::unique_ptr<engine::DeviceContext> OpenPage(LONG bandHeight = 0) {
    TestDriverSettings settings;
    settings.width = 2400;
    settings.height = 400;
    settings.hooks = HOOK_TEXTOUT;
    settings.bandHeight = bandHeight;
    auto dc = Open(settings);
    EXPECT_TRUE(dc && dc->StartDoc(u"doc") && dc->StartPage());
    return dc;
  }
  std::vector<DrawRecord> TextCalls() {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : journal().draws) {
      if (r.call == "DrvTextOut") out.push_back(r);
    }
    return out;
  }
  // The one DrvTextOut of a call (and the journal emptied for the next).
  DrawRecord OneTextCall() {
    auto calls = TextCalls();
    EXPECT_EQ(calls.size(), 1u);
    journal().draws.clear();
    return calls.empty() ? DrawRecord{} : calls[0];
  }
};

TEST_F(MemoryFontTest, AMemoryFontIsFoundByHandleAndByNameAheadOfTheSystemsFonts) {
  const std::vector<BYTE> serif = FontBytes("LiberationSerif-Regular.ttf");
  ASSERT_FALSE(serif.empty());
  auto dc = OpenPage();
  // The system's file of the same face, for comparison.
  ASSERT_TRUE(dc->TextOut({100, 300}, u"A", ByName(u"Liberation Serif", 12)));
  const DrawRecord system = OneTextCall();

  MemoryFont added(serif);
  ASSERT_NE(added.handle(), nullptr);
  EXPECT_EQ(added.faces(), 1u);
  ASSERT_TRUE(dc->TextOut({100, 300}, u"A", ByHandle(added.handle(), 12)));
  const DrawRecord byHandle = OneTextCall();
  ASSERT_TRUE(dc->TextOut({100, 300}, u"A", ByName(u"liberation serif", 12)));
  const DrawRecord byName = OneTextCall();

  EXPECT_NE(byHandle.ttUniq, system.ttUniq) << "a font of its own, not the system's file";
  EXPECT_EQ(byName.ttUniq, byHandle.ttUniq) << "the memory font comes before the system's";
  EXPECT_EQ(byName.fontUniq, byHandle.fontUniq) << "realised once per device";
  for (const DrawRecord& r : {byHandle, byName}) {
    EXPECT_EQ(r.fontType & (FO_TYPE_TRUETYPE | FO_TYPE_DEVICE), FO_TYPE_TRUETYPE);
    EXPECT_EQ(r.familyName, u"Liberation Serif");
    EXPECT_EQ(r.fontName, u"Liberation Serif") << "named as the data names it, whatever Font::face says";
    EXPECT_EQ(r.fontFile, serif) << "the engine's copy of the data, for downloading";
    EXPECT_EQ(r.allGlyphs, system.allGlyphs);
    EXPECT_EQ(r.glyphHandles, system.glyphHandles);
  }

  // A second copy of the same data is another font; removed, its name
  // leads to the first again.
  MemoryFont second(serif);
  ASSERT_TRUE(dc->TextOut({100, 300}, u"A", ByName(u"Liberation Serif", 12)));
  const DrawRecord newest = OneTextCall();
  EXPECT_NE(newest.ttUniq, byHandle.ttUniq);
  EXPECT_NE(newest.ttUniq, system.ttUniq);
  ASSERT_TRUE(RemoveFontMemResourceEx(second.Release()));
  ASSERT_TRUE(dc->TextOut({100, 300}, u"A", ByName(u"Liberation Serif", 12)));
  EXPECT_EQ(OneTextCall().ttUniq, byHandle.ttUniq);
}

// ExtTextOut: the driver's string holds the glyphs the caller named (an
// index beyond the font's glyphs is its missing glyph 0) at the positions
// its advances give; without advances the font's own.
TEST_F(MemoryFontTest, GlyphIndexTextStandsWhereTheCallersAdvancesPutIt) {
  const std::vector<BYTE> sans = FontBytes("DejaVuSans.ttf");
  ASSERT_FALSE(sans.empty());
  MemoryFont added(sans);
  ASSERT_NE(added.handle(), nullptr);
  FreeTypeFace face(sans, 100);
  const char16_t a = static_cast<char16_t>(face.Index(U'a'));
  const char16_t w = static_cast<char16_t>(face.Index(U'W'));
  const char16_t beyond = static_cast<char16_t>(face->num_glyphs + 5);
  const double advanceA = face.Advance(a), advanceW = face.Advance(w);

  struct Case {
    const char* what;
    UINT options;
    std::u16string text;
    std::vector<INT> dx;
    std::vector<HGLYPH> handles;
    std::vector<POINTL> positions;  // from the baseline point (100, 300)
  } cases[] = {
      {"glyph indices at the caller's advances", ETO_GLYPH_INDEX, {a, w, a}, {40, 250, 7}, {a, w, a},
       {{0, 0}, {40, 0}, {290, 0}}},
      {"x and y pairs", ETO_GLYPH_INDEX | ETO_PDY, {w, a, w}, {60, -30, 60, 45, 1, 1}, {w, a, w},
       {{0, 0}, {60, -30}, {120, 15}}},
      {"advances backwards", ETO_GLYPH_INDEX, {a, a}, {-80, 0}, {a, a}, {{0, 0}, {-80, 0}}},
      {"an index the font lacks draws glyph 0", ETO_GLYPH_INDEX, {a, beyond, 0xFFFF}, {10, 20, 30}, {a, 0, 0},
       {{0, 0}, {10, 0}, {30, 0}}},
      {"characters placed by advances", 0, u"aW", {33, 0}, {a, w}, {{0, 0}, {33, 0}}},
  };
  auto dc = OpenPage();
  for (const Case& c : cases) {
    ASSERT_TRUE(dc->ExtTextOut({100, 300}, c.options, c.text, c.dx, ByHandle(added.handle(), 12))) << c.what;
    const DrawRecord r = OneTextCall();
    EXPECT_EQ(r.glyphHandles, c.handles) << c.what;
    ASSERT_EQ(r.glyphPositions.size(), c.positions.size()) << c.what;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      EXPECT_EQ(r.glyphPositions[i].x, 100 + c.positions[i].x) << c.what << " " << i;
      EXPECT_EQ(r.glyphPositions[i].y, 300 + c.positions[i].y) << c.what << " " << i;
    }
    if (c.options & ETO_GLYPH_INDEX) {
      EXPECT_EQ(r.text, c.text) << c.what << ": the string's units are the indices";
    }
  }

  // Without advances the font's own, as TextOut places characters.
  ASSERT_TRUE(dc->ExtTextOut({100, 300}, ETO_GLYPH_INDEX, std::u16string{w, a, a}, {}, ByHandle(added.handle(), 12)));
  DrawRecord own = OneTextCall();
  ASSERT_EQ(own.glyphPositions.size(), 3u);
  EXPECT_NEAR(own.glyphPositions[1].x, 100 + advanceW, 1);
  EXPECT_NEAR(own.glyphPositions[2].x, 100 + advanceW + advanceA, 1);
  ASSERT_TRUE(dc->TextOut({100, 300}, u"Waa", ByHandle(added.handle(), 12)));
  DrawRecord text = OneTextCall();
  EXPECT_EQ(text.glyphPositions[2].x, own.glyphPositions[2].x);
  EXPECT_EQ(text.glyphHandles, own.glyphHandles);

  // Characters a font lacks come from a linked face, still at the caller's advances.
  ASSERT_TRUE(dc->ExtTextOut({100, 300}, 0, u"a\u65E5a", std::vector<INT>{50, 120, 9}, ByHandle(added.handle(), 12)));
  auto runs = TextCalls();
  ASSERT_EQ(runs.size(), 3u) << "DejaVu, the Japanese face, DejaVu";
  EXPECT_EQ(runs[1].glyphPositions[0].x, 150);
  EXPECT_NE(runs[1].ttUniq, runs[0].ttUniq);
  EXPECT_EQ(runs[2].glyphPositions[0].x, 270);
  journal().draws.clear();

  // Too few advances, or options the engine does not know, are refused.
  SetLastError(0);
  EXPECT_FALSE(dc->ExtTextOut({0, 0}, ETO_GLYPH_INDEX | ETO_PDY, std::u16string{a, a}, std::vector<INT>{1, 2, 3},
                              ByHandle(added.handle(), 12)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(dc->ExtTextOut({0, 0}, 0x8000, u"a", {}, ByHandle(added.handle(), 12)));
  EXPECT_TRUE(TextCalls().empty());
}

// The bare CFF table of an OpenType font (as PDFs embed Type 1C fonts).
std::vector<BYTE> BareCff(const std::vector<BYTE>& otf) {
  FreeTypeFace face(otf, 10);
  FT_ULong length = 0;
  if (!face.get() || FT_Load_Sfnt_Table(face.get(), FT_MAKE_TAG('C', 'F', 'F', ' '), 0, nullptr, &length) != 0) return {};
  std::vector<BYTE> cff(length);
  FT_Load_Sfnt_Table(face.get(), FT_MAKE_TAG('C', 'F', 'F', ' '), 0, cff.data(), &length);
  return cff;
}

// Outline fonts that are not TrueType: drawn by the engine's glyph bits and
// outlines, with no file to download; a face without OS/2 data or family
// names still has metrics and a name.
TEST_F(MemoryFontTest, CffAndType1FontsFromMemoryHaveGlyphsButNoTrueTypeFile) {
  const std::vector<BYTE> otf = FontBytes("NimbusSans-Regular.otf");
  ASSERT_FALSE(otf.empty());
  struct Case {
    const char* what;
    std::vector<BYTE> data;
  } cases[] = {
      {"OpenType with CFF outlines", otf},
      {"a bare CFF font", BareCff(otf)},
      {"Type 1, binary (PFB)", FontBytes("NimbusSans-Regular.pfb")},
      {"Type 1, as text (.t1)", FontBytes("NimbusSans-Regular.t1")},
  };
  auto dc = OpenPage();
  for (const Case& c : cases) {
    if (c.data.empty()) {
      ADD_FAILURE() << c.what << ": no such file here";
      continue;
    }
    MemoryFont added(c.data);
    ASSERT_NE(added.handle(), nullptr) << c.what;
    FreeTypeFace face(c.data, 100);
    const char16_t h = static_cast<char16_t>(face.Index(U'H'));
    ASSERT_NE(h, 0) << c.what;
    ASSERT_TRUE(dc->ExtTextOut({100, 300}, ETO_GLYPH_INDEX, std::u16string{h, h}, {}, ByHandle(added.handle(), 12)))
        << c.what;
    const DrawRecord r = OneTextCall();
    EXPECT_EQ(r.fontType & (FO_TYPE_TRUETYPE | FO_TYPE_DEVICE), 0u) << c.what;
    EXPECT_TRUE(r.fontFile.empty()) << c.what << ": nothing to download as TrueType";
    EXPECT_EQ(r.allGlyphs, static_cast<ULONG>(face->num_glyphs)) << c.what;
    EXPECT_EQ(r.glyphHandles, (std::vector<HGLYPH>{h, h})) << c.what;
    EXPECT_NEAR(r.glyphPositions[1].x - r.glyphPositions[0].x, face.Advance(h), 1) << c.what;
    ASSERT_TRUE(r.firstGlyphBits) << c.what;
    EXPECT_NEAR(r.firstGlyphSize.cy, 72, 3) << c.what << ": a cap height of Helvetica at an em of 100";
    EXPECT_GT(r.firstGlyphOutline, 0u) << c.what;
    EXPECT_EQ(r.unitsPerEm, face->units_per_EM) << c.what;
    EXPECT_FALSE(r.fontName.empty()) << c.what;
    EXPECT_LT(r.background.top, 300 - 60) << c.what << ": the cell reaches up to the ascent";
    EXPECT_GT(r.background.bottom, 300 + 10) << c.what << ": and down to the descent";
  }
}

// Removed while drawing waits for the bands: the kept drawing still has
// its font, and so does the device that realised it; the name is gone.
TEST_F(MemoryFontTest, ARemovedFontStaysUsableWhereItIsInUse) {
  const std::vector<BYTE> mono = FontBytes("DejaVuSansMono.ttf");
  ASSERT_FALSE(mono.empty());
  HANDLE handle = nullptr;
  {
    auto dc = OpenPage(100);
    MemoryFont added(mono);
    ASSERT_NE(added.handle(), nullptr);
    ASSERT_TRUE(dc->TextOut({100, 150}, u"kept", ByHandle(added.handle(), 12)));
    ASSERT_TRUE(dc->TextOut({100, 350}, u"kept", ByName(u"DejaVu Sans Mono", 12)));
    handle = added.Release();
    ASSERT_TRUE(RemoveFontMemResourceEx(handle));
    SetLastError(0);
    EXPECT_FALSE(RemoveFontMemResourceEx(handle)) << "removed once";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(TextCalls().empty()) << "the page waits for its bands";
    ASSERT_TRUE(dc->EndPage());
    auto calls = TextCalls();
    ASSERT_GE(calls.size(), 2u);
    for (const DrawRecord& r : calls) {
      EXPECT_EQ(r.fontFile, mono);
      EXPECT_EQ(r.text, u"kept");
    }
    EXPECT_EQ(calls.front().ttUniq, calls.back().ttUniq);
    const ULONG_PTR memoryFile = calls.front().ttUniq;
    journal().draws.clear();
    // The device that holds it can still name the handle; the name now means the system's font.
    ASSERT_TRUE(dc->StartPage());
    ASSERT_TRUE(dc->TextOut({100, 150}, u"again", ByHandle(handle, 12)));
    ASSERT_TRUE(dc->TextOut({100, 350}, u"again", ByName(u"DejaVu Sans Mono", 12)));
    ASSERT_TRUE(dc->EndPage());
    calls = TextCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().ttUniq, memoryFile);
    EXPECT_NE(calls.back().ttUniq, memoryFile);
    ASSERT_TRUE(dc->EndDoc());
  }
  // With the device gone nothing holds the font.
  auto dc = OpenPage();
  SetLastError(0);
  EXPECT_FALSE(dc->TextOut({100, 150}, u"gone", ByHandle(handle, 12)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(dc->MissingCharacter(u"gone", ByHandle(handle, 12)), U'g');
  EXPECT_FALSE(RemoveFontMemResourceEx(nullptr));
}

// Data that holds no font is refused with a reason; damaged fonts that
// FreeType still opens draw without harm.
TEST_F(MemoryFontTest, DataThatHoldsNoFontIsRefused) {
  const std::vector<BYTE> ttf = FontBytes("LiberationSans-Regular.ttf");
  const std::vector<BYTE> pfb = FontBytes("NimbusSans-Regular.pfb");
  ASSERT_FALSE(ttf.empty());
  ASSERT_FALSE(pfb.empty());
  std::mt19937 random(460);
  std::vector<BYTE> noise(20000);
  for (BYTE& b : noise) b = static_cast<BYTE>(random());
  auto cut = [](const std::vector<BYTE>& v, size_t n) { return std::vector<BYTE>(v.begin(), v.begin() + n); };
  std::vector<BYTE> otto = {'O', 'T', 'T', 'O', 0, 1, 0, 0, 0, 0, 0, 0};
  std::vector<BYTE> header = cut(ttf, 12);
  std::vector<BYTE> text(500, 'x');
  struct Case {
    const char* what;
    std::vector<BYTE> data;
    DWORD error;
  } refused[] = {
      {"random bytes", noise, ERROR_INVALID_DATA},
      {"an OpenType header without tables", otto, ERROR_INVALID_DATA},
      {"a TrueType offset table alone", header, ERROR_INVALID_DATA},
      {"the first 100 bytes of a TrueType file", cut(ttf, 100), ERROR_INVALID_DATA},
      {"plain text", text, ERROR_INVALID_DATA},
      {"the first 20 bytes of a Type 1 file", cut(pfb, 20), ERROR_INVALID_DATA},
  };
  for (const Case& c : refused) {
    DWORD faces = 7;
    SetLastError(0);
    EXPECT_EQ(AddFontMemResourceEx(c.data.data(), static_cast<DWORD>(c.data.size()), nullptr, &faces), nullptr)
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(faces, 0u) << c.what;
  }
  DWORD faces = 7;
  EXPECT_EQ(AddFontMemResourceEx(ttf.data(), 0, nullptr, &faces), nullptr) << "empty";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(AddFontMemResourceEx(nullptr, 100, nullptr, &faces), nullptr) << "no data";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // Cut short or with bytes spoilt: refused, or drawn as far as the data goes.
  std::vector<std::vector<BYTE>> damaged = {cut(ttf, ttf.size() / 2), cut(ttf, ttf.size() - 1000),
                                            cut(pfb, pfb.size() / 2)};
  for (int i = 0; i < 6; ++i) {
    std::vector<BYTE> spoilt = i < 3 ? ttf : pfb;
    for (int k = 0; k < 40; ++k) spoilt[random() % spoilt.size()] = static_cast<BYTE>(random());
    damaged.push_back(std::move(spoilt));
  }
  auto dc = OpenPage();
  std::u16string glyphs;
  for (char16_t g = 0; g < 300; g += 7) glyphs.push_back(g);
  for (size_t i = 0; i < damaged.size(); ++i) {
    MemoryFont added(damaged[i]);
    if (!added.handle()) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << i;
      continue;
    }
    EXPECT_TRUE(dc->ExtTextOut({100, 300}, ETO_GLYPH_INDEX, glyphs, {}, ByHandle(added.handle(), 12))) << i;
    EXPECT_TRUE(dc->TextOut({100, 300}, u"Damaged", ByHandle(added.handle(), 12))) << i;
  }
}

}  // namespace
}  // namespace k460::testing
