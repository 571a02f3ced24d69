// The device mode a job is printed with, for each kind of job settings a
// driver takes (print_drivers.h): the driver's defaults for the printer
// with the printer's stored defaults merged in, then -n, -o and --set
// mapped by the driver's option table, and the paper a page asks for
// where the options leave it open. Also the page the documents are laid
// out on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/spooler/host.h"
#include "tools/k460/print_drivers.h"
#include "tools/k460/print_job.h"
#include "tools/print/media.h"

namespace k460::tool {

// The paper a page of a document asks for: a paper of the media table by
// name (empty: none) and an orientation.
struct PagePaper {
  std::string media;
  print::Orientation orientation = print::Orientation::Unspecified;
  auto operator<=>(const PagePaper&) const = default;
};

struct JobDevMode {
  std::vector<std::uint8_t> bytes;  // as the driver is given it; empty: the driver's own defaults
  print::PageGeometry geometry;
  bool fitToPage = false;           // -o fit-to-page without output-media: pages are scaled by the host
  bool pagePaperRefused = false;    // the driver has no paper of that name: the job's paper stays
  bool pagesShareSheets = false;    // n-up or booklet: every page takes the first page's paper

  const DEVMODEW* DevMode() const {
    return bytes.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(bytes.data());
  }
};

// Throws print::OptionError for an option, value or field the driver does
// not take, or a combination it cannot print. `page` gives the paper and
// orientation where -o media and -o orientation-requested do not.
JobDevMode MakeJobDevMode(const PrintDriverNeeds& driver, HANDLE printer, const PrinterSetup& setup,
                          const PrintOptions& options, const PagePaper& page = {});

}  // namespace k460::tool
