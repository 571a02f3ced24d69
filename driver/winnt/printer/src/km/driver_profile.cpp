/*
 * Holds the two fixed profiles, host-based and fax, and picks one by variant.
 */
#include "driver/winnt/printer/src/km/driver_profile.h"

namespace k460::hbgraph {

// Any variant other than kFax gets the host-based profile. Each profile is a function-local
// constant, so the returned reference stays valid.
const DriverProfile& ProfileOf(hostsettings::HostVariant variant) {
  static constexpr DriverProfile kHostBased{hostsettings::HostVariant::kHostBased,
                                            205,
                                            u"Velkaro Ar+Vento2 K-410/460",
                                            999,
                                            true,
                                            SheetSizing::kMetric,
                                            ThresholdChoice::kAdjustable};
  // The fax profile has finishing off, sizes its sheets from the raster table and uses the fixed
  // fax thresholds.
  static constexpr DriverProfile kFax{hostsettings::HostVariant::kFax,
                                      4,
                                      u"Velkaro Ar+Vento2 K-410/460Fax",
                                      99,
                                      false,
                                      SheetSizing::kRasterTable,
                                      ThresholdChoice::kFixedFax};
  return variant == hostsettings::HostVariant::kFax ? kFax : kHostBased;
}

}  // namespace k460::hbgraph
