// Where a page lands on its paper: at its own size from the corner when it
// fits, else (and always with fit-to-page) scaled into the printable area.
#include <gtest/gtest.h>

#include "tools/k460/page_placement.h"

namespace k460::tool {
namespace {

using print::GeometryFor;
using print::FindMediaByName;
using print::Size;

// Gives the paper size of a named medium, turned when landscape; the name must be one
// FindMediaByName finds, since its result is dereferenced without a check.
Size SizeOf(const char* media, bool landscape = false) {
  const print::PageGeometry g = GeometryFor(*FindMediaByName(media), landscape);
  return g.paper;
}

// Every case is placed on portrait A4, so a scaled page's factor is the printable width over its
// own width, here 4760 / width with 100 off each side, and it is centred only vertically.
TEST(PagePlacement, PagesThatFitKeepTheirSizeOthersAreScaledIntoThePrintableArea) {
  const print::PageGeometry a4 = GeometryFor(*FindMediaByName("A4"), false);  // 4960 x 7016, margins 100
  // Read from the geometry rather than written out, so the expected numbers follow any change to
  // A4's margins.
  const double printableWidth = a4.printable.Width(), printableHeight = a4.printable.Height();
  struct Case {
    const char* what;
    std::optional<Size> page;
    bool fit;
    double scale;
    // The expected shift; the scaled cases put it at the printable area's left edge and half the
    // spare height below its top.
    double left, top;  // where the page's corner lands
  } cases[] = {
      {"no size: the paper's own coordinates", std::nullopt, false, 1, 0, 0},
      {"no size, even with fit-to-page", std::nullopt, true, 1, 0, 0},
      {"the same paper", SizeOf("A4"), false, 1, 0, 0},
      {"a smaller page from the corner", SizeOf("A5"), false, 1, 0, 0},
      {"within a millimetre still fits", Size{4960 + 20, 7016}, false, 1, 0, 0},
      {"a larger page is scaled down", SizeOf("A3"), false, printableWidth / SizeOf("A3").width, 100,
       100 + (printableHeight - SizeOf("A3").height * printableWidth / SizeOf("A3").width) / 2},
      {"fit-to-page scales a smaller page up", SizeOf("A5"), true, printableWidth / SizeOf("A5").width, 100,
       100 + (printableHeight - SizeOf("A5").height * printableWidth / SizeOf("A5").width) / 2},
      {"a landscape page on portrait paper, by its width", SizeOf("A4", true), false,
       printableWidth / SizeOf("A4", true).width, 100,
       100 + (printableHeight - SizeOf("A4", true).height * printableWidth / SizeOf("A4", true).width) / 2},
      {"a page without area is left alone", Size{0, 100}, true, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Placement placed = PlacePage(c.page, a4, c.fit);
    // Exact up to rounding, since the expected values come from the same divisions.
    EXPECT_NEAR(placed.scale, c.scale, 1e-9);
    EXPECT_NEAR(placed.shift.x, c.left, 1e-6);
    EXPECT_NEAR(placed.shift.y, c.top, 1e-6);
    // Cases with no size or no width are skipped: there is no page extent to check.
    if (c.page && c.page->width > 0) {
      // A scaled page stays within the printable area.
      if (c.scale != 1) {
        // The slack of 1e-6 lets a page that ends exactly on the printable edge pass despite
        // rounding.
        EXPECT_LE(placed.shift.x + c.page->width * placed.scale, a4.printable.right + 1e-6);
        EXPECT_LE(placed.shift.y + c.page->height * placed.scale, a4.printable.bottom + 1e-6);
      }
    }
  }
}

}  // namespace
}  // namespace k460::tool
