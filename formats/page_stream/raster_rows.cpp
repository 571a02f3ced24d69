/*
 * Computes the row pitch of the one-bit raster under the 16-bit and 32-bit padding rules and
 * counts black pixels in whole rows.
 */
#include "formats/page_stream/raster_rows.h"

#include <algorithm>
#include <bit>

namespace k460::pagestream {

std::uint32_t RowBytes16(std::int32_t width) {
  // The widening keeps width + 15 from overflowing; width 100 gives 7 words, 14 bytes.
  return static_cast<std::uint32_t>((static_cast<std::int64_t>(width) + 15) / 16 * 2);
}

std::uint32_t RowBytes32(std::int32_t width) {
  return static_cast<std::uint32_t>((static_cast<std::int64_t>(width) + 31) / 32 * 4);
}

std::uint32_t MatchingRowBytes(std::int32_t width, std::int32_t height, std::uint64_t rasterBytes) {
  if (width <= 0 || height <= 0) return 0;
  // The 32-bit pitch is tried first: width 100, height 10 matches 160 raster bytes at 16 per row,
  // or 140 at 14.
  for (std::uint32_t pitch : {RowBytes32(width), RowBytes16(width)}) {
    if (static_cast<std::uint64_t>(pitch) * static_cast<std::uint64_t>(height) == rasterBytes) return pitch;
  }
  return 0;
}

std::uint64_t CountBlackPixels(std::span<const std::uint8_t> rows, std::int32_t width, std::uint32_t rowBytes) {
  if (width <= 0 || rowBytes == 0) return 0;
  // Width 100 gives 12 full bytes and 4 further bits under the mask 0xF0; the min stops a short
  // pitch from reading past the row.
  const std::uint32_t fullBytes = std::min<std::uint32_t>(static_cast<std::uint32_t>(width) / 8, rowBytes);
  const std::uint32_t restBits = fullBytes < rowBytes ? static_cast<std::uint32_t>(width) % 8 : 0;
  const std::uint8_t restMask = static_cast<std::uint8_t>(0xFF00u >> restBits);  // the top `restBits` bits
  std::uint64_t black = 0;
  for (std::size_t row = 0; row + rowBytes <= rows.size(); row += rowBytes) {
    // A set bit is white, so each full byte adds 8 minus its set bits.
    for (std::uint32_t i = 0; i < fullBytes; ++i) black += 8 - std::popcount(rows[row + i]);
    if (restBits) black += std::popcount(static_cast<std::uint8_t>(~rows[row + fullBytes] & restMask));
  }
  return black;
}

}  // namespace k460::pagestream
