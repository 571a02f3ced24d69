// Decoding image and pattern blocks: row padding, run-length and delta-row
// compression, bit depths, palettes and RGB to gray.
#include "tools/pclxl_render/raster_data.h"

#include <cstring>

#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

// For example, 20000 x 20000 source pixels (4e8) are refused.
constexpr double kMostPixels = 3e8;
constexpr unsigned kNoCompression = 0, kRunLength = 1, kJpeg = 2, kDeltaRow = 3;

// Indexed pixels hold only an index. Direct pixels hold every component, so 8-bit RGB takes 24
// bits.
unsigned PixelBits(const RasterFormat& f) { return f.indexed ? f.bitsPerIndex : f.bitsPerIndex * f.components; }

// PackBits: a count byte n, then n + 1 literal bytes (n < 128), or one byte
// repeated 257 - n times (n > 128); 128 is no packet.
std::vector<std::uint8_t> UnpackRunLength(std::string_view data, std::size_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(size);
  std::size_t i = 0;
  // Decoding stops once `size` bytes are out. Any data left after that is reported as extra below.
  while (i < data.size() && out.size() < size) {
    // For example, 02 61 62 63 is a literal of three bytes, and FE 41 repeats 0x41 257 - 254 = 3
    // times.
    const unsigned n = static_cast<std::uint8_t>(data[i++]);
    if (n < 128) {
      if (i + n + 1 > data.size()) Fail(XlError::MissingData, "run-length data ends inside a literal packet");
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                 data.begin() + static_cast<std::ptrdiff_t>(i + n + 1));
      i += n + 1;
    } else if (n > 128) {
      // A repeat packet needs its one data byte.
      if (i >= data.size()) Fail(XlError::MissingData, "run-length data ends inside a repeat packet");
      out.insert(out.end(), 257 - n, static_cast<std::uint8_t>(data[i++]));
    }
  }
  if (out.size() < size) {
    Fail(XlError::MissingData, "run-length data gives " + std::to_string(out.size()) + " bytes, the block needs " + std::to_string(size));
  }
  if (out.size() > size || i < data.size()) {
    Fail(XlError::ExtraData, "run-length data goes past the block's " + std::to_string(size) + " bytes");
  }
  return out;
}

}  // namespace

RasterFormat ReadRasterFormat(OperatorArgs& args, const ColorSpace& colorSpace) {
  RasterFormat f;
  f.indexed = args.Enum(attr::ColorMapping, 0, 1) == 1;
  static constexpr unsigned kDepthBits[] = {1, 4, 8};
  // ColorDepth 0, 1 and 2 select 1, 4 and 8 bits.
  f.bitsPerIndex = kDepthBits[args.Enum(attr::ColorDepth, 0, 2)];
  f.width = args.Enum(attr::SourceWidth, 1, 65535);
  f.height = args.Enum(attr::SourceHeight, 1, 65535);
  // The product is taken in double to keep large sizes exact.
  if (static_cast<double>(f.width) * f.height > kMostPixels) {
    Fail(XlError::InsufficientMemory, std::to_string(f.width) + "x" + std::to_string(f.height) + " source pixels are more than the renderer holds");
  }
  if (f.indexed) {
    if (!colorSpace.hasPalette) Fail(XlError::PaletteUndefined, "indexed pixels need a palette (SetColorSpace with PaletteData)");
    // Indexed pixels read their gray from this copy of the palette taken when the format is read.
    f.palette = colorSpace.paletteGray;
  } else {
    // Direct gray of one bit (0 black, 1 white) or eight; RGB of eight bits a component.
    const bool oneBitGray = f.bitsPerIndex == 1 && !colorSpace.rgb;
    if (f.bitsPerIndex != 8 && !oneBitGray) {
      Fail(XlError::NotRendered, "direct pixels of " + std::to_string(f.bitsPerIndex) + " bits are not rendered");
    }
    // Only 8-bit gray, 1-bit gray and 8-bit-per-component RGB get past the check above.
    f.components = colorSpace.rgb ? 3 : 1;
  }
  return f;
}

RasterCollector::RasterCollector(RasterFormat format, bool dataLowByteFirst)
    : format_(std::move(format)),
      lowByteFirst_(dataLowByteFirst),
      rowBytes_((format_.width * PixelBits(format_) + 7) / 8),
      seed_(rowBytes_, 0),
      read_(format_.height, false),
      gray_(static_cast<std::size_t>(format_.width) * format_.height, 255) {}

void RasterCollector::ReadBlock(OperatorArgs& args) {
  const unsigned start = args.Enum(attr::StartLine, 0, 65535);
  const unsigned rows = args.Enum(attr::BlockHeight, 1, 65535);
  const unsigned mode = args.Enum(attr::CompressMode, 0, 3);
  // Without PadBytesMultiple, rows are padded to 4 bytes.
  const unsigned pad = args.OptionalEnum(attr::PadBytesMultiple, 1, 255).value_or(4);
  const std::string_view data = args.Data();
  if (auto length = args.OptionalNumber(attr::BlockByteLength); length && *length != data.size()) {
    Fail(XlError::IllegalAttributeValue, "BlockByteLength " + std::to_string(static_cast<unsigned long>(*length)) + " but " +
         std::to_string(data.size()) + " data bytes");
  }
  // Both values are at most 65535, so the sum cannot overflow. For example, start 10 with 5 rows
  // fails for a height of 12.
  if (start + rows > format_.height) {
    Fail(XlError::IllegalAttributeValue, "rows " + std::to_string(start) + ".." + std::to_string(start + rows - 1) + " are past the " +
         std::to_string(format_.height) + " rows begun");
  }
  // For example, 9 row bytes padded to 4 give 12.
  const unsigned padded = (rowBytes_ + pad - 1) / pad * pad;
  const std::vector<std::uint8_t> bytes = Decompress(mode, data, rows, padded);
  // Delta rows come out at the seed's unpadded length, while the other modes keep the padding.
  const unsigned stride = mode == kDeltaRow ? rowBytes_ : padded;
  for (unsigned r = 0; r < rows; ++r) {
    // Each row may be read only once, and CheckComplete needs every row read.
    if (read_[start + r]) Fail(XlError::IllegalAttributeValue, "row " + std::to_string(start + r) + " is read twice");
    StoreRow(start + r, bytes.data() + static_cast<std::size_t>(r) * stride);
    read_[start + r] = true;
  }
}

std::vector<std::uint8_t> RasterCollector::Decompress(unsigned mode, std::string_view data, unsigned rows,
                                                      unsigned padded) {
  const std::size_t size = static_cast<std::size_t>(rows) * padded;
  switch (mode) {
    case kNoCompression:
      if (data.size() != size) {
        Fail(XlError::MissingData, std::to_string(data.size()) + " data bytes for " + std::to_string(rows) + " rows of " +
             std::to_string(padded) + " bytes");
      }
      // Uncompressed data must be exactly `rows` padded rows.
      return {data.begin(), data.end()};
    case kRunLength:
      // Run-length data must expand to exactly the padded rows.
      return UnpackRunLength(data, size);
    case kJpeg:
      Fail(XlError::NotRendered, "CompressMode 2 (JPEG) is not rendered");
    // CompressMode is limited to 0..3, so only delta rows (3) reach the code below.
    default:
      break;
  }
  // Delta rows: each row is a byte count and commands that replace bytes of
  // the row before it (the seed row, zero at first). A command byte holds
  // the number of bytes to replace less one (3 bits) and an offset from the
  // end of the last replacement (5 bits; 31 goes on in the bytes that
  // follow while they are 255).
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  auto byte = [&]() -> unsigned {
    if (i >= data.size()) Fail(XlError::MissingData, "delta-row data ends inside a row");
    return static_cast<std::uint8_t>(data[i++]);
  };
  for (unsigned r = 0; r < rows; ++r) {
    const unsigned b0 = byte(), b1 = byte();
    // The row's command bytes end `end` bytes after its two-byte count, read in the stream's byte
    // order.
    const std::size_t end = i + (lowByteFirst_ ? (b0 | b1 << 8) : (b0 << 8 | b1));
    if (end > data.size()) Fail(XlError::MissingData, "a delta row is longer than the data");
    std::size_t at = 0;
    while (i < end) {
      const unsigned command = byte();
      // For example, command 0x45 gives count 3 and offset 5.
      const unsigned count = (command >> 5) + 1;
      unsigned offset = command & 31;
      // For example, 31 followed by 255 and 10 gives offset 31 + 255 + 10 = 296.
      if (offset == 31) {
        for (unsigned more = 255; more == 255;) {
          more = byte();
          offset += more;
        }
      }
      // `at` already stands after the last replaced byte, so the offset counts from there.
      at += offset;
      if (at + count > seed_.size()) Fail(XlError::IllegalAttributeValue, "a delta row replaces bytes past the row's end");
      for (unsigned k = 0; k < count; ++k) seed_[at++] = static_cast<std::uint8_t>(byte());
      // This is checked only after the whole command is read, so a command that straddles the
      // row's count fails here.
      if (i > end) Fail(XlError::ExtraData, "a delta row's commands run past its byte count");
    }
    // seed_ is kept between blocks, so a block's first delta row builds on the previous block's
    // last row.
    out.insert(out.end(), seed_.begin(), seed_.end());
  }
  // Every byte must belong to a row. Leftover data is refused.
  if (i != data.size()) Fail(XlError::ExtraData, std::to_string(data.size() - i) + " bytes left over after the delta rows");
  return out;
}

void RasterCollector::StoreRow(unsigned line, const std::uint8_t* bytes) {
  std::uint8_t* out = gray_.data() + static_cast<std::size_t>(line) * format_.width;
  const RasterFormat& f = format_;
  for (unsigned x = 0; x < f.width; ++x) {
    if (!f.indexed && f.bitsPerIndex == 1) {
      // Bits run from the most significant bit down. A 1 bit is white (255) and a 0 bit is black.
      out[x] = (bytes[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      continue;
    }
    if (!f.indexed) {
      const std::uint8_t* px = bytes + static_cast<std::size_t>(x) * f.components;
      out[x] = f.components == 3 ? Luminance(px[0], px[1], px[2]) : px[0];
      continue;
    }
    const unsigned bit = x * f.bitsPerIndex;
    // Indices are packed from the most significant bit down. At 4 bits, x = 3 is bit 12: byte 1
    // with shift 0, the low nibble.
    const unsigned shift = 8 - f.bitsPerIndex - bit % 8;
    const unsigned index = (bytes[bit / 8] >> shift) & ((1u << f.bitsPerIndex) - 1);
    // A palette shorter than 2^bits can leave some indices without an entry, and any such index is
    // refused.
    if (index >= f.palette.size()) {
      Fail(XlError::IllegalAttributeValue, "pixel " + std::to_string(x) + " of row " + std::to_string(line) + " is index " + std::to_string(index) +
           " of a palette of " + std::to_string(f.palette.size()));
    }
    out[x] = f.palette[index];
  }
}

void RasterCollector::CheckComplete() const {
  // The first unread row is reported, even when several are missing.
  for (unsigned r = 0; r < format_.height; ++r) {
    if (!read_[r]) Fail(XlError::MissingData, "row " + std::to_string(r) + " of " + std::to_string(format_.height) + " was never read");
  }
}

}  // namespace k460::pclxl_render
