// Feeds arbitrary bytes to the PDF reader as `k460 print` reads a PDF
// document: every input must give pages of well-formed operations or a
// DocumentError, never a crash, a hang or an unbounded allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

#include "tools/print/pdf_reader.h"
#include "tools/print/print_error.h"

namespace {

using namespace k460::print;

void CheckRaster(const std::shared_ptr<const Raster>& raster) {
  if (!raster) return;
  if (raster->pixels.size() != raster->stride * static_cast<std::size_t>(raster->height)) __builtin_trap();
}

void CheckPage(const Page& page) {
  int clips = 0;
  for (const Operation& op : page.operations) {
    std::visit(
        [&](const auto& o) {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, ImageOp>) CheckRaster(o.raster);
          if constexpr (std::is_same_v<T, ImageMaskOp>) CheckRaster(o.mask);
          if constexpr (std::is_same_v<T, PushClipOp>) ++clips;
          if constexpr (std::is_same_v<T, PopClipOp>) {
            if (--clips < 0) __builtin_trap();  // a pop without its push
          }
          if constexpr (std::is_same_v<T, GlyphRunOp>) {
            if (!o.font) __builtin_trap();
          }
        },
        op);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader opens files by name, as the print host gives them.
  // The file goes when the fuzzer exits, so that runs leave nothing behind.
  struct ScratchFile {
    std::string path = "/tmp/k460-pdf-fuzz-" + std::to_string(getpid()) + ".pdf";
    ~ScratchFile() { std::remove(path.c_str()); }
  };
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  ReadOptions options;
  options.rasterDpi = 30;  // regions rasterised small: the fuzzer looks for faults, not pictures
  try {
    auto source = OpenPdfDocument(path, options);
    for (int i = 0; i < source->PageCount() && i < 3; ++i) {
      try {
        CheckPage(source->LoadPage(i));
      } catch (const DocumentError&) {
      }
    }
  } catch (const DocumentError&) {
  }
  return 0;
}
