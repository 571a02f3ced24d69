#include "driver/winnt/printer/src/km/colour_transfer.h"

#include <algorithm>
#include <cstring>

namespace k460::hbgraph {

namespace {

// Eight greys against eight thresholds at once: bit 7 - k of the result is
// set when grey k reaches threshold k (an unsigned compare of each byte).
std::uint8_t PackReached(const std::uint8_t* greys, const std::uint8_t* thresholds) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::uint64_t g, t;
  std::memcpy(&g, greys, 8);
  std::memcpy(&t, thresholds, 8);
  const std::uint64_t low = (g | kHigh) - (t & ~kHigh);  // high bit: low seven bits of g >= those of t
  const std::uint64_t reached = (g & ~t) | (~(g ^ t) & low);
  const std::uint64_t lanes = (reached & kHigh) >> 7;
  return static_cast<std::uint8_t>((lanes * 0x8040201008040201ull) >> 56);
}

// `bytes` bytes of packed results: sixteen pixels a step, compared lane by
// lane in a loop of fixed length the compiler turns into vector operations.
void PackRow(const std::uint8_t* greys, const std::uint8_t* thresholds, std::uint8_t* out, std::int32_t bytes) {
  constexpr std::uint64_t kBitOfLane = 0x0102040810204080ull;  // lane k: bit 7 - k
  constexpr std::uint64_t kGather = 0x0101010101010101ull;
  std::int32_t j = 0;
  for (; j + 2 <= bytes; j += 2) {
    std::uint8_t lanes[16];
    for (int i = 0; i < 16; ++i) lanes[i] = greys[8 * j + i] >= thresholds[8 * j + i] ? 0xFF : 0x00;
    std::uint64_t low, high;
    std::memcpy(&low, lanes, 8);
    std::memcpy(&high, lanes + 8, 8);
    out[j] = static_cast<std::uint8_t>(((low & kBitOfLane) * kGather) >> 56);
    out[j + 1] = static_cast<std::uint8_t>(((high & kBitOfLane) * kGather) >> 56);
  }
  if (j < bytes) out[j] = PackReached(greys + 8 * j, thresholds + 8 * j);
}

bool Consecutive(const std::vector<std::int32_t>& map) {
  for (std::size_t i = 1; i < map.size(); ++i) {
    if (map[i] != map[i - 1] + 1) return false;
  }
  return true;
}

}  // namespace

std::vector<std::int32_t> ScaleMap(std::int32_t source, std::int32_t destination) {
  std::vector<std::int32_t> map;
  if (source <= 0 || destination <= 0) return map;
  map.reserve(static_cast<std::size_t>(destination));
  std::int32_t remainder = 0;
  if (destination >= source) {
    const std::int32_t q = destination / source, extra = destination % source;
    for (std::int32_t s = 0; s < source; ++s) {
      std::int32_t n = q;
      if ((remainder += extra) >= source) remainder -= source, ++n;
      map.insert(map.end(), static_cast<std::size_t>(n), s);
    }
  } else {
    const std::int32_t q = source / destination, extra = source % destination;
    std::int32_t s = 0;
    for (std::int32_t d = 0; d < destination; ++d) {
      map.push_back(s);
      s += q;
      if ((remainder += extra) >= destination) remainder -= destination, ++s;
    }
  }
  return map;
}

DitheredSource::DitheredSource(SourceGrey& grey, std::vector<std::int32_t> columns, std::vector<std::int32_t> rows,
                               std::int32_t left, std::int32_t top, std::int32_t sheetWidth)
    : grey_(grey),
      columns_(std::move(columns)),
      rows_(std::move(rows)),
      left_(left),
      top_(top),
      sheetWidth_(sheetWidth),
      matrix_(Matrix()),
      thresholds_(static_cast<std::size_t>(matrix_.rows)),
      consecutive_(Consecutive(columns_)) {}

const std::uint8_t* DitheredSource::Thresholds(std::int32_t y) {
  auto& row = thresholds_[static_cast<std::size_t>(y % matrix_.rows)];
  if (row.empty()) {
    const std::uint8_t* cells = matrix_.RowFor(y);
    row.resize(static_cast<std::size_t>(sheetWidth_) + 8);
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = cells[x % static_cast<std::size_t>(matrix_.width)];
  }
  return row.data();
}

const std::uint8_t* DitheredSource::Row(std::int32_t y, std::int32_t x0, std::int32_t x1) {
  const std::int32_t first = x0 / 8, count = (x1 - 1) / 8 - first + 1, base = first * 8;
  const std::uint8_t* source = grey_.Row(rows_[static_cast<std::size_t>(y - top_)]);
  const std::int32_t* columns = columns_.data() + (x0 - left_);
  const std::uint8_t* t = Thresholds(y) + base;
  out_.resize(static_cast<std::size_t>(count));
  greys_.resize(static_cast<std::size_t>(count) * 8);
  std::uint8_t* greys = greys_.data() + (x0 - base);  // greys_[i] is the pixel under sheet column base + i
  if (!consecutive_) {
    for (std::int32_t i = 0, n = x1 - x0; i < n; ++i) greys[i] = source[columns[i]];
    PackRow(greys_.data(), t, out_.data(), count);
    return out_.data();
  }
  // Unscaled: whole bytes read the source row where it lies; the two end
  // bytes, which the row may only partly cover, go through the copy.
  const std::int32_t headEnd = std::min(x1, base + 8), tailStart = std::max(x0, base + 8 * (count - 1));
  std::memcpy(greys, source + columns[0], static_cast<std::size_t>(headEnd - x0));
  std::memcpy(greys_.data() + (tailStart - base), source + columns[tailStart - x0], static_cast<std::size_t>(x1 - tailStart));
  const std::int32_t lead = x0 - base;  // pixels of the first byte left of the row
  out_[0] = PackReached(&greys_[0], t);
  if (count > 2) PackRow(source + (columns[0] + 8 - lead), t + 8, out_.data() + 1, count - 2);
  if (count > 1) out_[count - 1] = PackReached(&greys_[8 * (count - 1)], t + 8 * (count - 1));
  return out_.data();
}

}  // namespace k460::hbgraph
