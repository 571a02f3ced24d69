// Little-endian access to stored records. Job settings and printer data are
// little-endian byte for byte on every host; the platform's LoadLe/StoreLe
// and the field wrappers below are the only way the settings code reads or
// writes their fields, so that a big-endian host sees the same values. On a
// little-endian host they compile to plain loads and stores.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/base/byte_order.h"
#include "platform/base/types.h"

// The settings code and its users live in the global namespace.
using k460::LoadLe;
using k460::StoreLe;

// Fields declared with native types in a stored record (the system's
// DEVMODEW): LeGet(dm.dmSize), LeSet(dm.dmCopies, 1).
template <typename T>
inline T LeGet(const T& storedField) {
  return LoadLe<T>(&storedField);
}
template <typename T>
inline void LeSet(T& storedField, std::type_identity_t<T> value) {
  StoreLe<T>(&storedField, value);
}

// A field of the driver's own records, kept as little-endian bytes: reads
// and assignments convert, so `int i = pv.pvPaperIndex; pv.pvZoom = 100;`
// are correct on any host. Alignment 1, so a record's layout is exactly the
// order and size of its fields.
template <typename T>
class LeValue {
 public:
  operator T() const { return LoadLe<T>(bytes_); }
  T value() const { return LoadLe<T>(bytes_); }
  LeValue& operator=(T v) {
    StoreLe<T>(bytes_, v);
    return *this;
  }

 private:
  BYTE bytes_[sizeof(T)];
};

using LeInt16 = LeValue<std::int16_t>;
using LeUInt16 = LeValue<std::uint16_t>;
using LeInt32 = LeValue<std::int32_t>;
using LeUInt32 = LeValue<std::uint32_t>;
using LeFloat = LeValue<float>;

static_assert(sizeof(LeInt32) == 4 && alignof(LeInt32) == 1 && sizeof(LeUInt16) == 2);
static_assert(std::is_trivially_copyable_v<LeInt32> && std::is_standard_layout_v<LeInt32>);
