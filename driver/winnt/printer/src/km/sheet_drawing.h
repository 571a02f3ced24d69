// The driver's own bit-block transfers onto the sheet of a device: a
// raster operation of a brush and a source (one-bit, or colour dithered),
// at its size or scaled, through the call's clip, on the current logical page.
#pragma once

#include <cstdint>

#include "driver/winnt/printer/src/km/device_instance.h"
#include "driver/winnt/printer/src/km/sheet_transfer.h"

namespace k460::hbgraph {

// What became of a transfer: done, failed (the last error says why), or
// one the driver leaves to the engine.
enum class Transfer { kDone, kFailed, kEngine };

struct BlitCall {
  SURFOBJ* target = nullptr;     // the device's surface
  SURFOBJ* source = nullptr;
  CLIPOBJ* clip = nullptr;
  XLATEOBJ* xlate = nullptr;
  BRUSHOBJ* brush = nullptr;
  RECTL destination{};           // page pixels; a stretch may give it mirrored
  RECTL sourceRect{};            // source pixels; a plain transfer gives only its corner
  std::uint8_t rop3 = 0xCC;
  std::int32_t clipScale = 1000;
  // Instead of the brush, a one-bit bitmap of the source's size read as the
  // pattern, pixel for pixel with the source (unscaled transfers only).
  const SURFOBJ* shape = nullptr;
};

PageOnSheet PageOf(const HbDevice& device);

// A transfer at the destination's size from the source's corner.
Transfer BlitToSheet(HbDevice& device, const BlitCall& call);
// The source rectangle scaled onto the destination (colour path for every source).
Transfer StretchToSheet(HbDevice& device, const BlitCall& call);

}  // namespace k460::hbgraph
