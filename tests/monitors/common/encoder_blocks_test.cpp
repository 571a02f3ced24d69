#include "monitors/common/encoder_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace k460::pagestream {
namespace {

TEST(EncoderBlocksTest, BlockBytesAreWholeRowsAndNeverMoreThanThePage) {
  struct Case {
    std::uint32_t rowBytes;
    std::int16_t coding;
    std::uint32_t rasterBytes, block;
  };
  const std::vector<Case> cases = {
      {624, 0, 7040 * 624, 1680 * 624},       // 1 MiB rule
      {624, 2, 7040 * 624, 13 * 624 * 128},   // 128-row rule for JBIG
      {624, 0, 10 * 624, 10 * 624},           // the page is smaller than a block
      {5000, 2, 400 * 5000, 128 * 5000},
      {2000000, 0, 2 * 2000000, 2000000},     // a row larger than the block: one row
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlockBytes(c.rowBytes, c.coding, c.rasterBytes), c.block) << c.rowBytes << " coding " << c.coding;
  }
}

}  // namespace
}  // namespace k460::pagestream
