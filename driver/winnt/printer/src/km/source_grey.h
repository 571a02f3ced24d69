// The grey values of a colour source's rows: palette formats (1, 4 and 8
// bits, and 4- and 8-bit run-length compressed) through a copy of the call's
// colour translation; 16-bit pixels as 5-5-5 whatever their bit fields;
// 24- and 32-bit pixels as blue, green, red (and an unused byte), without
// translation. grey = (3R + 6G + B) / 10.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/engine.h"

namespace k460::hbgraph {

class SourceGrey {
 public:
  // Null for a source the driver cannot read (no bits, an unknown format,
  // compressed data that does not decode).
  static std::optional<SourceGrey> Open(const SURFOBJ& source, XLATEOBJ* xlate);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // The grey of every pixel of row `sy` (0 = top), valid until the next call.
  const std::uint8_t* Row(std::int32_t sy);

 private:
  SourceGrey() = default;
  void ReadRow(const std::uint8_t* row, std::uint8_t* grey) const;

  ULONG format_ = 0;
  std::int32_t width_ = 0, height_ = 0;
  const std::uint8_t* scan0_ = nullptr;
  std::intptr_t delta_ = 0;
  std::array<std::uint8_t, 256> paletteGrey_{};
  std::vector<std::uint8_t> decoded_;  // run-length sources: one index a pixel, top row first
  std::vector<std::uint8_t> grey_;
  std::int32_t cachedRow_ = -1;
  bool greyIndexes_ = false;  // 8 bits a pixel whose index is its grey: read as they are
};

// The device colour (0x00BBGGRR) of palette index `index` of a call's
// colour translation: its vector when it has one, else the engine's answer;
// `fallback` without a translation.
ULONG ColourOfIndex(XLATEOBJ* xlate, ULONG index, ULONG fallback);

// Run-length compressed rows (8 or 4 bits a pixel, bottom row first unless
// `topDown`) expanded to one index a pixel, top row first; null when the data
// is cut short.
std::optional<std::vector<std::uint8_t>> DecodeRle(const std::uint8_t* data, std::size_t size, bool fourBit,
                                                   std::int32_t width, std::int32_t height, bool topDown);

}  // namespace k460::hbgraph
