// The 256 ternary raster operations against their definition: the result
// bit for the inputs (P, S, D) is bit 4P + 2S + D of the code, checked pixel
// by pixel over rows long enough for whole words and a ragged end.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "driver/winnt/printer/src/km/rop_table.h"

namespace k460::hbgraph {
namespace {

int Bit(const std::vector<std::uint8_t>& row, int i) { return (row[i / 8] >> (7 - i % 8)) & 1; }

TEST(RopTableTest, EveryCodeGivesTheBitOfItsInputsForEveryPixel) {
  std::mt19937 random(28);
  constexpr int kBytes = 27;  // three whole words and three bytes more
  std::vector<std::uint8_t> d(kBytes), s(kBytes), p(kBytes);
  for (int code = 0; code < 256; ++code) {
    for (auto* row : {&d, &s, &p})
      for (auto& b : *row) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> out = d;
    RopFunction(static_cast<std::uint8_t>(code))(out.data(), s.data(), p.data(), out.size());
    int wrong = 0;
    for (int i = 0; i < kBytes * 8; ++i) {
      const int index = 4 * Bit(p, i) + 2 * Bit(s, i) + Bit(d, i);
      wrong += Bit(out, i) != ((code >> index) & 1);
    }
    EXPECT_EQ(wrong, 0) << "code 0x" << std::hex << code;
  }
}

}  // namespace
}  // namespace k460::hbgraph
