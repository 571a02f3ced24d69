/*
 * Shrinks a gray page by an integer factor, averaging each factor × factor square of pixels into
 * one with rounding, and keeps the page's orientation and copies. It works one output row at a
 * time: it sums the band's source rows into one total per output column, then divides.
 */
#include "tools/pclxl_render/page_shrink.h"

#include <algorithm>

namespace k460::pclxl_render {

Page Shrunk(const Page& page, int factor) {
  if (factor <= 1) return page;
  Page out;
  out.orientation = page.orientation;
  out.copies = page.copies;
  // Rounds up, so 1001 pixels at factor 4 give 251 columns, the last square being one pixel wide.
  out.width = (page.width + factor - 1) / factor;
  out.height = (page.height + factor - 1) / factor;
  out.gray.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(out.width));
  for (int oy = 0; oy < out.height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int y0 = oy * factor, y1 = std::min(page.height, y0 + factor);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = page.gray.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width);
      for (int x = 0; x < page.width; ++x) sums[static_cast<std::size_t>(x / factor)] += row[x];
    }
    for (int ox = 0; ox < out.width; ++ox) {
      const int x0 = ox * factor, x1 = std::min(page.width, x0 + factor);
      // Edge squares divide by their own pixel count, and adding count/2 rounds to the nearest
      // value.
      const std::uint32_t count = static_cast<std::uint32_t>((x1 - x0) * (y1 - y0));
      out.gray[static_cast<std::size_t>(oy) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(ox)] =
          static_cast<std::uint8_t>((sums[static_cast<std::size_t>(ox)] + count / 2) / count);
    }
  }
  return out;
}

}  // namespace k460::pclxl_render
