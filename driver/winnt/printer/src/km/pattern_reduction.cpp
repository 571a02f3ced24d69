// Colour pattern brushes reduced to one bit a pixel when they are realised:
// by the bit density of the pixel's colour bytes, by error diffusion of its
// luminance, or by a luminance threshold.
#include <bit>
#include <cstdlib>

#include "driver/winnt/printer/src/km/halftone.h"

namespace k460::hbgraph {

namespace {

enum Reduction { kBitDensity = 1, kErrorDiffusion = 2, kLuminance = 3 };

// A pattern of blue, green, red pixels, top row first.
struct ColourPattern {
  int width;
  int height;
  const std::uint8_t* bits;
  std::ptrdiff_t stride;

  const std::uint8_t* Pixel(int x, int y) const { return bits + y * stride + x * 3; }
};

// The one-bit result: rows of whole bytes, 1 white, all black to begin with.
class MonoPattern {
 public:
  MonoPattern(int width, int height)
      : rowBytes_((static_cast<std::size_t>(width) + 7) / 8), bits_(rowBytes_ * static_cast<std::size_t>(height)) {}
  void SetWhite(int x, int y) {
    bits_[static_cast<std::size_t>(y) * rowBytes_ + static_cast<std::size_t>(x) / 8] |=
        static_cast<std::uint8_t>(0x80u >> (x % 8));
  }
  std::vector<std::uint8_t> Take() { return std::move(bits_); }

 private:
  std::size_t rowBytes_;
  std::vector<std::uint8_t> bits_;
};

int LuminanceOf(const std::uint8_t* bgr) { return (77 * bgr[2] + 151 * bgr[1] + 28 * bgr[0] + 128) / 256; }

std::vector<std::uint8_t> ByBitDensity(const ColourPattern& p, int thresholdPercent) {
  // Whether a pixel with n of its 24 colour bits set is white, for every n.
  bool white[25];
  for (int n = 0; n <= 24; ++n) white[n] = (n * 100 + 12) / 24 >= thresholdPercent;
  MonoPattern out(p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* bgr = p.Pixel(x, y);
      if (white[std::popcount(bgr[0]) + std::popcount(bgr[1]) + std::popcount(bgr[2])]) out.SetWhite(x, y);
    }
  return out.Take();
}

std::vector<std::uint8_t> ByLuminance(const ColourPattern& p, int thresholdPercent) {
  const int limit = thresholdPercent * 256 / 100;
  MonoPattern out(p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (LuminanceOf(p.Pixel(x, y)) >= limit) out.SetWhite(x, y);
  return out.Take();
}

// Values are kept as plain ints while the errors of their neighbours are
// added: they may leave 0..255 before they are decided. Each share is cut
// toward zero, and shares beyond the pattern's edges are dropped.
std::vector<std::uint8_t> ByErrorDiffusion(const ColourPattern& p) {
  std::vector<int> current(static_cast<std::size_t>(p.width) + 2), next(current.size());
  // Column x lives at index x + 1, so the shares that would fall beyond the
  // left or right edge land in padding that is never read.
  for (int x = 0; x < p.width; ++x) next[x + 1] = LuminanceOf(p.Pixel(x, 0));
  MonoPattern out(p.width, p.height);
  for (int y = 0; y < p.height; ++y) {
    current.swap(next);
    const bool lastRow = y + 1 == p.height;
    for (int x = 0; x < p.width; ++x) next[x + 1] = lastRow ? 0 : LuminanceOf(p.Pixel(x, y + 1));
    next[0] = next[p.width + 1] = 0;
    for (int x = 0; x < p.width; ++x) {
      const int v = current[x + 1];
      int error = v;
      if (v >= 128) {
        out.SetWhite(x, y);
        error = v - 255;
      }
      current[x + 2] += error * 5 / 16;
      next[x] += error * 3 / 16;
      next[x + 1] += error * 5 / 16;
      next[x + 2] += error * 3 / 16;
    }
  }
  return out.Take();
}

}  // namespace

std::vector<std::uint8_t> ReduceColourPattern(int method, int thresholdPercent, int width, int height,
                                              const std::uint8_t* bits, std::ptrdiff_t stride) {
  if (width <= 0 || height <= 0 || !bits) return {};
  const ColourPattern pattern{width, height, bits, stride};
  switch (method) {
    case kBitDensity: return ByBitDensity(pattern, thresholdPercent);
    case kErrorDiffusion: return ByErrorDiffusion(pattern);
    case kLuminance: return ByLuminance(pattern, thresholdPercent);
    default: return {};
  }
}

}  // namespace k460::hbgraph
