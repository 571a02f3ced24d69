// PNG files with libpng.
#include "tools/pclxl_render/png_output.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace k460::pclxl_render {

std::string WritePng(const Page& page, const std::filesystem::path& file) {
  // The file is closed by the unique_ptr on every return, after the libpng structures have been
  // destroyed.
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) return "cannot create " + file.string() + ": " + std::strerror(errno);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // A failure to create either structure leads into the branch below.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "cannot set up libpng for " + file.string();
  }
  // libpng reports write errors by jumping back here, where setjmp then returns nonzero.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write " + file.string();
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width), static_cast<png_uint_32>(page.height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < page.height; ++y) {
    // One row of `width` bytes is written per call, top to bottom. The const_cast only fits
    // libpng's non-const parameter.
    png_write_row(png, const_cast<png_bytep>(page.gray.data() + static_cast<std::size_t>(y) * page.width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes are flushed before the check, so a failure to write them shows up here.
  if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
    return "cannot write " + file.string() + ": " + std::strerror(errno);
  return {};
}

}  // namespace k460::pclxl_render
