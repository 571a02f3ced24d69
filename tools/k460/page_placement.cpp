#include "tools/k460/page_placement.h"

namespace k460::tool {

Placement PlacePage(const std::optional<print::Size>& page, const print::PageGeometry& paper, bool fitToPage) {
  if (!page || !(page->width > 0 && page->height > 0)) return {};
  // A page within a millimetre of the paper counts as fitting: sizes given
  // in points or inches do not meet the paper's millimetres exactly.
  constexpr double kSlack = print::kUnitsPerMillimetre;
  const bool fits = page->width <= paper.paper.width + kSlack && page->height <= paper.paper.height + kSlack;
  if (fits && !fitToPage) return {};
  const print::Rect placed = print::PlaceKeepingAspect(page->width, page->height, paper.printable);
  if (placed.Width() <= 0) return {};
  return {placed.Width() / page->width, {placed.left, placed.top}};
}

}  // namespace k460::tool
