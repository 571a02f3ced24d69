// What crosses from SendMessageW to the window's program (internal to the
// ui facility): one packet of a header and the copied data, answered by one
// packet holding the result.
#pragma once

#include <cstdint>

namespace k460::ui {

struct MessagePacketHeader {
  std::uint32_t message;
  std::uint32_t dataBytes;
  std::uint64_t wParam;
  std::int64_t lParam;
  std::uint64_t dataKind;
};
static_assert(sizeof(MessagePacketHeader) == 32);

// Larger blocks are refused: a packet must fit the socket's buffer.
inline constexpr std::uint32_t kMaxCopyDataBytes = 64 * 1024;

}  // namespace k460::ui
