// Text under any transform of its font's em square (as a document's text
// matrix gives it: slanted, mirrored, stretched, turned), in fonts an
// application added from memory, printed by xlgraph and drawn by the
// independent PCL XL renderer: it must look as the engine draws the same
// text itself, whether xlgraph can say the transform in PCL XL or has to
// send the glyphs another way.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_engine_page.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace xltest {
namespace {

using k460::engine::DeviceContext;

std::vector<BYTE> FontBytes(const std::string& fileName) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it("/usr/share/fonts", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename() != fileName) continue;
    std::ifstream in(it->path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return {};
}

XFORML Turned(double degrees, double width, double height) {
  const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  return {FLOATL(width * c), FLOATL(-width * s), FLOATL(-height * s), FLOATL(-height * c), 0, 0};
}

// Black pixels and their box, in a window of a gray page (dark: below 128)
// or of a one-bit bitmap, relative to a baseline point.
struct Ink {
  long count = 0;
  LONG left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
  std::vector<bool> dark;  // the window's pixels
  void Add(LONG x, LONG y) {
    ++count;
    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
  }
};

constexpr LONG kReach = 600;  // the window: this far from the baseline point every way

template <typename IsDark>
Ink InkAround(LONG baseX, LONG baseY, IsDark isDark) {
  Ink ink;
  for (LONG dy = -kReach; dy < kReach; ++dy) {
    for (LONG dx = -kReach; dx < kReach; ++dx) {
      const bool d = isDark(baseX + dx, baseY + dy);
      ink.dark.push_back(d);
      if (d) ink.Add(dx, dy);
    }
  }
  return ink;
}

using XlTextTransformTest = XlEngineTest;

TEST_F(XlTextTransformTest, TransformedTextPrintsAsTheEngineDrawsIt) {
  const std::vector<BYTE> sans = FontBytes("DejaVuSans.ttf");
  const std::vector<BYTE> cff = FontBytes("NimbusSans-Regular.otf");
  ASSERT_FALSE(sans.empty());
  ASSERT_FALSE(cff.empty());
  DWORD faces = 0;
  HANDLE trueType = k460::engine::AddFontMemResourceEx(sans.data(), DWORD(sans.size()), nullptr, &faces);
  HANDLE outline = k460::engine::AddFontMemResourceEx(cff.data(), DWORD(cff.size()), nullptr, &faces);
  ASSERT_TRUE(trueType && outline);
  JobSettings bitmapMode = EngineDefaults();
  bitmapMode.pv.pvTrueTypeMode = 2;
  // An em of 100 pixels at 600 dpi: 12 points.
  // How the glyphs go: a downloaded font at the character angle and scale
  // of the transform, or each glyph as the engine draws it, as an image.
  enum Road { Font, Images };
  struct Case {
    const char* what;
    XFORML m;
    HANDLE font;
    JobSettings js;
    Road road;
    bool glyphIndices = false;  // a document's glyphs, placed by its advances
  } cases[] = {
      {"upright", {100, 0, 0, -100, 0, 0}, trueType, EngineDefaults(), Font},
      {"slanted", {100, 0, 35, -100, 0, 0}, trueType, EngineDefaults(), Images},
      {"mirrored left to right", {-100, 0, 0, -100, 0, 0}, trueType, EngineDefaults(), Images},
      {"upside down", {100, 0, 0, 100, 0, 0}, trueType, EngineDefaults(), Images},
      {"narrow, turned a quarter", Turned(90, 50, 100), trueType, EngineDefaults(), Font},
      {"wide, turned 30 degrees", Turned(30, 150, 100), trueType, EngineDefaults(), Font},
      {"9.6 points, between whole ones", Turned(10, 80, 80), trueType, EngineDefaults(), Font},
      {"glyph indices placed by advances", Turned(20, 90, 100), trueType, EngineDefaults(), Font, true},
      {"glyph indices, slanted", {100, 0, -30, -100, 0, 0}, trueType, EngineDefaults(), Images, true},
      {"turned a quarter, as bitmaps", Turned(90, 100, 100), trueType, bitmapMode, Font},
      {"slanted, as bitmaps", {100, 0, 35, -100, 0, 0}, trueType, bitmapMode, Font},
      {"a CFF font turned 30 degrees (as bitmaps)", Turned(30, 100, 100), outline, EngineDefaults(), Font},
  };
  const std::u16string text = u"Hxgk";
  const std::u16string glyphs = {43, 91, 74, 78};
  const std::vector<INT> advances = {75, 52, 70, 40};
  const POINTL base{1200, 1200};  // on the printable area, which starts 100 pixels into the sheet
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    k460::engine::Font font;
    font.memory = c.font;
    font.transform = c.m;
    auto draw = [&](DeviceContext& dc, POINTL at) {
      return c.glyphIndices ? dc.ExtTextOut(at, k460::engine::ETO_GLYPH_INDEX, glyphs, advances, font)
                            : dc.TextOut(at, text, font);
    };
    const std::string job = PrintPage(c.js, [&](DeviceContext& dc) { EXPECT_TRUE(draw(dc, base)) << GetLastError(); });
    const Lines items = DrawingItems(job);
    EXPECT_EQ(Matching(items, "BeginFontHeader").size(), c.road == Font ? 1u : 0u);
    EXPECT_EQ(Matching(items, "BeginImage").size(), c.road == Images ? text.size() : 0u);
    const std::string setFont = First(items, "SetFont");
    if (setFont.find("\"OT:") != std::string::npos) {
      // Outlines drawn at the em's own height, not at the nearest whole point.
      const size_t at = setFont.find("CharSize=real32(") + 16;
      EXPECT_NEAR(std::stod(setFont.substr(at)), std::hypot(c.m.eM21, c.m.eM22), 0.05) << setFont;
    }
    auto page = k460::pclxl_render::RenderJobPages(job);
    ASSERT_EQ(page.error, "");
    ASSERT_EQ(page.pages.size(), 1u);
    const auto& printed = page.pages[0];
    Ink got = InkAround(base.x + 100, base.y + 100, [&](LONG x, LONG y) { return printed.At(x, y) < 128; });

    auto bitmap = DeviceContext::OpenBitmap(2 * kReach, 2 * kReach, BMF_1BPP);
    ASSERT_TRUE(bitmap->FillRect({0, 0, 2 * kReach, 2 * kReach}, k460::engine::RGB(255, 255, 255)));
    ASSERT_TRUE(draw(*bitmap, {kReach, kReach}));
    const SURFOBJ* so = bitmap->Surface();
    Ink want = InkAround(kReach, kReach, [&](LONG x, LONG y) {
      const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
      return ((row[x / 8] >> (7 - x % 8)) & 1) == 0;
    });

    ASSERT_GT(want.count, 1000);
    EXPECT_NEAR(got.left, want.left, 4);
    EXPECT_NEAR(got.right, want.right, 4);
    EXPECT_NEAR(got.top, want.top, 4);
    EXPECT_NEAR(got.bottom, want.bottom, 4);
    long differ = 0;
    for (size_t i = 0; i < want.dark.size(); ++i) differ += want.dark[i] != got.dark[i];
    EXPECT_LT(differ, want.count / 5) << "of " << want.count << " inked pixels";
  }
  k460::engine::RemoveFontMemResourceEx(trueType);
  k460::engine::RemoveFontMemResourceEx(outline);
}

}  // namespace
}  // namespace xltest
