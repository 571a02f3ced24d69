// Reading the big-endian numbers of font headers, character data and
// TrueType tables.
#pragma once

#include <cstdint>
#include <string_view>

namespace k460::pclxl_render {

inline unsigned ReadU16(std::string_view b, std::size_t at) {
  return static_cast<unsigned>(static_cast<std::uint8_t>(b[at]) << 8 | static_cast<std::uint8_t>(b[at + 1]));
}
inline int ReadS16(std::string_view b, std::size_t at) { return static_cast<std::int16_t>(ReadU16(b, at)); }
inline std::uint32_t ReadU32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(ReadU16(b, at)) << 16 | ReadU16(b, at + 2);
}

}  // namespace k460::pclxl_render
