// A whole page through the engine's device context into hbgraph, read back
// from its page record: grey fills from black to white, a photograph-like
// grey ramp and text. The raster's coverage of each grey is the share of
// the 12 x 12 threshold matrix's cells that grey does not reach.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/driver/winnt/printer/src/km/halftone_expectations.h"

namespace k460::testing {
namespace {

using engine::DeviceContext;
using engine::Image;
using engine::RGB;

constexpr LONG kBlock = 240;  // 20 matrix periods each way: whole periods whatever the phase

double Coverage(const Sheet& sheet, const RECTL& page) {
  const RECTL r = InRaster(page);
  return static_cast<double>(sheet.BlackIn(r)) / ((r.right - r.left) * (r.bottom - r.top));
}

// Fills of grey 0, 15, ..., 255 in rows of six, a 256-grey ramp stretched six
// times below them, and a line of text under that.
struct HalftonePage {
  std::vector<int> greys;
  std::vector<std::uint8_t> ramp = std::vector<std::uint8_t>(256 * 3 * 8);
  Image photo{256, 8, BMF_24BPP, ramp.data(), 256 * 3, true, {}};
  static constexpr RECTL kPhoto{240, 2400, 240 + 6 * 256, 2400 + kBlock};
  static constexpr RECTL kText{240, 2800, 2400, 3000};

  HalftonePage() {
    for (int g = 0; g <= 255; g += 15) greys.push_back(g);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 256; ++x) std::fill_n(&ramp[(y * 256 + x) * 3], 3, static_cast<std::uint8_t>(x));
  }
  static RECTL Block(std::size_t i) {
    const LONG x = 240 + static_cast<LONG>(i % 6) * (kBlock + 60), y = 240 + static_cast<LONG>(i / 6) * (kBlock + 60);
    return {x, y, x + kBlock, y + kBlock};
  }
  void Draw(DeviceContext& dc) const {
    for (std::size_t i = 0; i < greys.size(); ++i) {
      const auto g = static_cast<BYTE>(greys[i]);
      EXPECT_TRUE(dc.FillRect(Block(i), RGB(g, g, g)));
    }
    EXPECT_TRUE(dc.DrawImage(photo, kPhoto));
    EXPECT_TRUE(dc.TextOut({kText.left, kText.bottom - 40}, u"Halftone coverage", ArialOf(20)));
  }
};

class HalftonePageTest : public HbgraphTest {};

TEST_F(HalftonePageTest, EachGreyCoversTheShareOfTheMatrixItDoesNotReach) {
  const HalftonePage page;
  JobDevMode job;
  const auto sheets = PrintPages(job.Build(), 1, [&](DeviceContext& dc, int) { page.Draw(dc); });
  ASSERT_EQ(sheets.size(), 1u);
  const Sheet& sheet = sheets[0];
  for (std::size_t i = 0; i < page.greys.size(); ++i) {
    const int g = page.greys[i];
    EXPECT_NEAR(Coverage(sheet, HalftonePage::Block(i)), BlackShare(SolidGrey(g, g, g)), 0.005) << "grey " << g;
  }
  // The ramp in sixteen bands of sixteen greys (96 pixels: eight periods).
  for (int band = 0; band < 16; ++band) {
    double expected = 0;
    for (int g = band * 16; g < band * 16 + 16; ++g) expected += BlackShare(g) / 16;
    const LONG left = HalftonePage::kPhoto.left + band * 96;
    EXPECT_NEAR(Coverage(sheet, {left, HalftonePage::kPhoto.top, left + 96, HalftonePage::kPhoto.bottom}), expected, 0.02)
        << "greys " << band * 16 << " to " << band * 16 + 15;
  }
  const double text = Coverage(sheet, HalftonePage::kText);
  EXPECT_GT(text, 0.02) << "the text is printed";
  EXPECT_LT(text, 0.5);
}

}  // namespace
}  // namespace k460::testing
