// The renderer against ghostscript: a vector page in PostScript goes through
// ghostscript's PCL XL writer (pxlmono) and through its own rasteriser
// (pnggray) at the same resolution; the renderer's page of the PCL XL job
// must agree with ghostscript's raster.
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

TEST(GhostscriptAgreement, RendersGhostscriptsPclXlAsGhostscriptRastersThePage) {
  if (!HaveGhostscript()) GTEST_SKIP() << "ghostscript (gs) is not installed; install the package ghostscript";
  const fs::path dir = MakeTempFolder("pclxl-render-gs");
  std::ofstream(dir / "page.ps") << kPage;
  const std::string gs = "gs -q -dNOPAUSE -dBATCH -dSAFER -r150 ";
  const std::string ps = (dir / "page.ps").string();
  auto pxl = RunProgram(gs + "-sDEVICE=pxlmono -sOutputFile=" + (dir / "page.pxl").string() + " " + ps);
  ASSERT_EQ(pxl.exitCode, 0) << pxl.output;
  auto png = RunProgram(gs + "-sDEVICE=pnggray -sOutputFile=" + (dir / "reference.png").string() + " " + ps);
  ASSERT_EQ(png.exitCode, 0) << png.output;

  const GrayImage reference = ReadGrayPng(dir / "reference.png");
  ASSERT_EQ(reference.error, "");
  const pclxl_render::RenderedJob rendered = pclxl_render::RenderJobPages(ReadFile(dir / "page.pxl"));
  fs::remove_all(dir);
  ASSERT_EQ(rendered.error, "");
  ASSERT_EQ(rendered.pages.size(), 1u);
  const pclxl_render::Page& page = rendered.pages[0];
  ASSERT_EQ(page.width, reference.width);
  ASSERT_EQ(page.height, reference.height);

  long inked = 0, same = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      inked += reference.At(x, y) < 128;
      same += reference.At(x, y) == page.At(x, y);
    }
  }
  const long pixels = static_cast<long>(page.width) * page.height;
  const long missing = Unmatched(reference, page, true), extra = Unmatched(reference, page, false);
  std::cout << "page " << page.width << "x" << page.height << ": " << same * 100.0 / pixels
            << "% of pixels the same gray; unmatched within 2 pixels: " << missing << " of ghostscript's, " << extra
            << " of the renderer's\n";
  ASSERT_GT(inked, pixels / 20) << "ghostscript's page is nearly blank";
  EXPECT_LE(missing, 40) << "shapes of ghostscript's page missing or misplaced on the renderer's";
  EXPECT_LE(extra, 40) << "shapes on the renderer's page that ghostscript's lacks";
}

}  // namespace
}  // namespace k460::testing
