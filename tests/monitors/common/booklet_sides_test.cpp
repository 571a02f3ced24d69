// The pages that make each side of a booklet, for every job of up to two
// sheets and one more page.
#include <gtest/gtest.h>

#include <vector>

#include "monitors/common/booklet_sides.h"

namespace k460::monitor {
namespace {

TEST(BookletSides, PairFromBothEndsOfThePagesRoundedUpToWholeSheets) {
  // {first, second} per side; 0 is a blank half.
  using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const struct {
    std::uint32_t pages;
    Pairs sides;
  } cases[] = {
      {0, {}},
      {1, {{1, 0}}},
      {2, {{1, 0}, {2, 0}}},
      {3, {{1, 0}, {2, 3}}},
      {4, {{1, 4}, {2, 3}}},
      {5, {{1, 0}, {2, 0}, {3, 0}, {4, 5}}},
      {6, {{1, 0}, {2, 0}, {3, 6}, {4, 5}}},
      {7, {{1, 0}, {2, 7}, {3, 6}, {4, 5}}},
      {8, {{1, 8}, {2, 7}, {3, 6}, {4, 5}}},
      {9, {{1, 0}, {2, 0}, {3, 0}, {4, 9}, {5, 8}, {6, 7}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    std::vector<BookletSide> expected;
    for (std::uint32_t i = 0; i < c.sides.size(); ++i) expected.push_back({i + 1, c.sides[i].first, c.sides[i].second});
    EXPECT_EQ(PairBookletSides(c.pages), expected);
  }
}

}  // namespace
}  // namespace k460::monitor
