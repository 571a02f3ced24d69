// What the tests of the whole road share: the k460 program run on the
// test's machine root, the emulated device run in the test's process, and
// the device's page images read back as one-bit images.
#pragma once

#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/tools/k460/emulated_device_test.h"

namespace k460::testing {

// A one-bit image: a black flag per pixel, row by row.
struct Bits {
  int width = 0, height = 0;
  std::vector<bool> black;
  bool operator==(const Bits&) const = default;
};

// A page image the device wrote, black where darker than mid-grey; empty
// when it cannot be read.
inline Bits DevicePage(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) return {};
  Bits bits{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  bits.black.reserve(gray.size());
  for (png_byte value : gray) bits.black.push_back(value < 128);
  return bits;
}

class RoadTest : public DeviceOnDemandTest {
 protected:
  ProgramRun K460(const std::string& arguments) {
    return RunProgram(std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() + "' " + arguments);
  }
};

}  // namespace k460::testing
