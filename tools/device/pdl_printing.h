// The device printing a job of a page description language it received on
// its raw port: PCL XL pages are drawn by the PCL XL interpreter into
// gray page images with thumbnails, as the device keeps every page it
// prints. A job it cannot finish or draw (PCL, so far, or no language it
// knows) fails with its reason, printed on an error page.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "tools/device/device_job.h"
#include "tools/device/pdl_stream.h"

namespace k460::device {

struct PdlOutcome {
  bool printed = false;  // every page of the job was drawn
  std::string message;   // why not, as the device's error page says it
};

// Draws the job's pages into `folder` (page-001.png, thumb-001.png, ...),
// handing each page's record to `onPage` as soon as it is kept; at most
// `maxPages` pages. The job's PJL RESOLUTION, when given, is the resolution
// the pages are drawn at.
PdlOutcome PrintPdlJob(const PdlJob& job, const std::filesystem::path& folder, int maxPages,
                       const std::function<void(const PageRecord&)>& onPage);

}  // namespace k460::device
