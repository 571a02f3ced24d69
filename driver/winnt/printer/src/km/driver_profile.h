// What tells the host-based graphics library from the fax graphics library
// built from the same sources: the page kind and driver name written into
// every page record, the copy limit of SETCOPYCOUNT, whether the finishing
// settings take part, how the sheet's pixel sizes and the raster's place on
// it are found, and which threshold set the halftoning uses. The entry file
// of each library picks its profile when the driver is enabled.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/winnt/printer/src/common/host_variant.h"

namespace k460::hbgraph {

// How the sheet's pixels follow from the paper table.
enum class SheetSizing {
  // Paper and surface from the paper's size in tenths of a millimetre (the
  // surface rounded up to 32 pixels); the raster placed by the margin.
  kMetric,
  // Paper from its size in hundredths of an inch, the surface from the
  // side's raster size (fax line widths), the raster placed by the side's
  // own offsets.
  kRasterTable,
};

// Which threshold set the ordered dither starts from, and what may move it.
enum class ThresholdChoice {
  // The printer data's set and contrast, else the built-in set shifted by
  // the job's density.
  kAdjustable,
  // The fax set as built in: no printer data, no density shift.
  kFixedFax,
};

struct DriverProfile {
  hostsettings::HostVariant variant;
  std::int32_t devId;               // `DevId` of every page record
  std::u16string_view driverName;   // `DriverName` of every page record
  std::uint32_t copyLimit;          // SETCOPYCOUNT's highest count
  bool finishing;                   // staple, punch and their shifts (block E)
  SheetSizing sizing;
  ThresholdChoice thresholds;
};

const DriverProfile& ProfileOf(hostsettings::HostVariant variant);

}  // namespace k460::hbgraph
