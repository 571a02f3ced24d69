#include "driver/winnt/printer/src/km/rop_table.h"

#include <array>
#include <cstring>
#include <utility>

namespace k460::hbgraph {

namespace {

// The operation is split by its inputs (Shannon expansion): pattern, then
// source, then destination, so that each code compiles to the few word
// operations it needs and reads only the inputs it depends on.
template <unsigned kCode>  // bit 0: result for D = 0, bit 1: for D = 1
constexpr std::uint64_t OfD(std::uint64_t d) {
  if constexpr (kCode == 0) return 0;
  else if constexpr (kCode == 1) return ~d;
  else if constexpr (kCode == 2) return d;
  else return ~std::uint64_t{0};
}

template <unsigned kCode>  // 4 bits, index 2S + D
constexpr std::uint64_t OfSD(std::uint64_t s, std::uint64_t d) {
  constexpr unsigned lo = kCode & 3, hi = kCode >> 2;
  if constexpr (lo == hi) return OfD<lo>(d);
  else return OfD<lo>(d) ^ (s & (OfD<lo>(d) ^ OfD<hi>(d)));
}

template <unsigned kCode>  // 8 bits, index 4P + 2S + D
constexpr std::uint64_t OfPSD(std::uint64_t p, std::uint64_t s, std::uint64_t d) {
  constexpr unsigned lo = kCode & 15, hi = kCode >> 4;
  if constexpr (lo == hi) return OfSD<lo>(s, d);
  else return OfSD<lo>(s, d) ^ (p & (OfSD<lo>(s, d) ^ OfSD<hi>(s, d)));
}

template <typename Word>
Word Load(const std::uint8_t* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

template <unsigned kCode, typename Word>
void Step(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p) {
  constexpr auto code = static_cast<std::uint8_t>(kCode);
  const Word dv = RopReadsDestination(code) ? Load<Word>(d) : Word{0};
  const Word sv = RopReadsSource(code) ? Load<Word>(s) : Word{0};
  const Word pv = RopReadsPattern(code) ? Load<Word>(p) : Word{0};
  const Word r = static_cast<Word>(OfPSD<kCode>(pv, sv, dv));
  std::memcpy(d, &r, sizeof r);
}

template <unsigned kCode>
void Row(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p, std::size_t n) {
  constexpr auto code = static_cast<std::uint8_t>(kCode);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    Step<kCode, std::uint64_t>(d + i, RopReadsSource(code) ? s + i : s, RopReadsPattern(code) ? p + i : p);
  }
  for (; i < n; ++i) {
    Step<kCode, std::uint8_t>(d + i, RopReadsSource(code) ? s + i : s, RopReadsPattern(code) ? p + i : p);
  }
}

template <std::size_t... kCodes>
constexpr std::array<RopRow, 256> MakeTable(std::index_sequence<kCodes...>) {
  return {&Row<kCodes>...};
}

constexpr std::array<RopRow, 256> kTable = MakeTable(std::make_index_sequence<256>{});

}  // namespace

RopRow RopFunction(std::uint8_t rop3) { return kTable[rop3]; }

}  // namespace k460::hbgraph
