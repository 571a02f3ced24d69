// The pixel data of images and raster patterns: the format BeginImage and
// BeginRastPattern describe, and the blocks of ReadImage and ReadRastPattern
// decompressed and turned into gray.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pclxl_render/graphics_state.h"
#include "tools/pclxl_render/operator_args.h"

namespace k460::pclxl_render {

struct RasterFormat {
  bool indexed = false;
  unsigned bitsPerIndex = 8;           // 1, 4 or 8: per pixel (indexed) or per component (direct)
  unsigned components = 1;             // direct: 1 gray, 3 RGB
  std::vector<std::uint8_t> palette;   // indexed: the gray of each entry
  unsigned width = 0;
  unsigned height = 0;
};

// ColorMapping, ColorDepth, SourceWidth and SourceHeight, with the colour
// space (and palette) in force.
RasterFormat ReadRasterFormat(OperatorArgs& args, const ColorSpace& colorSpace);

// Collects the rows of one image or pattern, block by block.
class RasterCollector {
 public:
  RasterCollector(RasterFormat format, bool dataLowByteFirst);

  // StartLine, BlockHeight, CompressMode, PadBytesMultiple, BlockByteLength
  // and the embedded data of one block.
  void ReadBlock(OperatorArgs& args);
  // Fails unless every row was read.
  void CheckComplete() const;

  const RasterFormat& Format() const { return format_; }
  // The gray of every pixel, width × height.
  const std::vector<std::uint8_t>& Gray() const { return gray_; }

 private:
  std::vector<std::uint8_t> Decompress(unsigned mode, std::string_view data, unsigned rows, unsigned padded);
  void StoreRow(unsigned line, const std::uint8_t* bytes);

  RasterFormat format_;
  bool lowByteFirst_;
  unsigned rowBytes_;                 // without padding
  std::vector<std::uint8_t> seed_;    // the last row, for delta rows
  std::vector<bool> read_;
  std::vector<std::uint8_t> gray_;
};

}  // namespace k460::pclxl_render
