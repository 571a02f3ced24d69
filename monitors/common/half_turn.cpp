/*
 * Turns a one-bit image by 180 degrees on disk: the input is read backwards from its end in
 * buffer-sized chunks, and each chunk is written forwards with its bytes in reverse order and each
 * byte's bits reversed through a table built once at static initialisation. A second, in-memory
 * pass shifts the row padding, which the turn moved to the front of each row, back to the row's
 * end.
 */
#include "monitors/common/half_turn.h"

#include <algorithm>

#include "platform/files/files.h"

namespace k460::monitor {
namespace {

constexpr std::array<std::uint8_t, 256> MakeReversedBits() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned reversed = 0;
    for (unsigned bit = 0; bit < 8; ++bit)
      if (i & (1u << bit)) reversed |= 0x80u >> bit;
    table[i] = static_cast<std::uint8_t>(reversed);
  }
  return table;
}

bool ReadAt(HANDLE file, DWORD offset, std::uint8_t* bytes, DWORD count) {
  if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  DWORD read = 0;
  if (!ReadFile(file, bytes, count, &read, nullptr)) return false;
  // A short read fails with ERROR_HANDLE_EOF, so no byte that was not read is ever reversed and
  // written.
  if (read != count) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  return true;
}

}  // namespace

const std::array<std::uint8_t, 256> kReversedBits = MakeReversedBits();

bool Rotate180(HANDLE inFile, HANDLE outFile, std::uint8_t* bufDest, std::uint8_t* bufSrc, DWORD bufSize) {
  const DWORD size = GetFileSize(inFile, nullptr);
  if (size == INVALID_FILE_SIZE || bufSize == 0) {
    if (bufSize == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (SetFilePointer(outFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  // Output byte k is the reversal of input byte size - 1 - k.
  for (DWORD end = size; end > 0;) {
    // For a 10-byte file and a 4-byte buffer the chunks are bytes 6–9, then 2–5, then 0–1 with a
    // count of 2; an empty file writes nothing and succeeds.
    const DWORD count = std::min(bufSize, end);
    end -= count;
    if (!ReadAt(inFile, end, bufSrc, count)) return false;
    for (DWORD k = 0; k < count; ++k) bufDest[k] = kReversedBits[bufSrc[count - 1 - k]];
    DWORD written = 0;
    if (!WriteFile(outFile, bufDest, count, &written, nullptr)) return false;
    if (written != count) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
  }
  return true;
}

void AlignHalfTurnedRows(std::uint8_t* rows, std::uint32_t count, std::uint32_t rowBytes, std::uint32_t width) {
  // Width must not exceed rowBytes * 8. Example: rowBytes 3, width 20 gives pad 4, skip 0, shift
  // 4, so each byte takes its own low four bits up and the next byte's high four bits below them.
  const std::uint32_t pad = rowBytes * 8 - width;
  if (pad == 0) return;
  const std::uint32_t skip = pad / 8, shift = pad % 8;
  for (std::uint32_t r = 0; r < count; ++r) {
    std::uint8_t* row = rows + std::size_t{r} * rowBytes;
    // Working in place is possible because `from` is never below `i`, so every byte read has not
    // yet been overwritten in this row.
    for (std::uint32_t i = 0; i < rowBytes; ++i) {
      const std::uint32_t from = i + skip;
      // Bytes past the row's end read as 0xFF, so the bits shifted into the row's tail are all
      // ones.
      const unsigned high = from < rowBytes ? row[from] : 0xFF;
      const unsigned low = from + 1 < rowBytes ? row[from + 1] : 0xFF;
      row[i] = static_cast<std::uint8_t>(shift ? (high << shift) | (low >> (8 - shift)) : high);
    }
  }
}

}  // namespace k460::monitor
