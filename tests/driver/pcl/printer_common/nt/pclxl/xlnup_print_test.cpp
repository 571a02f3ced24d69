// End to end: numbered pages, each a gray box of its own shade, printed
// with `k460 print --driver xlgraph` two, four and eight to a sheet, zoomed
// and fitted to another paper, then drawn by the independent PCL XL
// renderer: every page's box must show in its cell, at its scale, with
// white paper around it.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/machine_fixture.h"
#include "tools/pclxl_render/pclxl_render.h"

namespace {

constexpr double kRenderDpi = 150;
constexpr double kJobDpi = 600;

// Page k of the script is a box of gray 25 k, 20 mm in from every edge.
constexpr double kBoxInsetMm = 20;
int GrayOfPage(int k) { return 25 * k; }

struct Paper {
  double widthMm;
  double heightMm;
};
constexpr Paper kA4Portrait{210, 297};
constexpr Paper kA4Landscape{297, 210};

std::string NumberedPages(int pages, bool landscape) {
  const Paper paper = landscape ? kA4Landscape : kA4Portrait;
  std::ostringstream script;
  script << "unit mm\n";
  for (int k = 1; k <= pages; ++k) {
    script << "page A4 " << (landscape ? "landscape" : "portrait") << "\npen none\nbrush solid gray:" << GrayOfPage(k)
           << "\nrect " << kBoxInsetMm << " " << kBoxInsetMm << " " << paper.widthMm - 2 * kBoxInsetMm << " "
           << paper.heightMm - 2 * kBoxInsetMm << "\n";
  }
  return script.str();
}

struct Origin {
  double x;
  double y;
};

// A point of a page, in millimetres from its corner, where the job puts it
// on the sheet (600-dpi pixels as the sheet lies): the printable area
// begins 100 pixels in, and the page is scaled from its origin.
Origin OnSheet(Origin origin, double scale, double xMm, double yMm) {
  auto device = [](double mm) { return mm * kJobDpi / 25.4 - 100; };
  return {origin.x + scale * device(xMm), origin.y + scale * device(yMm)};
}

// The gray the renderer drew at a point of the sheet as the job lies; a
// landscape sheet is drawn turned a quarter counterclockwise.
int GrayAt(const k460::pclxl_render::Page& page, Origin at) {
  const double k = kRenderDpi / kJobDpi;
  int x = static_cast<int>(std::lround(at.x * k)), y = static_cast<int>(std::lround(at.y * k));
  if (page.orientation == "landscape") std::tie(x, y) = std::pair{y, page.height - x};
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) return -1;
  return page.At(x, y);
}

class XlNupPrintTest : public k460::testing::MachineTest {
 protected:
  // The sheets `k460 print --driver xlgraph OPTIONS` makes of the script.
  std::vector<k460::pclxl_render::Page> PrintAndRender(const std::string& script, const std::string& options) {
    const std::filesystem::path file = root() / "numbered.k460", output = root() / "job.prn";
    std::ofstream(file) << script;
    std::string command = std::string("'") + K460_BIN_DIR + "/k460' --root '" + root().string() +
                          "' print --driver xlgraph " + options + " --output '" + output.string() + "' '" +
                          file.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(output, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    k460::pclxl_render::RenderOptions render;
    render.dpi = kRenderDpi;
    auto rendered = k460::pclxl_render::RenderJobPages(bytes.str(), render);
    EXPECT_EQ(rendered.error, "");
    return std::move(rendered.pages);
  }
};

TEST_F(XlNupPrintTest, EachPageShowsInItsCellAtItsScale) {
  struct Case {
    const char* what;
    std::string options;
    bool landscapePages;
    std::string sheet;            // orientation of the sheet as the job lays it out
    std::vector<Origin> origins;  // of pages 1, 2, ... on the one sheet
    double scale;
  } cases[] = {
      {"two to a sheet", "-o number-up=2", false, "landscape", {{100, 112}, {3607, 112}}, 0.69475},
      {"two landscape pages to a sheet", "-o number-up=2", true, "portrait", {{112, 100}, {112, 3607}}, 0.69475},
      {"four to a sheet, down the columns", "-o number-up=4 -o number-up-layout=tblr", false, "portrait",
       {{100, 110}, {100, 3567}, {2530, 110}, {2530, 3567}}, 0.48950},
      {"four landscape pages, right to left", "-o number-up=4 -o number-up-layout=rltb", true, "landscape",
       {{3567, 100}, {110, 100}, {3567, 2530}, {110, 2530}}, 0.48950},
      {"eight to a sheet", "-o number-up=8", false, "landscape",
       {{100, 100}, {1828, 100}, {3556, 100}, {5284, 100}, {100, 2530}, {1828, 2530}, {3556, 2530}, {5284, 2530}},
       0.341943},
      {"eight landscape pages, top to bottom from the right", "-o number-up=8 -o number-up-layout=tbrl", true,
       "portrait",
       {{2530, 100}, {2530, 1828}, {2530, 3556}, {2530, 5284}, {100, 100}, {100, 1828}, {100, 3556}, {100, 5284}},
       0.341943},
      {"zoomed to half", "-o zoom=50", false, "portrait", {{100, 100}}, 0.5},
      {"fitted onto A3", "-o output-media=A3 -o fit-to-page=true", false, "portrait", {{111, 100}}, 1.426475},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int pages = static_cast<int>(c.origins.size());
    auto sheets = PrintAndRender(NumberedPages(pages, c.landscapePages), c.options);
    ASSERT_EQ(sheets.size(), 1u) << "all pages on one sheet";
    const auto& sheet = sheets[0];
    EXPECT_EQ(sheet.orientation, c.sheet);
    const Paper paper = c.landscapePages ? kA4Landscape : kA4Portrait;
    const double left = kBoxInsetMm, top = kBoxInsetMm;
    const double right = paper.widthMm - kBoxInsetMm, bottom = paper.heightMm - kBoxInsetMm;
    for (int k = 1; k <= pages; ++k) {
      SCOPED_TRACE("page " + std::to_string(k));
      const Origin origin = c.origins[static_cast<size_t>(k - 1)];
      // The box's gray across its whole area...
      for (double fx = 0.05; fx < 1; fx += 0.15)
        for (double fy = 0.05; fy < 1; fy += 0.15) {
          Origin at = OnSheet(origin, c.scale, left + fx * (right - left), top + fy * (bottom - top));
          EXPECT_NEAR(GrayAt(sheet, at), GrayOfPage(k), 3) << "inside the box at " << fx << ", " << fy;
        }
      // ...and paper 8 mm (at the page's scale) beyond each of its edges.
      const double midX = (left + right) / 2, midY = (top + bottom) / 2;
      for (Origin mm : {Origin{left - 8, midY}, Origin{right + 8, midY}, Origin{midX, top - 8}, Origin{midX, bottom + 8}}) {
        EXPECT_EQ(GrayAt(sheet, OnSheet(origin, c.scale, mm.x, mm.y)), 255) << "beyond the box at " << mm.x << ", " << mm.y;
      }
    }
  }
}

}  // namespace
