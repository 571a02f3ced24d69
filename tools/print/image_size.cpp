/*
 * Refuses an image by the bytes its pixels would take in the format it will be kept in, before any
 * are stored, and gives the sizes in whole mebibytes with the format's name.
 */
#include <string>

#include "tools/print/image_reader.h"
#include "tools/print/print_error.h"
#include "tools/print/read_options.h"

namespace k460::print {
namespace {

const char* FormatName(PixelFormat format) {
  switch (format) {
    case PixelFormat::Gray1: return "one-bit gray";
    case PixelFormat::Gray8: return "8-bit gray";
    case PixelFormat::Rgb24: return "RGB";
  }
  return "pixels";
}

// Rounds up to whole mebibytes: 1 byte gives 1 MiB, and 1048577 bytes gives 2 MiB.
std::string Mebibytes(std::size_t bytes) { return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MiB"; }

}  // namespace

void CheckImageSize(const std::string& name, const std::string& kind, unsigned width, unsigned height,
                    PixelFormat format) {
  // Counts whole rows as Raster lays them out, stride times height.
  const std::size_t bytes = Raster::StrideFor(format, static_cast<int>(width)) * height;
  if (bytes <= kMaxImageBytes) return;
  throw DocumentError(name + ": " + kind + " of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels is too large to print: it takes " + Mebibytes(bytes) + " as " + FormatName(format) +
                      ", at most " + Mebibytes(kMaxImageBytes));
}

}  // namespace k460::print
