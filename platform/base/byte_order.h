// Little-endian loads and stores of numbers in byte buffers, independent of
// the host's byte order and of the buffer's alignment: how every stored or
// sent record of the suite is read and written.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace k460 {

// Integers of any width, and floating-point numbers stored as their bits.
template <class T>
concept StoredNumber = std::integral<T> || (std::floating_point<T> && (sizeof(T) == 4 || sizeof(T) == 8));

namespace byte_order_detail {
template <std::size_t N>
struct BitsOfSize;
template <>
struct BitsOfSize<4> {
  using type = std::uint32_t;
};
template <>
struct BitsOfSize<8> {
  using type = std::uint64_t;
};
}  // namespace byte_order_detail

template <StoredNumber T>
constexpr T LoadLe(const std::uint8_t* p) {
  if constexpr (std::floating_point<T>) {
    return std::bit_cast<T>(LoadLe<typename byte_order_detail::BitsOfSize<sizeof(T)>::type>(p));
  } else {
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<U>(value | (U(p[i]) << (8 * i)));
    return static_cast<T>(value);
  }
}

template <StoredNumber T>
constexpr void StoreLe(std::uint8_t* p, T value) {
  if constexpr (std::floating_point<T>) {
    StoreLe(p, std::bit_cast<typename byte_order_detail::BitsOfSize<sizeof(T)>::type>(value));
  } else {
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

// The same at any other address, such as a field of a record kept in its
// stored byte order.
template <StoredNumber T>
T LoadLe(const void* p) {
  return LoadLe<T>(static_cast<const std::uint8_t*>(p));
}

template <StoredNumber T>
void StoreLe(void* p, T value) {
  StoreLe<T>(static_cast<std::uint8_t*>(p), value);
}

}  // namespace k460
