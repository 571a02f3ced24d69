// The renderer against ghostscript: a vector page and a page of text in
// PostScript go through ghostscript's PCL XL writer (pxlmono) and through
// its own rasteriser (pnggray) at the same resolution; the renderer's page
// of the PCL XL job must agree with ghostscript's raster.
//
// Agreement: a pixel of either page agrees when the other page has a pixel
// of nearly the same gray (within 24 levels) at most 2 pixels away. This
// forgives the two rasterisers' different edge rules (ghostscript covers
// every pixel a shape touches, the renderer those whose centre it covers)
// but not a missing, misplaced or wrongly shaded shape: such a shape leaves
// whole areas without a match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"
#include "tests/tools/pclxl_render/gray_png.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace k460::testing {
namespace {

namespace fs = std::filesystem;

// A 3 × 3 inch page, drawn in pixels of 150 dpi (0.48 point) so that the
// PCL XL writer, which rounds to whole pixels, keeps every length: a gray
// fill, strokes with round, square and butt caps, miter and bevel joins and
// dashes, Béziers, an even-odd star, an area clipped to a triangle, a
// clipped circle, and a gray-ramp image. ghostscript's writer shortens every
// dash and gap by a pixel, so the dashed lines are kept to two periods,
// where the drift stays within the 2 pixels forgiven.
const char* const kPage = R"(%!PS
<< /PageSize [216 216] >> setpagedevice
0.48 0.48 scale
0.5 setgray 30 30 112 66 rectfill
0 setgray 10 setlinewidth 1 setlinecap [60 40] 0 setdash
newpath 30 150 moveto 180 150 lineto stroke
[] 0 setdash 2 setlinecap 0 setlinejoin 6 setlinewidth
newpath 176 30 moveto 216 92 lineto 258 38 lineto 300 92 lineto stroke
2 setlinejoin 1 setlinecap 8 setlinewidth
newpath 312 30 moveto 344 146 386 -20 424 104 curveto stroke
0 setlinecap 0.25 setgray 3 setlinewidth [30 10] 15 setdash
newpath 30 188 moveto 124 270 lineto stroke [] 0 setdash
newpath 124 270 moveto 208 188 lineto stroke
0 setgray
newpath 312 312 moveto 374 416 lineto 426 312 lineto 292 374 lineto 436 374 lineto closepath eofill
gsave newpath 30 312 moveto 146 312 lineto 30 426 lineto closepath clip
0.3 setgray 0 292 188 166 rectfill grestore
gsave newpath 225 225 42 0 360 arc clip
0.7 setgray 166 166 126 126 rectfill 0 setgray 4 setlinewidth
newpath 166 166 moveto 292 292 lineto stroke grestore
gsave 230 292 translate 64 124 scale
16 8 8 [16 0 0 -8 0 8] { <
  00102030405060708090a0b0c0d0e0f0 f0e0d0c0b0a090807060504030201000
  00ff00ff00ff00ff00ff00ff00ff00ff 80808080808080800000000000000000
  ffffffffffffffff0000000000000000 00000000ffffffff00000000ffffffff
  40404040404040404040404040404040 c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0 > } image grestore
showpage
)";

bool HaveGhostscript() { return RunProgram("command -v gs >/dev/null 2>&1").exitCode == 0; }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// Pixels of `a` with no pixel of nearly the same gray near them in `b`.
long Unmatched(const GrayImage& a, const pclxl_render::Page& b, bool aIsReference) {
  constexpr int kReach = 2, kGrayTolerance = 24;
  long count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const int own = aIsReference ? a.At(x, y) : b.At(x, y);
      bool matched = false;
      for (int dy = -kReach; dy <= kReach && !matched; ++dy) {
        for (int dx = -kReach; dx <= kReach && !matched; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= a.width || ny >= a.height) continue;
          const int other = aIsReference ? b.At(nx, ny) : a.At(nx, ny);
          matched = std::abs(other - own) <= kGrayTolerance;
        }
      }
      count += !matched;
    }
  }
  return count;
}

// Text in a few fonts and sizes; ghostscript's writer sends every glyph as
// a character of a downloaded bitmap font, drawn by its own rasteriser, so
// the two pages must agree closely.
const char* const kTextPage = R"(%!PS
<< /PageSize [216 216] >> setpagedevice
/Times-Roman findfont 24 scalefont setfont 12 180 moveto (Hamburgefonts) show
/Helvetica-Bold findfont 14 scalefont setfont 12 150 moveto (Quick brown fox, 0123) show
/Courier findfont 9 scalefont setfont 12 130 moveto (jumps over the lazy dog) show
/Times-Italic findfont 40 scalefont setfont 12 80 moveto (Ag&Wy) show
0.5 setgray /Helvetica findfont 7 scalefont setfont 12 40 moveto (gray text, small: 7 points) show
gsave 150 20 translate 30 rotate 0 setgray /Helvetica findfont 12 scalefont setfont 0 0 moveto (turned) show grestore
showpage
)";

struct Agreement {
  long pixels = 0, inked = 0, same = 0, missing = 0, extra = 0;
  double Percent() const { return 100.0 * (pixels - missing - extra) / pixels; }
};

// Renders `ps` through ghostscript's PCL XL writer and the renderer, and
// through ghostscript's own rasteriser, at `dpi`, and compares.
Agreement CompareWithGhostscript(const char* ps, int dpi) {
  Agreement a;
  const fs::path dir = MakeTempFolder("pclxl-render-gs");
  std::ofstream(dir / "page.ps") << ps;
  const std::string gs = "gs -q -dNOPAUSE -dBATCH -dSAFER -r" + std::to_string(dpi) + " ";
  const std::string file = (dir / "page.ps").string();
  auto pxl = RunProgram(gs + "-sDEVICE=pxlmono -sOutputFile=" + (dir / "page.pxl").string() + " " + file);
  EXPECT_EQ(pxl.exitCode, 0) << pxl.output;
  auto png = RunProgram(gs + "-sDEVICE=pnggray -sOutputFile=" + (dir / "reference.png").string() + " " + file);
  EXPECT_EQ(png.exitCode, 0) << png.output;

  const GrayImage reference = ReadGrayPng(dir / "reference.png");
  const pclxl_render::RenderedJob rendered = pclxl_render::RenderJobPages(ReadFile(dir / "page.pxl"));
  fs::remove_all(dir);
  EXPECT_EQ(reference.error, "");
  EXPECT_EQ(rendered.error, "");
  if (!reference.error.empty() || rendered.pages.size() != 1) {
    ADD_FAILURE() << rendered.pages.size() << " pages rendered";
    return a;
  }
  const pclxl_render::Page& page = rendered.pages[0];
  EXPECT_EQ(page.width, reference.width);
  EXPECT_EQ(page.height, reference.height);
  if (page.width != reference.width || page.height != reference.height) return a;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      a.inked += reference.At(x, y) < 128;
      a.same += reference.At(x, y) == page.At(x, y);
    }
  }
  a.pixels = static_cast<long>(page.width) * page.height;
  a.missing = Unmatched(reference, page, true);
  a.extra = Unmatched(reference, page, false);
  std::cout << "page " << page.width << "x" << page.height << " at " << dpi << " dpi: " << a.same * 100.0 / a.pixels
            << "% of pixels the same gray; unmatched within 2 pixels: " << a.missing << " of ghostscript's, "
            << a.extra << " of the renderer's; agreement " << a.Percent() << "%\n";
  return a;
}

TEST(GhostscriptAgreement, RendersGhostscriptsPclXlAsGhostscriptRastersThePage) {
  if (!HaveGhostscript()) GTEST_SKIP() << "ghostscript (gs) is not installed; install the package ghostscript";
  const Agreement a = CompareWithGhostscript(kPage, 150);
  ASSERT_GT(a.inked, a.pixels / 20) << "ghostscript's page is nearly blank";
  EXPECT_LE(a.missing, 40) << "shapes of ghostscript's page missing or misplaced on the renderer's";
  EXPECT_LE(a.extra, 40) << "shapes on the renderer's page that ghostscript's lacks";
}

// The same page at 300 dpi, measured by the share of pixels with a match.
TEST(GhostscriptAgreement, RendersGhostscriptsPclXlAt300Dpi) {
  if (!HaveGhostscript()) GTEST_SKIP() << "ghostscript (gs) is not installed; install the package ghostscript";
  const Agreement a = CompareWithGhostscript(kPage, 300);
  ASSERT_GT(a.inked, a.pixels / 20) << "ghostscript's page is nearly blank";
  EXPECT_GE(a.Percent(), 99.0);
}

// Agreement is the share of pixels that have a match (the measure above)
// on the other page.
TEST(GhostscriptAgreement, RendersGhostscriptsTextAsGhostscriptRastersIt) {
  if (!HaveGhostscript()) GTEST_SKIP() << "ghostscript (gs) is not installed; install the package ghostscript";
  const Agreement a = CompareWithGhostscript(kTextPage, 300);
  ASSERT_GT(a.inked, a.pixels / 100) << "ghostscript's page is nearly blank";
  EXPECT_GE(a.Percent(), 99.0);
  EXPECT_LE(a.missing + a.extra, a.inked / 100) << "glyphs missing or misplaced";
}

}  // namespace
}  // namespace k460::testing
