// A one-bit image turned by 180 degrees: its bytes in reverse order, each
// with its bits reversed. Rows must fill whole bytes for the result to be
// the image turned; with padding at the end of each row the padding comes
// first in the turned rows (AlignHalfTurnedRows moves it back).
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/base.h"

namespace k460::monitor {

// Entry i is the byte i with the order of its 8 bits reversed.
extern const std::array<std::uint8_t, 256> kReversedBits;

// Writes the half-turned image of `inFile` (all of it) into `outFile` from
// its start, `bufSize` bytes at a time, reading `inFile` from its end
// backwards. Both buffers hold `bufSize` bytes. False with the last error
// set.
bool Rotate180(HANDLE inFile, HANDLE outFile, std::uint8_t* bufDest, std::uint8_t* bufSrc, DWORD bufSize);

// Rows of `rowBytes` bytes of which only the first `width` pixels count,
// half-turned: the padding bits came first in each row. Moves every row's
// pixels back to its start, so the rows are the turned page's.
void AlignHalfTurnedRows(std::uint8_t* rows, std::uint32_t count, std::uint32_t rowBytes, std::uint32_t width);

}  // namespace k460::monitor
