// libpng's simplified reading API, asking for 8-bit gray whatever the file holds.
#include "tests/tools/pclxl_render/gray_png.h"

#include <png.h>

#include <cstring>

namespace k460::testing {

GrayImage ReadGrayPng(const std::filesystem::path& file) {
  GrayImage image;
  png_image png;
  // The simplified API needs the struct zeroed and its version set before begin_read fills in
  // width, height and the file's own format.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) {
    image.error = file.string() + ": " + png.message;
    return image;
  }
  // Set after begin_read so finish_read converts to 8-bit gray, which PNG_IMAGE_SIZE then
  // measures; row stride 0 packs rows at width bytes, as At expects.
  png.format = PNG_FORMAT_GRAY;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.gray.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.gray.data(), 0, nullptr)) {
    image.error = file.string() + ": " + png.message;
  }
  png_image_free(&png);
  return image;
}

}  // namespace k460::testing
