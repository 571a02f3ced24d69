// What the print host gives each graphics driver of the suite: the job
// settings record it takes and the option table that record is set by.
// A new driver is a new row.
#pragma once

#include <string_view>
#include <variant>

#include "driver/pcl/printer_common/settings/job_settings.h"
#include "driver/winnt/printer/src/common/host_devmode.h"
#include "driver/winnt/printer/src/common/host_variant.h"
#include "platform/base/text.h"
#include "tools/print/host_options.h"
#include "tools/print/option_table.h"
#include "tools/print/pcl_options.h"

namespace k460::tool {

template <typename Record>
using OptionTableOf = const print::OptionTable<Record>& (*)();

// The device mode a driver takes from the host, given by the option table
// that sets it: none (the driver prints with its own defaults and takes no
// options), the PCL drivers' JobSettings or the host-based and fax
// drivers' HostDevMode.
using DriverSettings =
    std::variant<std::monostate, OptionTableOf<JobSettings>, OptionTableOf<hostsettings::HostDevMode>>;

struct PrintDriverNeeds {
  std::u16string_view library;  // the driver file its printers name
  DriverSettings settings;
  // Which of the two drivers built from the host-based sources takes the
  // HostDevMode: their papers, resolutions and finishing differ.
  hostsettings::HostVariant hostVariant = hostsettings::HostVariant::kHostBased;
};

// The needs of the driver `library` (without regard to case); a driver
// not listed takes neither settings nor options.
inline const PrintDriverNeeds& NeedsOfDriver(std::u16string_view library) {
  static const PrintDriverNeeds kDrivers[] = {
      {u"xlgraph.dll", &print::PclOptionTable},
      {u"p5graph.dll", &print::PclOptionTable},
      {u"hbgraph.dll", &print::HostOptionTable},
      {u"faxgraph.dll", &print::HostOptionTable, hostsettings::HostVariant::kFax},
  };
  static const PrintDriverNeeds kUnknown{};
  for (const PrintDriverNeeds& driver : kDrivers) {
    if (EqualsNoCase(driver.library, library)) return driver;
  }
  return kUnknown;
}

}  // namespace k460::tool
