/*
 * Checks a job's device mode against the fax variant's built-in paper table, resolution table and
 * copy limit, and refuses any nonzero staple, punch or booklet setting; the first field that fails
 * throws print::OptionError naming the driver.
 */
#include "tools/k460/fax_options.h"

#include <algorithm>

#include "driver/winnt/printer/src/common/paper_table.h"
#include "driver/winnt/printer/src/common/settings_codes.h"
#include "tools/print/print_error.h"

namespace k460::tool {

using hostsettings::HostVariant;

void RefuseWhatTheFaxDriverLacks(const hostsettings::HostDevMode& devMode, const std::string& driver) {
  const auto papers = hostsettings::BuiltInPapers(HostVariant::kFax);
  const std::int32_t paper = devMode.dm.dmPaperSize;
  // A paper passes only when some built-in fax paper has the same Windows paper code; the list of
  // names in the message is fixed text.
  if (std::ranges::none_of(papers, [paper](const hostsettings::PaperEntry& e) { return e.windowsCode == paper; }))
    throw print::OptionError(driver + " has no paper of this size (paper code " + std::to_string(paper) +
                             "): it faxes on Letter, Half Letter, Legal, 11x17, A3, A4, A5, A6, B4, B5, F4, "
                             "Executive, Postcard, DL, COM10 and Monarch");
  if (!hostsettings::IsTableResolution(devMode.dm.dmPrintQuality, HostVariant::kFax))
    throw print::OptionError(driver + " faxes at 200, 400 or 600 dpi, not " +
                             std::to_string(devMode.dm.dmPrintQuality));
  const std::int32_t maxCopies = hostsettings::MaxCopies(HostVariant::kFax);
  // A count equal to the limit passes; only more copies are refused.
  if (devMode.dm.dmCopies > maxCopies)
    throw print::OptionError(driver + " sends at most " + std::to_string(maxCopies) + " copies, not " +
                             std::to_string(devMode.dm.dmCopies));
  const hostsettings::HostBlocks& b = devMode.blocks;
  if (b.hsStaple != 0 || b.hsPunch != 0) throw print::OptionError(driver + " neither staples nor punches");
  if (b.hsBooklet != 0) throw print::OptionError(driver + " prints no booklets");
}

}  // namespace k460::tool
