/*
 * Pairs each sheet side's page numbers, padding the count to whole sheets of four pages.
 */
#include "monitors/common/booklet_sides.h"

namespace k460::monitor {

std::vector<BookletSide> PairBookletSides(std::uint32_t totalPages) {
  std::vector<BookletSide> sides;
  if (totalPages == 0) return sides;
  const std::uint32_t maxPage = (totalPages + 3) / 4 * 4;
  const std::uint32_t count = totalPages == 1 ? 1 : maxPage / 2;
  sides.reserve(count);
  for (std::uint32_t side = 1; side <= count; ++side) {
    // For 5 pages: maxPage 8, four sides; side 2 gets page 7, beyond the job, so 0.
    const std::uint32_t second = maxPage - side + 1;
    sides.push_back({side, side, second <= totalPages ? second : 0});
  }
  return sides;
}

}  // namespace k460::monitor
