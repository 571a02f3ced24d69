// What the fax driver cannot print, found in a job's device mode after the
// options were applied: the host-based driver's option table sets fields
// the fax driver would quietly replace (a paper outside its sixteen, a
// resolution outside 200, 400 and 600 dpi, stapling, punching, a booklet).
#pragma once

#include <string>

#include "driver/winnt/printer/src/common/host_devmode.h"

namespace k460::tool {

// Throws print::OptionError naming the driver file and what it lacks.
void RefuseWhatTheFaxDriverLacks(const hostsettings::HostDevMode& devMode, const std::string& driver);

}  // namespace k460::tool
