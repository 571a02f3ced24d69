// Reading 8-bit gray PNG files (ghostscript's reference pages, the pages of
// k460 render) with libpng, for the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace k460::testing {

struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> gray;
  std::string error;  // empty when the file was read

  std::uint8_t At(int x, int y) const { return gray[static_cast<std::size_t>(y) * width + x]; }
};

GrayImage ReadGrayPng(const std::filesystem::path& file);

}  // namespace k460::testing
