// What the print host gives each graphics driver of the suite: the job
// settings record it takes and the option table that record is set by.
// A new driver is a new row.
#pragma once

#include <string_view>

#include "driver/pcl/printer_common/settings/settings.h"
#include "platform/base/text.h"
#include "tools/print/option_table.h"
#include "tools/print/pcl_options.h"

namespace k460::tool {

// The device mode a driver takes from the host.
enum class JobSettingsKind {
  None,  // the driver prints with its own defaults
  Pcl,   // the PCL drivers' job settings record
};

struct PrintDriverNeeds {
  std::u16string_view library;  // the driver file its printers name
  JobSettingsKind settings = JobSettingsKind::None;
  // The table -n, -o and --set are mapped by; none: the driver takes no options.
  const print::OptionTable<JobSettings>& (*options)() = nullptr;
};

// The needs of the driver `library` (without regard to case); a driver
// not listed takes neither settings nor options.
inline const PrintDriverNeeds& NeedsOfDriver(std::u16string_view library) {
  // The host-based drivers print with their own defaults until their
  // options have a table of their own.
  static constexpr PrintDriverNeeds kDrivers[] = {
      {u"xlgraph.dll", JobSettingsKind::Pcl, &print::PclOptionTable},
      {u"p5graph.dll", JobSettingsKind::Pcl, &print::PclOptionTable},
      {u"hbgraph.dll", JobSettingsKind::None, nullptr},
  };
  static constexpr PrintDriverNeeds kUnknown{};
  for (const PrintDriverNeeds& driver : kDrivers) {
    if (EqualsNoCase(driver.library, library)) return driver;
  }
  return kUnknown;
}

}  // namespace k460::tool
