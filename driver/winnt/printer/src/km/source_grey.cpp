/*
 * Turns a source bitmap's rows into one grey byte per pixel. Open checks the surface and builds a
 * 256-entry grey table from the colour translation or a default ramp. It also expands run-length
 * data into one index per pixel and notes when 8-bit indexes already equal their grey. Row then
 * either returns the bitmap row itself in that case, or converts the requested row into one reused
 * buffer. The last converted row number is cached, so asking for the same row again converts it
 * only once.
 */
#include "driver/winnt/printer/src/km/source_grey.h"

#include <algorithm>

#include "driver/winnt/printer/src/km/halftone.h"

namespace k460::hbgraph {

namespace {

// The low byte is red, the next green, the third blue.
std::uint8_t GreyOfColour(ULONG rgb) {  // 0x00BBGGRR
  return GreyOf(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Direct-colour and unknown formats have no palette (0); Open tells them apart.
int PaletteSize(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 2;
    case BMF_4BPP: case BMF_4RLE: return 16;
    case BMF_8BPP: case BMF_8RLE: return 256;
    default: return 0;
  }
}

// Without a translation: black and white, or a grey ramp.
std::uint8_t DefaultGrey(int index, int entries) { return static_cast<std::uint8_t>(index * 255 / (entries - 1)); }

// One run of an RLE stream into `out` (one index a pixel).
struct RleCursor {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  bool fourBit;
  std::int32_t x = 0, row = 0;
  // Returns false at the end of the data, so every reader stops on a cut-short stream.
  bool Byte(std::uint8_t& v) {
    if (at >= size) return false;
    v = data[at++];
    return true;
  }
};

// Pixels past the width or height are dropped, but x still advances, so long runs and deltas never
// write outside the buffer.
void Put(std::vector<std::uint8_t>& out, std::int32_t width, std::int32_t height, RleCursor& c, std::uint8_t v) {
  if (c.x < width && c.row < height) out[static_cast<std::size_t>(c.row) * width + c.x] = v;
  ++c.x;
}

// For 4 bits, two pixels are packed per byte, high nibble first. n 5 takes 3 bytes, and the low
// nibble of the third is skipped.
bool Absolute(std::vector<std::uint8_t>& out, std::int32_t w, std::int32_t h, RleCursor& c, int n) {
  const int bytes = c.fourBit ? (n + 1) / 2 : n;
  for (int i = 0; i < bytes; ++i) {
    std::uint8_t v;
    if (!c.Byte(v)) return false;
    if (!c.fourBit) Put(out, w, h, c, v);
    else {
      Put(out, w, h, c, v >> 4);
      if (2 * i + 1 < n) Put(out, w, h, c, v & 0x0F);
    }
  }
  // An odd byte count (3 in the example above) is followed by one pad byte, which is skipped.
  if (bytes & 1) c.at++;  // runs are padded to 16 bits
  return true;
}

}  // namespace

ULONG ColourOfIndex(XLATEOBJ* xlate, ULONG index, ULONG fallback) {
  if (!xlate) return fallback;
  // The vector is used only for an index it holds; any other index goes to the engine.
  if (xlate->pulXlate && index < xlate->cEntries) return xlate->pulXlate[index];
  return XLATEOBJ_iXlate(xlate, index);
}

std::optional<std::vector<std::uint8_t>> DecodeRle(const std::uint8_t* data, std::size_t size, bool fourBit,
                                                   std::int32_t width, std::int32_t height, bool topDown) {
  // Zero-filled, so pixels that deltas or line ends skip get index 0.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height, 0);
  RleCursor c{data, size, 0, fourBit};
  for (;;) {
    std::uint8_t count, value;
    // Every code starts with a count byte and a value byte.
    if (!c.Byte(count) || !c.Byte(value)) return std::nullopt;
    if (count > 0) {
      // An encoded run repeats the value. In 4 bits it alternates nibbles: count 3, value 0x12
      // gives 1, 2, 1.
      for (int i = 0; i < count; ++i) Put(rows, width, height, c, fourBit ? ((i & 1) ? value & 0x0F : value >> 4) : value);
    } else if (value == 0) {
      // Count 0, value 0 ends the line.
      c.x = 0, ++c.row;
    } else if (value == 1) {
      // Count 0, value 1 ends the bitmap; this is the only way out of the loop that succeeds.
      break;
    } else if (value == 2) {
      std::uint8_t dx, dy;
      if (!c.Byte(dx) || !c.Byte(dy)) return std::nullopt;
      // Count 0, value 2 moves the cursor right by dx and down by dy.
      c.x += dx, c.row += dy;
    } else if (!Absolute(rows, width, height, c, value)) {
      return std::nullopt;
    }
  }
  // Rows are decoded in stream order; for bottom-up data, row y is swapped with height - 1 - y.
  // With an odd height the middle row stays.
  if (!topDown) {
    for (std::int32_t y = 0; y < height / 2; ++y) {
      std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(y) * width,
                       rows.begin() + static_cast<std::ptrdiff_t>(y + 1) * width,
                       rows.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
    }
  }
  return rows;
}

std::optional<SourceGrey> SourceGrey::Open(const SURFOBJ& so, XLATEOBJ* xlate) {
  SourceGrey g;
  g.format_ = so.iBitmapFormat;
  g.width_ = so.sizlBitmap.cx;
  g.height_ = so.sizlBitmap.cy;
  g.scan0_ = static_cast<const std::uint8_t*>(so.pvScan0);
  g.delta_ = so.lDelta;
  // The header fields are copied first, but nothing is kept unless these checks pass.
  if (!so.pvBits || g.width_ <= 0 || g.height_ <= 0) return std::nullopt;
  const int entries = PaletteSize(g.format_);
  // Formats with 16, 24 or 32 bits have no palette but are still accepted.
  if (entries == 0 && g.format_ != BMF_16BPP && g.format_ != BMF_24BPP && g.format_ != BMF_32BPP) return std::nullopt;
  for (int i = 0; i < entries; ++i) {
    // Without a translation the ramp is used: 1 bit gives 0 and 255; for 4 bits, index 5 gives 5 *
    // 255 / 15 = 85.
    g.paletteGrey_[i] = xlate ? GreyOfColour(ColourOfIndex(xlate, i, 0)) : DefaultGrey(i, entries);
  }
  if (g.format_ == BMF_4RLE || g.format_ == BMF_8RLE) {
    auto rows = DecodeRle(static_cast<const std::uint8_t*>(so.pvBits), so.cjBits, g.format_ == BMF_4RLE, g.width_,
                          g.height_, (so.fjBitmap & BMF_TOPDOWN) != 0);
    if (!rows) return std::nullopt;
    g.decoded_ = std::move(*rows);
  }
  g.grey_.resize(static_cast<std::size_t>(g.width_));
  // Only plain 8-bit data whose table maps every index to itself is read as it is; run-length
  // 8-bit data never is.
  g.greyIndexes_ = g.format_ == BMF_8BPP;
  for (int i = 0; i < entries && g.greyIndexes_; ++i) g.greyIndexes_ = g.paletteGrey_[i] == i;
  return g;
}

const std::uint8_t* SourceGrey::Row(std::int32_t sy) {
  if (greyIndexes_) return scan0_ + static_cast<std::intptr_t>(sy) * delta_;
  // A repeated row number returns the cached conversion.
  if (sy != cachedRow_) {
    // Decoded rows are width bytes apart; raw rows are lDelta apart.
    const std::uint8_t* row = decoded_.empty() ? scan0_ + static_cast<std::intptr_t>(sy) * delta_
                                               : decoded_.data() + static_cast<std::size_t>(sy) * width_;
    ReadRow(row, grey_.data());
    cachedRow_ = sy;
  }
  return grey_.data();
}

void SourceGrey::ReadRow(const std::uint8_t* row, std::uint8_t* grey) const {
  const std::int32_t w = width_;
  if (!decoded_.empty()) {
    for (std::int32_t x = 0; x < w; ++x) grey[x] = paletteGrey_[row[x]];
    return;
  }
  switch (format_) {
    case BMF_1BPP:
      // Pixels go from the top bit down: x 9 is bit 6 of byte 1.
      for (std::int32_t x = 0; x < w; ++x) grey[x] = paletteGrey_[(row[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case BMF_4BPP:
      // An even x takes the high nibble, an odd x the low one.
      for (std::int32_t x = 0; x < w; ++x) grey[x] = paletteGrey_[(x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4];
      break;
    case BMF_8BPP:
      for (std::int32_t x = 0; x < w; ++x) grey[x] = paletteGrey_[row[x]];
      break;
    case BMF_16BPP:
      for (std::int32_t x = 0; x < w; ++x) {
        // Little-endian 5-5-5. Each field is shifted left by 3, giving 0 to 248.
        const unsigned px = row[2 * x] | (row[2 * x + 1] << 8);
        grey[x] = GreyOf(((px >> 10) & 31) << 3, ((px >> 5) & 31) << 3, (px & 31) << 3);
      }
      break;
    default: {  // 24 and 32 bits: blue, green, red
      const int step = format_ == BMF_24BPP ? 3 : 4;
      for (std::int32_t x = 0; x < w; ++x) grey[x] = GreyOf(row[step * x + 2], row[step * x + 1], row[step * x]);
    }
  }
}

}  // namespace k460::hbgraph
