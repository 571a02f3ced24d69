// Text on small hand-written pages: downloaded bitmap fonts drawn bit for
// bit, a TrueType font downloaded from a real font file with its glyphs
// where the font's own metrics put them, spacing data that moves every
// glyph, and a resident font. Where glyphs must be is worked out here with
// FreeType from the font file, not with the renderer's code.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/pclxl_render/xl_font_writer.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace k460::testing {
namespace {

using namespace xl;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Renders one page of 1 × 1 inch at 100 units per inch (100 × 100 pixels)
// with a black brush.
pclxl_render::Page RenderPage(const std::function<void(Writer&)>& draw) {
  Writer w = SessionStart();
  BeginPageOf(w, 1, 1);
  w.UByte(1).Attr(at::ColorSpace).Op(op::SetColorSpace).UByte(0).Attr(at::GrayLevel).Op(op::SetBrushSource);
  draw(w);
  w.Op(op::EndPage);
  pclxl_render::RenderedJob job = pclxl_render::RenderJobPages(SessionEnd(w));
  EXPECT_EQ(job.error, "");
  if (job.pages.size() != 1) {
    ADD_FAILURE() << "no page";
    return {};
  }
  return std::move(job.pages[0]);
}

void Cursor(Writer& w, int x, int y) {
  w.SInt16XY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)).Attr(at::Point).Op(op::SetCursor);
}

long InkIn(const pclxl_render::Page& page, int x0, int y0, int x1, int y1) {
  long ink = 0;
  for (int y = std::max(0, y0); y < std::min(page.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(page.width, x1); ++x) ink += page.At(x, y) < 128;
  return ink;
}

// ---- Bitmap fonts -----------------------------------------------------------

const std::vector<std::string> kGlyphA = {"#.#.#.#.", "........", "########", "#......#", "#..##..#", "########"};
const std::vector<std::string> kGlyphB = {"####", "####", "####", "####"};

void DownloadBitmapFont(Writer& w, std::uint16_t resolution) {
  DownloadHeader(w, "BM:test", BitmapFontHeader(resolution));
  DownloadChars(w, "BM:test", {{65, BitmapCharData(2, 6, kGlyphA)}, {66, BitmapCharData(0, 4, kGlyphB)}});
  SelectFont(w, "BM:test", 1, 2);
}

TEST(DownloadedBitmapFont, DrawsEachCharacterBitForBitWhereTheSpacingPutsIt) {
  // A, B, A from x = 20 with X spacing 30 and 20: references at 20, 50, 70 on the baseline y = 50.
  const pclxl_render::Page page = RenderPage([](Writer& w) {
    DownloadBitmapFont(w, 100);
    Cursor(w, 20, 50);
    w.UByteArray({65, 66, 65}).Attr(at::TextData).SInt16Array({30, 20, 0}).Attr(at::XSpacingData).Op(op::Text);
  });
  std::vector<std::uint8_t> expected(100 * 100, 255);
  auto stamp = [&](int refX, int left, int top, const std::vector<std::string>& rows) {
    for (std::size_t y = 0; y < rows.size(); ++y)
      for (std::size_t x = 0; x < rows[y].size(); ++x)
        if (rows[y][x] == '#') expected[(50 - top + y) * 100 + refX + left + x] = 0;
  };
  stamp(20, 2, 6, kGlyphA);
  stamp(50, 0, 4, kGlyphB);
  stamp(70, 2, 6, kGlyphA);
  ASSERT_EQ(page.gray.size(), expected.size());
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(page.At(x, y), expected[y * 100 + x]) << "at " << x << "," << y;
}

TEST(DownloadedBitmapFont, ACodeTheFontLacksPrintsNothingWhereTheSpacingPutsIt) {
  // B, an undefined 32 (a space a writer had no ink to send for), B: the
  // second B lands where the spacing puts it, after the blank.
  const pclxl_render::Page page = RenderPage([](Writer& w) {
    DownloadBitmapFont(w, 100);
    Cursor(w, 20, 50);
    w.UByteArray({66, 32, 66}).Attr(at::TextData).SInt16Array({10, 30, 0}).Attr(at::XSpacingData).Op(op::Text);
  });
  EXPECT_EQ(InkIn(page, 0, 0, 100, 100), 32);
  EXPECT_EQ(InkIn(page, 20, 46, 24, 50), 16);
  EXPECT_EQ(InkIn(page, 60, 46, 64, 50), 16);
}

TEST(DownloadedBitmapFont, IsScaledFromItsResolutionToThePages) {
  // At 200 dpi the 4 × 4 bits of B cover 2 × 2 pixels of the 100-dpi page.
  const pclxl_render::Page page = RenderPage([](Writer& w) {
    DownloadBitmapFont(w, 200);
    Cursor(w, 40, 40);
    w.UByteArray({66}).Attr(at::TextData).Op(op::Text);
  });
  EXPECT_EQ(InkIn(page, 0, 0, 100, 100), 4);
  EXPECT_EQ(InkIn(page, 40, 38, 42, 40), 4);
}

TEST(DownloadedBitmapFont, TextPathAddsTheBitsToThePathThatPaintPathFills) {
  auto draw = [](bool viaPath) {
    return RenderPage([viaPath](Writer& w) {
      DownloadBitmapFont(w, 100);
      Cursor(w, 30, 30);
      w.UByteArray({65, 66}).Attr(at::TextData);
      if (!viaPath) {
        w.Op(op::Text);
        return;
      }
      w.Op(op::TextPath).UByte(0).Attr(at::NullPen).Op(op::SetPenSource).Op(op::PaintPath);
    });
  };
  const pclxl_render::Page text = draw(false), path = draw(true);
  EXPECT_GT(InkIn(text, 0, 0, 100, 100), 20);
  EXPECT_EQ(text.gray, path.gray);
}

// ---- A TrueType font downloaded from a file -----------------------------------

struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit FreeTypeFace(const char* path) {
    FT_Init_FreeType(&library);
    if (FT_New_Face(library, path, 0, &face) != 0) face = nullptr;
  }
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  unsigned Glyph(char32_t c) const { return FT_Get_Char_Index(face, c); }
  // Ink box and advance in font units.
  struct Metrics {
    double left, right, bottom, top, advance;
  };
  Metrics Of(unsigned glyph) const {
    FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    return {double(m.horiBearingX), double(m.horiBearingX + m.width), double(m.horiBearingY - m.height),
            double(m.horiBearingY), double(m.horiAdvance)};
  }
};

struct GlyphBox {
  int x0, y0, x1, y1;
};

// The boxes of the glyphs of `text` set from (x, y) at `size` units, each
// after the one before by the font's advance times `stretch`.
std::vector<GlyphBox> ExpectedBoxes(const FreeTypeFace& f, const std::u32string& text, double x, double y, double size,
                                    double stretch = 1) {
  std::vector<GlyphBox> boxes;
  const double unit = size / f.face->units_per_EM;
  for (char32_t c : text) {
    const auto m = f.Of(f.Glyph(c));
    boxes.push_back({int(std::lround(x + m.left * unit)), int(std::lround(y - m.top * unit)),
                     int(std::lround(x + m.right * unit)), int(std::lround(y - m.bottom * unit))});
    x += m.advance * unit * stretch;
  }
  return boxes;
}

// Most of each box is inked and nothing outside the boxes (grown by a pixel).
void ExpectInkInBoxes(const pclxl_render::Page& page, const std::vector<GlyphBox>& boxes) {
  long inside = 0;
  for (const GlyphBox& b : boxes) {
    const long ink = InkIn(page, b.x0, b.y0, b.x1, b.y1);
    EXPECT_GT(ink, (b.x1 - b.x0) * (b.y1 - b.y0) / 5) << "box at " << b.x0 << "," << b.y0;
    inside += ink;
  }
  long grownInside = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.At(x, y) >= 128) continue;
      bool in = false;
      for (const GlyphBox& b : boxes) in |= x >= b.x0 - 1 && x <= b.x1 && y >= b.y0 - 1 && y <= b.y1;
      EXPECT_TRUE(in) << "ink outside every glyph box at " << x << "," << y;
      grownInside += in;
    }
  }
  EXPECT_GE(grownInside, inside);
}

TEST(DownloadedTrueTypeFont, DrawsTheGlyphsWhereTheFontsAdvancesPutThem) {
  const FreeTypeFace reference(kDejaVu);
  const TrueTypeFile file(kDejaVu);
  if (!reference.face || !file.Ok()) GTEST_SKIP() << kDejaVu << " is missing; install fonts-dejavu-core";
  const struct {
    const char* name;
    int advance;  // class 1 characters with their own advance; -1 class 0
    double stretch;
  } cases[] = {{"class 0, advances of hmtx", -1, 1}, {"class 1, advances of the characters", 0, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u32string text = U"HIH";
    const pclxl_render::Page page = RenderPage([&](Writer& w) {
      DownloadHeader(w, "OT:dejavu", file.Header(), 4000);
      std::map<std::uint16_t, std::string> chars;
      for (char32_t ch : U"HI") {
        const unsigned id = reference.Glyph(ch);
        const int advance = c.advance < 0 ? -1 : int(std::lround(reference.Of(id).advance * c.stretch));
        chars[static_cast<std::uint16_t>(ch)] = file.CharData(id, advance);
      }
      DownloadChars(w, "OT:dejavu", chars);
      SelectFont(w, "OT:dejavu", 30, 1);
      Cursor(w, 5, 60);
      w.UByteArray({'H', 'I', 'H'}).Attr(at::TextData).Op(op::Text);
    });
    ExpectInkInBoxes(page, ExpectedBoxes(reference, text, 5, 60, 30, c.stretch));
  }
}

// ---- Resident fonts -----------------------------------------------------------

TEST(ResidentFont, FollowsTheXSpacingDataAndElseTheFontsAdvances) {
  const char* const kMono = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
  const FreeTypeFace reference(kMono);
  if (!reference.face) GTEST_SKIP() << kMono << " is missing; install fonts-liberation";
  const pclxl_render::Page spaced = RenderPage([](Writer& w) {
    SelectFont(w, "Courier         ", 20, 277);
    Cursor(w, 5, 40);
    w.UByteArray({'I', 'I', 'I'}).Attr(at::TextData).UByteArray({40, 25, 0}).Attr(at::XSpacingData).Op(op::Text);
  });
  std::vector<GlyphBox> boxes = ExpectedBoxes(reference, U"I", 5, 40, 20);
  for (int dx : {40, 65}) {
    GlyphBox b = boxes[0];
    b.x0 += dx, b.x1 += dx;
    boxes.push_back(b);
  }
  ExpectInkInBoxes(spaced, boxes);

  const pclxl_render::Page own = RenderPage([](Writer& w) {
    SelectFont(w, "Courier         ", 20, 277);
    Cursor(w, 5, 40);
    w.UByteArray({'I', 'I', 'I', 'I'}).Attr(at::TextData).Op(op::Text);
  });
  ExpectInkInBoxes(own, ExpectedBoxes(reference, U"IIII", 5, 40, 20));
}

TEST(ResidentFont, ReadsCodesInTheSymbolSetGiven) {
  // 0xC8 is "à" in Roman-8, "È" in Latin 1: the one has no ink above the
  // x-height where the capital's body is.
  auto draw = [](std::uint16_t symbolSet) {
    return RenderPage([symbolSet](Writer& w) {
      SelectFont(w, "Arial           ", 60, symbolSet);
      Cursor(w, 10, 80);
      w.UByteArray({0xC8}).Attr(at::TextData).Op(op::Text);
    });
  };
  const pclxl_render::Page roman8 = draw(277), latin1 = draw(14);
  // The capital's stem stands from the baseline to the cap height.
  EXPECT_GT(InkIn(latin1, 10, 42, 20, 60), 40);
  EXPECT_LT(InkIn(roman8, 10, 42, 20, 60), InkIn(latin1, 10, 42, 20, 60) / 2);
}

// Symbol ("19M") and the dingbats ("14L") are read in the faces' own
// encodings; a text symbol set does not apply to them.
TEST(ResidentFont, DrawsSymbolFacesInTheirOwnEncodings) {
  const struct {
    const char* name;
    std::uint16_t symbolSet;
  } faces[] = {{"Symbol          ", 621}, {"ZapfDingbats    ", 460}};
  for (const auto& f : faces) {
    const pclxl_render::Page page = RenderPage([&](Writer& w) {
      SelectFont(w, f.name, 40, f.symbolSet);
      Cursor(w, 10, 60);
      w.UByteArray({0x61, 0x62}).Attr(at::TextData).Op(op::Text);
    });
    EXPECT_GT(InkIn(page, 0, 0, 100, 100), 100) << f.name;
  }
  Writer w = SessionStart();
  BeginPageOf(w, 1, 1);
  SelectFont(w, "Symbol          ", 40, 277);
  w.Op(op::EndPage);
  EXPECT_NE(pclxl_render::RenderJobPages(SessionEnd(w)).error.find("SymbolSetRemapUndefined: symbol set 8U does not apply"),
            std::string::npos);
}

}  // namespace
}  // namespace k460::testing
