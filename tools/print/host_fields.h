// The field table of the host-based driver's job settings record,
// HostDevMode: every DEVMODEW field (dm...), the private words (dp...) and
// every field of the settings blocks by its own name (hsDuplex,
// hsStaplePosition, hsFaxPassword, ...), reserved bytes included.
#pragma once

#include <span>

#include "tools/print/record_fields.h"

namespace k460::print {

std::span<const FieldInfo> HostDevModeFields();

}  // namespace k460::print
