// Where logical pages land on the sheet: the origin and scale each page of
// an n-up, zoomed or fitted job is set up with, the sheet's orientation,
// the border around each page, and which page begins a new sheet.
#include <cstdio>
#include <functional>

#include "driver/pcl/printer_common/nt/pclxl/xlnupcells.h"
#include "tests/driver/pcl/printer_common/nt/pclxl/xlgraph_test_support.h"

namespace xltest {
namespace {

using Lines = std::vector<std::string>;
using Change = std::function<void(JobSettings&)>;
using Numbers = std::vector<double>;

// The numbers between the parentheses of an item's first attribute.
Numbers NumbersOf(const std::string& item) {
  Numbers numbers;
  size_t at = item.find('(');
  if (at == std::string::npos) return numbers;
  for (const char* p = item.c_str() + at + 1; *p && *p != ')';) {
    char* end = nullptr;
    double value = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    numbers.push_back(value);
    p = end;
  }
  return numbers;
}

std::vector<Numbers> NumbersOfAll(const Lines& items, const std::string& prefix) {
  std::vector<Numbers> all;
  for (const auto& item : Matching(items, prefix)) all.push_back(NumbersOf(item));
  return all;
}

JobSettings With(const Change& change) {
  JobSettings js = JobDefaults();
  change(js);
  return js;
}

Change NUp(int pages, int order, SHORT orientation = DMORIENT_PORTRAIT, SHORT paper = DMPAPER_A4) {
  return [=](JobSettings& js) {
    js.pv.pvPagesPerSheet = pages;
    js.pv.pvNupOrder = order;
    LeSet(js.dm.dmOrientation, orientation);
    LeSet(js.dm.dmPaperSize, paper);
  };
}

Change Then(Change first, Change second) {
  return [=](JobSettings& js) {
    first(js);
    second(js);
  };
}

Change Resolution(SHORT dpi) {
  return [=](JobSettings& js) {
    LeSet(js.dm.dmPrintQuality, dpi);
    LeSet(js.dm.dmYResolution, dpi);
  };
}

// A custom paper of the given millimetres, chosen as the job's paper.
Change CustomPaper(float widthMm, float lengthMm) {
  return [=](JobSettings& js) {
    CustomPaperEntry& entry = js.pv.pvCustomPapers[0];
    entry.fWidth = widthMm;
    entry.fLength = lengthMm;
    entry.lUnit = kUnitMillimetre;
    LeSet(js.dm.dmPaperSize, kFirstCustomPaperCode);
  };
}

using XlNupTest = XlDriverTest;

// m = 2330 / 4760 on portrait A4 (and landscape A4, turned), 3307 / 4760
// for two pages and 2330 / 6814 for eight; the Letter and custom cells
// follow the same rules on their own paper.
TEST_F(XlNupTest, EveryLayoutPlacesItsPagesInTheirCells) {
  struct Case {
    const char* what;
    Change change;
    int pages;
    Numbers sheets;               // Orientation of each BeginPage
    std::vector<Numbers> origins;  // SetPageOrigin of each page
    double scale;
    Numbers paper = {};           // the sheet's physical size: every page must stay on it
  } cases[] = {
      {"4-up across from the left", NUp(4, 1), 4, {0},
       {{100, 110}, {2530, 110}, {100, 3567}, {2530, 3567}}, 0.48950, {4960, 7014}},
      {"4-up across from the right", NUp(4, 2), 4, {0},
       {{2530, 110}, {100, 110}, {2530, 3567}, {100, 3567}}, 0.48950},
      {"4-up down from the left: the second page goes to cell 3", NUp(4, 3), 4, {0},
       {{100, 110}, {100, 3567}, {2530, 110}, {2530, 3567}}, 0.48950},
      {"4-up down from the right", NUp(4, 4), 4, {0},
       {{2530, 110}, {2530, 3567}, {100, 110}, {100, 3567}}, 0.48950},
      {"4-up of landscape pages", NUp(4, 1, DMORIENT_LANDSCAPE), 4, {1},
       {{110, 100}, {3567, 100}, {110, 2530}, {3567, 2530}}, 0.48950, {7014, 4960}},
      {"4-up, six pages on two sheets", NUp(4, 1), 6, {0, 0},
       {{100, 110}, {2530, 110}, {100, 3567}, {2530, 3567}, {100, 110}, {2530, 110}}, 0.48950},
      {"4-up at 300 dpi", Then(NUp(4, 1), Resolution(300)), 4, {0},
       {{50, 55}, {1265, 55}, {50, 1783}, {1265, 1783}}, 0.48950, {2480, 3507}},
      {"4-up on Letter", NUp(4, 1, DMORIENT_PORTRAIT, DMPAPER_LETTER), 4, {0},
       {{100, 107}, {2600, 107}, {100, 3357}, {2600, 3357}}, 0.48980, {5100, 6600}},
      // 150 x 200 mm: 3543 x 4724 pixels, 3343 x 4524 printable.
      {"4-up on a custom paper, in its own cells", Then(NUp(4, 1), CustomPaper(150, 200)), 4, {0},
       {{100, 108}, {1820, 108}, {100, 2420}, {1820, 2420}}, 0.48504, {3543, 4724}},
      {"2-up of portrait pages side by side on a landscape sheet", NUp(2, 1), 2, {1},
       {{100, 112}, {3607, 112}}, 0.69475, {7014, 4960}},
      {"2-up from the right", NUp(2, 2), 2, {1}, {{3607, 112}, {100, 112}}, 0.69475},
      {"2-up down the columns reads across", NUp(2, 3), 2, {1}, {{100, 112}, {3607, 112}}, 0.69475},
      {"2-up of landscape pages one above the other on a portrait sheet", NUp(2, 1, DMORIENT_LANDSCAPE), 2, {0},
       {{112, 100}, {112, 3607}}, 0.69475, {4960, 7014}},
      {"2-up, three pages on two sheets", NUp(2, 1), 3, {1, 1}, {{100, 112}, {3607, 112}, {100, 112}}, 0.69475},
      {"8-up of portrait pages in two rows of four on a landscape sheet", NUp(8, 1), 8, {1},
       {{100, 100}, {1828, 100}, {3556, 100}, {5284, 100}, {100, 2530}, {1828, 2530}, {3556, 2530}, {5284, 2530}},
       0.34194, {7014, 4960}},
      {"8-up down from the right", NUp(8, 4), 8, {1},
       {{5284, 100}, {5284, 2530}, {3556, 100}, {3556, 2530}, {1828, 100}, {1828, 2530}, {100, 100}, {100, 2530}},
       0.34194},
      {"8-up of landscape pages in four rows of two on a portrait sheet", NUp(8, 1, DMORIENT_LANDSCAPE), 8, {0},
       {{100, 100}, {2530, 100}, {100, 1828}, {2530, 1828}, {100, 3556}, {2530, 3556}, {100, 5284}, {2530, 5284}},
       0.34194, {4960, 7014}},
      {"8-up of landscape pages from the right", NUp(8, 2, DMORIENT_LANDSCAPE), 4, {0},
       {{2530, 100}, {100, 100}, {2530, 1828}, {100, 1828}}, 0.34194},
      {"8-up of landscape pages down from the left", NUp(8, 3, DMORIENT_LANDSCAPE), 3, {0},
       {{100, 100}, {100, 1828}, {100, 3556}}, 0.34194},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines items = PrintItems(With(c.change), c.pages);
    Numbers sheets;
    for (const Numbers& n : NumbersOfAll(items, "BeginPage")) sheets.push_back(n.at(0));
    EXPECT_EQ(sheets, c.sheets);
    EXPECT_EQ(Matching(items, "EndPage").size(), c.sheets.size());
    EXPECT_EQ(NumbersOfAll(items, "SetPageOrigin"), c.origins);
    auto scales = NumbersOfAll(items, "SetPageScale");
    ASSERT_EQ(scales.size(), c.origins.size());
    for (const Numbers& s : scales) {
      EXPECT_NEAR(s.at(0), c.scale, 5e-5);
      EXPECT_EQ(s.at(0), s.at(1));
    }
    if (c.paper.empty()) continue;
    // The scaled page (its printable area) ends inside the sheet.
    const double pageWidth = caps().ulHorzRes * c.scale, pageHeight = caps().ulVertRes * c.scale;
    for (const Numbers& o : c.origins) {
      EXPECT_LE(o[0] + pageWidth, c.paper[0]) << o[0];
      EXPECT_LE(o[1] + pageHeight, c.paper[1]) << o[1];
    }
  }
}

TEST_F(XlNupTest, TheBorderFramesEachPageInItsHalfOrCell) {
  struct Case {
    const char* what;
    Change change;
    int pages;
    std::vector<Numbers> frames;
  } cases[] = {
      {"2-up", NUp(2, 1), 2, {{100, 112, 3407, 4848}, {3607, 112, 6914, 4848}}},
      {"2-up of landscape pages", NUp(2, 1, DMORIENT_LANDSCAPE), 2, {{112, 100, 4848, 3407}, {112, 3607, 4848, 6914}}},
      {"4-up", NUp(4, 1), 2, {{100, 110, 2430, 3445}, {2530, 110, 4860, 3445}}},
      {"8-up", NUp(8, 1), 2, {{100, 100, 1727, 2430}, {1828, 100, 3455, 2430}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines items = PrintItems(With(Then(c.change, [](JobSettings& js) { js.pv.pvNupBorder = 1; })), c.pages);
    EXPECT_EQ(NumbersOfAll(items, "Rectangle"), c.frames);
  }
}

// Booklet sheets hold two pages of the job's paper on the booklet's paper;
// with the left (top) binding the first page of a sheet side goes into its
// second half, with the right (bottom) binding the second page.
TEST_F(XlNupTest, BookletPagesGoIntoTheHalfTheirBindingGives) {
  struct Case {
    const char* what;
    SHORT orientation;
    int binding;
    BYTE sheet;
    std::vector<RECTL> frames;  // of the first and second page
  } cases[] = {
      {"A4 on A3, bound left", DMORIENT_PORTRAIT, 1, 1, {{5060, 100, 9820, 6914}, {100, 100, 4860, 6914}}},
      {"A4 on A3, bound right", DMORIENT_PORTRAIT, 2, 1, {{100, 100, 4860, 6914}, {5060, 100, 9820, 6914}}},
      {"landscape A4 on A3, bound top", DMORIENT_LANDSCAPE, 1, 0, {{100, 5060, 6914, 9820}, {100, 100, 6914, 4860}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE printer = k460::OpenCapturePrinter();
    PDEV* pdev = Enable(With([&](JobSettings& js) {
                          js.pv.pvBookletBinding = c.binding;
                          js.pv.pvBookletPaperSize = DMPAPER_A3;
                          LeSet(js.dm.dmOrientation, c.orientation);
                        }),
                        printer);
    ASSERT_NE(pdev, nullptr);
    SURFOBJ* so = Surface(pdev);
    ASSERT_TRUE(DrvStartDoc(so, nullptr, 1));
    for (const RECTL& frame : c.frames) {
      ASSERT_TRUE(DrvStartPage(so));
      const PagePlacement& p = pdev->placement;
      EXPECT_EQ((Numbers{double(p.rclFrame.left), double(p.rclFrame.top), double(p.rclFrame.right),
                         double(p.rclFrame.bottom)}),
                (Numbers{double(frame.left), double(frame.top), double(frame.right), double(frame.bottom)}));
      EXPECT_EQ(p.ptlOrigin.x, frame.left);
      EXPECT_EQ(p.ptlOrigin.y, frame.top);
      EXPECT_FLOAT_EQ(p.scaleX, 1.0f) << "A4 fills half an A3";
      ASSERT_TRUE(DrvSendPage(so));
    }
    ASSERT_TRUE(DrvEndDoc(so, 0));
    Disable(pdev);
    // Pages may come back in the booklet's order; every sheet side is turned alike.
    Numbers sheets;
    for (const Numbers& n : NumbersOfAll(Items(k460::CapturedOutput(printer)), "BeginPage")) sheets.push_back(n.at(0));
    EXPECT_FALSE(sheets.empty());
    for (double sheet : sheets) EXPECT_EQ(sheet, c.sheet);
    CloseHandle(printer);
  }
}

Change FitTo(int mode, SHORT paper = DMPAPER_A3, LONG widthTenths = 0, LONG lengthTenths = 0) {
  return [=](JobSettings& js) {
    js.pv.pvPrintToPaper = 1;
    js.pv.pvPrintToPaperSize = paper;
    js.pv.pvPrintToPaperWidth = widthTenths;
    js.pv.pvPrintToPaperLength = lengthTenths;
    js.pv.pvFitToPaper = mode;
  };
}

Change Landscape() {
  return [](JobSettings& js) { LeSet(js.dm.dmOrientation, DMORIENT_LANDSCAPE); };
}

// A4 is 4760 x 6814 printable pixels, A3 6814 x 9720: fitted, the page
// grows by 9720 / 6814 and the 12 pixels the width leaves over are shared.
TEST_F(XlNupTest, FitToPaperScalesThePageOntoTheOutputPaper) {
  struct Case {
    const char* what;
    Change change;
    Numbers origin;
    double scale;
  } cases[] = {
      {"A4 fitted onto A3", FitTo(1), {111, 100}, 1.42647},
      {"landscape A4 fitted onto A3", Then(FitTo(1), Landscape()), {100, 111}, 1.42647},
      {"A4 fitted onto A3 at 300 dpi", Then(FitTo(1), Resolution(300)), {55, 50}, 1.42647},
      // 200 x 300 mm: 4524 x 6886 printable pixels; the width decides.
      {"A4 fitted onto a custom output paper", FitTo(1, DMPAPER_A4, 2000, 3000), {100, 304}, 0.95042},
      {"A4 onto A5 fitted", FitTo(1, DMPAPER_A5), {100, 120}, 0.69244},
      {"A4 on A3 at its own size", FitTo(0), {100, 100}, 1.0},
      {"a fit mode the driver does not know: unscaled from the corner", FitTo(7), {0, 0}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines items = PrintItems(With(c.change));
    EXPECT_EQ(NumbersOfAll(items, "SetPageOrigin"), std::vector<Numbers>{c.origin});
    Numbers scale = NumbersOf(First(items, "SetPageScale"));
    ASSERT_EQ(scale.size(), 2u);
    EXPECT_NEAR(scale[0], c.scale, 5e-5);
    EXPECT_EQ(scale[0], scale[1]);
  }
}

// The cells of every order follow the grid of the sheet: across its rows
// from the left or the right, or down its columns from the left or the right.
TEST(XlNupCells, EveryOrderWalksTheGridOfTheSheet) {
  struct Grid {
    DWORD pages;
    BOOL landscape;
    int columns;
    int rows;
  } grids[] = {
      {2, FALSE, 2, 1}, {4, FALSE, 2, 2}, {4, TRUE, 2, 2}, {6, FALSE, 3, 2},
      {6, TRUE, 2, 3},  {16, FALSE, 4, 4}, {16, TRUE, 4, 4},
  };
  for (const Grid& g : grids) {
    for (int order = 1; order <= 4; ++order) {
      SCOPED_TRACE(std::to_string(g.pages) + "-up " + (g.landscape ? "landscape" : "portrait") + ", order " +
                   std::to_string(order));
      // Three sheets: the cells repeat from each sheet's first page.
      for (DWORD count = 0; count < 3 * g.pages; ++count) {
        const int k = static_cast<int>(count % g.pages);
        int column, row;
        if (order <= 2) {
          row = k / g.columns;
          column = k % g.columns;
        } else {
          column = k / g.rows;
          row = k % g.rows;
        }
        if (order == 2 || order == 4) column = g.columns - 1 - column;
        int cell = 0;
        ASSERT_TRUE(GetPageNumberForNUp(g.pages, count, g.landscape, order, &cell));
        EXPECT_EQ(cell, row * g.columns + column + 1) << "page count " << count;
      }
    }
  }
}

TEST(XlNupCells, EightUpCellsAreThePositionsAndOtherCountsHaveNone) {
  int cell = 0;
  for (DWORD count = 0; count < 16; ++count) {
    ASSERT_TRUE(GetPageNumberForNUp(8, count, FALSE, 3, &cell));
    EXPECT_EQ(cell, static_cast<int>(count % 8) + 1);
  }
  for (DWORD pages : {0u, 3u, 5u, 7u, 9u, 32u}) EXPECT_FALSE(GetPageNumberForNUp(pages, 0, FALSE, 1, &cell)) << pages;
}

// A layout with cells but no placement is refused page by page with a
// reason, and the sheet is not begun.
TEST_F(XlNupTest, LayoutsWithoutPlacementAreNotStarted) {
  for (int pages : {6, 16, 3}) {
    SCOPED_TRACE(pages);
    HANDLE printer = k460::OpenCapturePrinter();
    PDEV* pdev = Enable(With([&](JobSettings& js) { js.pv.pvPagesPerSheet = pages; }), printer);
    ASSERT_NE(pdev, nullptr);
    SURFOBJ* so = Surface(pdev);
    ASSERT_TRUE(DrvStartDoc(so, nullptr, 1));
    SetLastError(0);
    EXPECT_FALSE(DrvStartPage(so));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(pdev->cPages, 0u);
    ASSERT_TRUE(DrvEndDoc(so, 0));
    Disable(pdev);
    EXPECT_TRUE(Matching(Items(k460::CapturedOutput(printer), false), "BeginPage").empty());
    CloseHandle(printer);
  }
}

}  // namespace
}  // namespace xltest
