/*
 * Sizes the raster blocks handed to the page encoder from the row length, the coding and the
 * page's raster size.
 */
#include "monitors/common/encoder_blocks.h"

#include <algorithm>

#include "formats/page_stream/page_codes.h"

namespace k460::pagestream {

std::uint32_t BlockBytes(std::uint32_t rowBytes, std::int16_t coding, std::uint32_t rasterBytes) {
  if (rowBytes == 0) return 0;
  std::uint64_t block = coding == kCodingJBG ? std::uint64_t{8192 / rowBytes} * rowBytes * 128
                                             : std::uint64_t{1048576 / rowBytes} * rowBytes;
  // A row wider than 8192 bytes (JBG) or 1 MiB gives zero whole rows above, so one row is used
  // instead.
  block = std::max<std::uint64_t>(block, rowBytes);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(block, rasterBytes));
}

}  // namespace k460::pagestream
