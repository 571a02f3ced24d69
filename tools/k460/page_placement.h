// Where a document's page lands on the paper it is printed on. A page that
// fits the paper is printed at its own size from the paper's corner, as an
// application prints it; a larger one, or every page with fit-to-page, is
// scaled to the paper's printable area keeping its proportions, centred.
#pragma once

#include <optional>

#include "tools/print/media.h"

namespace k460::tool {

// Page point p lands on the paper at p x scale + shift (page units).
struct Placement {
  double scale = 1;
  print::Point shift;
  bool operator==(const Placement&) const = default;
};

// `page` is the size the document laid the page out in (none: it drew in
// the paper's own coordinates, which are kept).
Placement PlacePage(const std::optional<print::Size>& page, const print::PageGeometry& paper, bool fitToPage);

}  // namespace k460::tool
