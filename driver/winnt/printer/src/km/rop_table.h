// The 256 ternary raster operations on one-bit rows: one function per
// operation code, each combining destination, source and pattern bytes bit
// by bit, eight bytes at a time. Bit 4P + 2S + D of the code is the result
// for the inputs (P, S, D).
#pragma once

#include <cstddef>
#include <cstdint>

namespace k460::hbgraph {

// d[i] = op(p[i], s[i], d[i]) for i < n. `s` and `p` may be null when the
// operation does not read them.
using RopRow = void (*)(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p, std::size_t n);

RopRow RopFunction(std::uint8_t rop3);

constexpr bool RopReadsSource(std::uint8_t rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
constexpr bool RopReadsPattern(std::uint8_t rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }
constexpr bool RopReadsDestination(std::uint8_t rop3) { return ((rop3 >> 1) & 0x55) != (rop3 & 0x55); }

}  // namespace k460::hbgraph
