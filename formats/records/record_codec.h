// Fixed-layout records as little-endian bytes, field by field. Each record
// type has a field visitor, ForEachField(record, f), that calls f(byte
// offset, field) for every field in stored order; it is declared beside the
// record, where argument-dependent lookup finds it. Going through the
// visitor keeps a record's bytes independent of the host's byte order and
// alignment, and FieldsCoverRecord checks at compile time that the visited
// fields cover a record without gap or overlap.
//
// Used by the page stream records and by the host-based drivers' settings
// records alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/base/byte_order.h"

namespace k460::records {

// One field, an integer or an array of integers, at `out`.
template <class Field>
constexpr void StoreField(std::uint8_t* out, const Field& field) {
  if constexpr (std::is_array_v<Field>) {
    using Element = std::remove_extent_t<Field>;
    for (std::size_t i = 0; i < std::extent_v<Field>; ++i) StoreLe<Element>(out + i * sizeof(Element), field[i]);
  } else {
    StoreLe<Field>(out, field);
  }
}

template <class Field>
constexpr void LoadField(const std::uint8_t* in, Field& field) {
  if constexpr (std::is_array_v<Field>) {
    using Element = std::remove_extent_t<Field>;
    for (std::size_t i = 0; i < std::extent_v<Field>; ++i) field[i] = LoadLe<Element>(in + i * sizeof(Element));
  } else {
    field = LoadLe<Field>(in);
  }
}

// Stores every field of `record` that lies inside `out`: a buffer shorter
// than the record takes the fields in front of its end (the short form of a
// record), the rest of the buffer is left as it is.
template <class Rec>
void StoreFields(const Rec& record, std::span<std::uint8_t> out) {
  ForEachField(record, [&](std::size_t offset, const auto& field) {
    if (offset + sizeof(field) <= out.size()) StoreField(out.data() + offset, field);
  });
}

// Loads a record from `in`; fields that lie beyond its end load as zero.
template <class Rec>
Rec LoadFields(std::span<const std::uint8_t> in) {
  Rec record{};
  ForEachField(record, [&](std::size_t offset, auto& field) {
    if (offset + sizeof(field) <= in.size()) LoadField(in.data() + offset, field);
  });
  return record;
}

// True when the visited fields follow one another without gap or overlap
// and end exactly at `size`.
template <class Rec>
constexpr bool FieldsCoverRecord(std::size_t size) {
  Rec record{};
  std::size_t next = 0;
  bool contiguous = true;
  ForEachField(record, [&](std::size_t offset, const auto& field) {
    contiguous = contiguous && offset == next;
    next = offset + sizeof(field);
  });
  return contiguous && next == size;
}

}  // namespace k460::records
