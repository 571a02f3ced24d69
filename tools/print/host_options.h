// The lp-style options of the host-based driver, mapped onto its job
// settings record (HostDevMode): the public fields the driver reads
// (paper, source, orientation, copies, resolution), the private words and
// the settings blocks (duplex, layout, finishing, quality). The edited
// values of block A follow the public fields, as the driver's own user
// interface keeps them. tools/print/README.md lists every option with its
// values and the fields it sets. Used as pcl_options.h is:
//
//   HostDevMode record;  // the driver's defaults for the printer
//   OptionMapper<HostDevMode> options(HostOptionTable(), "hbgraph.dll");
//   options.AddOptions("media=A4 sides=two-sided-long-edge");
//   options.AddFieldAssignment("hsMarginFront=50");
//   options.Apply(record);  // throws OptionError
//   ReadOptions read{HostPageGeometry(record)};
#pragma once

#include "driver/winnt/printer/src/common/host_devmode.h"
#include "tools/print/media.h"
#include "tools/print/option_table.h"

namespace k460::print {

const OptionTable<hostsettings::HostDevMode>& HostOptionTable();

// The page the documents are laid out on: the record's paper (a size of
// its own by its width and length) in its orientation, with the driver's
// margins.
PageGeometry HostPageGeometry(const hostsettings::HostDevMode& record);

}  // namespace k460::print
