// Painting on the gray page: every paint is a mask of covered pixels, a
// source (the image, or black for paths, which have none) and a pattern
// (the brush or pen), combined with the page by the ROP3 bit by bit of the
// gray values (bit 1 = white) and the transparency modes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pclxl_render/raster_mask.h"

namespace k460::pclxl_render {

// Produces the gray values of a row of pixels: out[i] for (x0 + i, y).
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual void Row(int y, int x0, int n, std::uint8_t* out) const = 0;
};

class SolidRows : public RowSource {
 public:
  explicit SolidRows(std::uint8_t gray) : gray_(gray) {}
  void Row(int y, int x0, int n, std::uint8_t* out) const override;

 private:
  std::uint8_t gray_;
};

struct RasterOp {
  std::uint8_t rop3 = 0xFC;
  bool sourceTransparent = false;   // white source pixels leave the page
  bool patternTransparent = false;  // white pattern pixels leave the page
};

// The ROP3's result for one pixel: for every bit, bit (P·4 + S·2 + D) of rop.
std::uint8_t ApplyRop3(std::uint8_t rop, std::uint8_t p, std::uint8_t s, std::uint8_t d);
// Whether the result depends on the pattern at all.
bool RopUsesPattern(std::uint8_t rop);
bool RopUsesSource(std::uint8_t rop);

// The page the paints go to.
struct GrayPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> gray;
};

void Composite(GrayPage& page, const Mask& mask, const RowSource& source, const RowSource& pattern,
               const RasterOp& op);

}  // namespace k460::pclxl_render
