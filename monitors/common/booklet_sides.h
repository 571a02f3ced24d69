// Which pages of a booklet make each sheet side. The pages are numbered up
// to a multiple of 4 (the sheets' four sides); side n pairs page n with the
// page n places from the end, and a page beyond the job is blank.
#pragma once

#include <cstdint>
#include <vector>

namespace k460::monitor {

struct BookletSide {
  std::uint32_t side = 0;    // 1 for the first
  std::uint32_t first = 0;   // page number
  std::uint32_t second = 0;  // page number; 0 when that half stays blank
  bool operator==(const BookletSide&) const = default;
};

// The sides of a booklet of `totalPages` pages, in sending order: one side
// for a single page, half the rounded-up page count otherwise; none for 0.
std::vector<BookletSide> PairBookletSides(std::uint32_t totalPages);

}  // namespace k460::monitor
