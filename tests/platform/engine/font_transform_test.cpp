// Fonts under a full transform of their em square (uneven scale, slant,
// mirror, rotation): the transform object the driver gets, where the
// glyph's ink lands (checked against the glyph's outline box read with
// FreeType), and the advances along the transformed baseline.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "tests/platform/engine/engine_test_support.h"
#include "tests/platform/engine/memory_font_support.h"
#include "tests/platform/engine/pixel_helpers.h"

namespace k460::testing {
namespace {

using engine::ETO_GLYPH_INDEX;
using engine::Font;

struct Transformed {
  const char* what;
  XFORML m;  // em square (y up) to device pixels (y down)
};

XFORML Turned(double degrees, double width, double height) {
  const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  return {FLOATL(width * c), FLOATL(-width * s), FLOATL(-height * s), FLOATL(-height * c), 0, 0};
}

const Transformed kTransforms[] = {
    {"upright", {80, 0, 0, -80, 0, 0}},
    {"slanted", {80, 0, 28, -80, 0, 0}},
    {"mirrored left to right", {-80, 0, 0, -80, 0, 0}},
    {"upside down", {80, 0, 0, 80, 0, 0}},
    {"narrow and tall", {40, 0, 0, -120, 0, 0}},
    {"turned 30 degrees and wide", Turned(30, 120, 80)},
    {"turned and slanted", {60, -40, 30, -70, 0, 0}},
};

Font Under(HANDLE memory, const XFORML& m) {
  Font f = ByHandle(memory, 1000);  // the size is the transform's
  f.transform = m;
  return f;
}

// The box around the em-square points' images (device pixels from the origin).
struct Box {
  double left, top, right, bottom;
};
Box Image(const XFORML& m, double x0, double y0, double x1, double y1) {
  Box b{1e9, 1e9, -1e9, -1e9};
  for (double x : {x0, x1}) {
    for (double y : {y0, y1}) {
      double dx = x * m.eM11 + y * m.eM21, dy = x * m.eM12 + y * m.eM22;
      b = {std::min(b.left, dx), std::min(b.top, dy), std::max(b.right, dx), std::max(b.bottom, dy)};
    }
  }
  return b;
}

class FontTransformTest : public EngineDriverTest {};

TEST_F(FontTransformTest, GlyphsFollowTheTransformOfTheirEmSquare) {
  const std::vector<BYTE> sans = FontBytes("LiberationSans-Regular.ttf");
  ASSERT_FALSE(sans.empty());
  MemoryFont added(sans);
  ASSERT_NE(added.handle(), nullptr);
  // H in font units: its outline fills its box, so the box's corners are
  // where its ink reaches under any linear transform.
  FreeTypeFace face(sans, 80);
  const FT_UInt h = face.Index(U'H');
  ASSERT_EQ(FT_Load_Glyph(face.get(), h, FT_LOAD_NO_SCALE), 0);
  const double upem = face->units_per_EM;
  const FT_BBox cbox = [&] {
    FT_BBox b;
    FT_Outline_Get_CBox(&face->glyph->outline, &b);
    return b;
  }();
  const double advance = face->glyph->metrics.horiAdvance / upem;
  const std::u16string text{char16_t(h), char16_t(h)};

  TestDriverSettings settings;
  settings.width = 600;
  settings.height = 400;
  settings.hooks = HOOK_TEXTOUT;
  auto driver = Open(settings);
  ASSERT_TRUE(driver && driver->StartDoc(u"doc") && driver->StartPage());
  auto bitmap = engine::DeviceContext::OpenBitmap(600, 400, BMF_1BPP);
  ASSERT_TRUE(bitmap);
  std::vector<ULONG> uniques;
  for (const Transformed& t : kTransforms) {
    SCOPED_TRACE(t.what);
    journal().draws.clear();
    ASSERT_TRUE(driver->ExtTextOut({300, 200}, ETO_GLYPH_INDEX, text, {}, Under(added.handle(), t.m)));
    ASSERT_EQ(journal().draws.size(), 1u);
    const DrawRecord r = journal().draws[0];
    // The transform object: design units to the device.
    EXPECT_NEAR(r.fontXform.eM11, t.m.eM11 / upem, 1e-6);
    EXPECT_NEAR(r.fontXform.eM12, t.m.eM12 / upem, 1e-6);
    EXPECT_NEAR(r.fontXform.eM21, t.m.eM21 / upem, 1e-6);
    EXPECT_NEAR(r.fontXform.eM22, t.m.eM22 / upem, 1e-6);
    EXPECT_EQ(r.fontXformKind, t.m.eM12 == 0 && t.m.eM21 == 0 ? GX_SCALE : GX_GENERAL);
    uniques.push_back(r.fontUniq);
    // The second glyph one transformed advance along.
    ASSERT_EQ(r.glyphPositions.size(), 2u);
    EXPECT_NEAR(r.glyphPositions[1].x - 300, advance * t.m.eM11, 1.5);
    EXPECT_NEAR(r.glyphPositions[1].y - 200, advance * t.m.eM12, 1.5);

    // The ink of one H drawn by the engine.
    ASSERT_TRUE(bitmap->FillRect({0, 0, 600, 400}, engine::RGB(255, 255, 255)));
    ASSERT_TRUE(bitmap->ExtTextOut({300, 200}, ETO_GLYPH_INDEX, text.substr(0, 1), {}, Under(added.handle(), t.m)));
    LONG left = 600, top = 400, right = -1, bottom = -1;
    for (LONG y = 0; y < 400; ++y) {
      for (LONG x = 0; x < 600; ++x) {
        if (SurfacePixel(bitmap->Surface(), x, y) != 0) continue;
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
    const Box expected = Image(t.m, cbox.xMin / upem, cbox.yMin / upem, cbox.xMax / upem, cbox.yMax / upem);
    EXPECT_NEAR(left, 300 + expected.left, 2);
    EXPECT_NEAR(right + 1, 300 + expected.right, 2);
    EXPECT_NEAR(top, 200 + expected.top, 2);
    EXPECT_NEAR(bottom + 1, 200 + expected.bottom, 2);
    // The driver's glyph bits hold the same ink (an edge row may be blank).
    ASSERT_TRUE(r.firstGlyphBits);
    EXPECT_NEAR(r.firstGlyphOrigin.x, left - 300, 1);
    EXPECT_NEAR(r.firstGlyphOrigin.y, top - 200, 1);
  }
  std::sort(uniques.begin(), uniques.end());
  EXPECT_EQ(std::unique(uniques.begin(), uniques.end()), uniques.end()) << "each transform its own realisation";
}

// An underline is drawn on the side of the baseline away from the glyphs'
// ascent: below upright text, above text turned upside down.
TEST_F(FontTransformTest, AnUnderlineFollowsTheGlyphsUpsideDown) {
  auto bitmap = engine::DeviceContext::OpenBitmap(600, 400, BMF_1BPP);
  Font font;
  font.face = u"DejaVu Sans";
  engine::TextOptions underline;
  underline.underline = true;
  struct Case {
    const char* what;
    XFORML m;
    int side;  // +1: the line below the baseline, -1: above it
  } cases[] = {{"upright", {60, 0, 0, -60, 0, 0}, 1}, {"upside down", {60, 0, 0, 60, 0, 0}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    font.transform = c.m;
    ASSERT_TRUE(bitmap->FillRect({0, 0, 600, 400}, engine::RGB(255, 255, 255)));
    ASSERT_TRUE(bitmap->TextOut({100, 200}, u"ooooo", font, underline));
    // The fullest row near the baseline is the line's.
    LONG fullest = 0, most = 0;
    for (LONG y = 170; y < 230; ++y) {
      LONG n = 0;
      for (LONG x = 0; x < 600; ++x) n += SurfacePixel(bitmap->Surface(), x, y) == 0;
      if (n > most) most = n, fullest = y;
    }
    EXPECT_GT(most, 150) << "a line the text's length";
    EXPECT_GT((fullest - 200) * c.side, 0) << fullest;
  }
}

// A transform the engine cannot draw at is refused, not drawn wrong.
TEST_F(FontTransformTest, TransformsWithoutAnEmAreRefused) {
  auto bitmap = engine::DeviceContext::OpenBitmap(100, 100, BMF_1BPP);
  Font font;
  font.face = u"DejaVu Sans";
  const XFORML refused[] = {{80, 0, 0, 0, 0, 0}, {std::nanf(""), 0, 0, -80, 0, 0}, {1e9f, 0, 0, -80, 0, 0}};
  for (const XFORML& m : refused) {
    font.transform = m;
    SetLastError(0);
    EXPECT_FALSE(bitmap->TextOut({10, 50}, u"x", font));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  font.transform = XFORML{0, 0, 0, -80, 0, 0};  // no width: the glyphs collapse, nothing wrong is drawn
  EXPECT_TRUE(bitmap->TextOut({10, 50}, u"x", font));
}

}  // namespace
}  // namespace k460::testing
