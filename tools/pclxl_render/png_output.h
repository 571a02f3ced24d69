// Writing a rendered page as an 8-bit gray PNG file.
#pragma once

#include <filesystem>
#include <string>

#include "tools/pclxl_render/pclxl_render.h"

namespace k460::pclxl_render {

// Empty on success, otherwise why the file could not be written.
std::string WritePng(const Page& page, const std::filesystem::path& file);

}  // namespace k460::pclxl_render
