// The record codec on a small record of its own, whose fields sit at odd
// offsets: every field at its offset and little-endian, arrays element by
// element, buffers shorter than the record, and visitors that leave a gap or
// overlap.
#include "formats/records/record_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <span>
#include <type_traits>

namespace k460::records {
namespace {

struct Sample {
  std::uint8_t tag;
  std::int16_t pair[2];  // at 1
  std::int32_t value;    // at 5
  std::uint8_t tail;     // at 9
};
inline constexpr std::size_t kSampleSize = 10;

template <class Rec, class F>
  requires std::is_same_v<std::remove_const_t<Rec>, Sample>
constexpr void ForEachField(Rec& r, F&& f) {
  f(0, r.tag);
  f(1, r.pair);
  f(5, r.value);
  f(9, r.tail);
}

struct TwoBytes {
  std::uint8_t first;
  std::uint16_t second;
};

// Visits `second` one byte too far: a gap.
struct Gapped : TwoBytes {};
template <class Rec, class F>
  requires std::is_same_v<std::remove_const_t<Rec>, Gapped>
constexpr void ForEachField(Rec& r, F&& f) {
  f(0, r.first);
  f(2, r.second);
}

// Visits `second` at the offset of `first`: an overlap.
struct Overlapping : TwoBytes {};
template <class Rec, class F>
  requires std::is_same_v<std::remove_const_t<Rec>, Overlapping>
constexpr void ForEachField(Rec& r, F&& f) {
  f(0, r.first);
  f(0, r.second);
}

static_assert(FieldsCoverRecord<Sample>(kSampleSize));
static_assert(!FieldsCoverRecord<Sample>(kSampleSize + 1));
static_assert(!FieldsCoverRecord<Gapped>(4));
static_assert(!FieldsCoverRecord<Overlapping>(2));

// Byte i holds i: a loaded field shows at once whether its offset, width
// and byte order are right.
std::array<std::uint8_t, kSampleSize> Ramp() {
  std::array<std::uint8_t, kSampleSize> bytes{};
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(RecordCodecTest, FieldsSitAtTheirOffsetsLittleEndian) {
  const auto bytes = Ramp();
  const Sample sample = LoadFields<Sample>(bytes);
  EXPECT_EQ(sample.tag, 0x00);
  EXPECT_EQ(sample.pair[0], 0x0201);
  EXPECT_EQ(sample.pair[1], 0x0403);
  EXPECT_EQ(sample.value, 0x08070605);
  EXPECT_EQ(sample.tail, 0x09);

  std::array<std::uint8_t, kSampleSize> stored{};
  StoreFields(sample, stored);
  EXPECT_EQ(stored, bytes);

  StoreFields(Sample{0, {0, -2}, -1, 0}, stored);
  EXPECT_EQ(stored, (std::array<std::uint8_t, kSampleSize>{0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
}

TEST(RecordCodecTest, AShortBufferHoldsOnlyTheFieldsInFrontOfItsEnd) {
  const auto bytes = Ramp();
  const Sample loaded = LoadFields<Sample>(std::span(bytes).first(7));
  EXPECT_EQ(loaded.pair[1], 0x0403);
  EXPECT_EQ(loaded.value, 0) << "a field cut by the end of the buffer loads as zero";
  EXPECT_EQ(loaded.tail, 0);

  std::array<std::uint8_t, 7> stored;
  stored.fill(0xEE);
  StoreFields(LoadFields<Sample>(bytes), std::span(stored));
  EXPECT_EQ(stored, (std::array<std::uint8_t, 7>{0, 1, 2, 3, 4, 0xEE, 0xEE}));
}

}  // namespace
}  // namespace k460::records
