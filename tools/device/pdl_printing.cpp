/*
 * Turns one job from the raw port into kept page images. PCL XL jobs are rendered page by page by
 * the PCL XL interpreter, and each page is written with a shrunk thumbnail and reported through
 * onPage once its files exist. Jobs in any other language are not drawn. These jobs, and PCL XL
 * jobs that end in an interpreter error or hold no page, get an error page rendered after the
 * pages already printed, within the same maxPages limit. PJL RESOLUTION and COPIES from the job's
 * settings choose the render resolution and multiply each page's copy count.
 */
#include "tools/device/pdl_printing.h"

#include <algorithm>

#include "tools/device/error_page.h"
#include "tools/device/page_images.h"
#include "tools/pclxl_render/page_shrink.h"
#include "tools/pclxl_render/pclxl_render.h"
#include "tools/pclxl_render/png_output.h"

namespace k460::device {
namespace {

namespace render = k460::pclxl_render;

// The resolution PJL asked for, if it is one the device prints at.
std::optional<double> PjlResolution(const PdlJob& job) {
  // Only the exact strings "300", "600" and "1200" count. Any other value, including "" when none
  // was sent, leaves the resolution to the renderer.
  const std::string value = PjlSetting(job, "RESOLUTION");
  for (int dpi : {300, 600, 1200})
    if (value == std::to_string(dpi)) return dpi;
  return std::nullopt;
}

// PJL COPIES, when it is a count.
int PjlCopies(const PdlJob& job) {
  const std::string value = PjlSetting(job, "COPIES");
  int copies = 0;
  // A non-digit makes the count -1, and it stays negative, since a negative times ten plus a digit
  // is still negative. A digit after the count reaches 10000 does the same, so counts go up to
  // 99999. "3" gives 3, while "3a", "0" and "" give 1.
  for (char c : value) copies = c >= '0' && c <= '9' && copies < 10000 ? copies * 10 + (c - '0') : -1;
  return copies > 0 ? copies : 1;
}

// The page image and its thumbnail, which fits the status page's square.
std::string KeepPage(const render::Page& page, const std::filesystem::path& folder, PageRecord& record) {
  if (std::string failure = render::WritePng(page, folder / record.image); !failure.empty()) return failure;
  const int side = std::max(page.width, page.height);
  // The same ceiling division that PageImages uses: a 5100-pixel side gives (5100+199)/200 = 26.
  const int factor = std::max(1, (side + PageImages::kThumbnailSide - 1) / PageImages::kThumbnailSide);
  const render::Page thumbnail = render::Shrunk(page, factor);
  record.thumbnailWidth = thumbnail.width;
  record.thumbnailHeight = thumbnail.height;
  return render::WritePng(thumbnail, folder / record.thumbnail);
}

// The error page after the pages printed, as a printer prints one.
void PrintErrorPage(const std::string& title, const std::string& message, std::optional<double> dpi,
                    const std::filesystem::path& folder, int number, int maxPages,
                    const std::function<void(const PageRecord&)>& onPage) {
  // No error page is drawn once the page limit has been reached.
  if (number >= maxPages) return;
  // The error page is rendered by the same interpreter, and its number follows the pages already
  // printed.
  render::RenderJob(ErrorPageJob(title, message), {dpi}, [&](render::Page&& page) {
    ++number;
    PageRecord record{number, page.width, page.height, static_cast<int>(dpi.value_or(0)), 0,
                      NumberedFile("page", number, "png"), NumberedFile("thumb", number, "png"), 0, 0};
    record.errorPage = true;
    // If the error page cannot be kept, it is not reported; the caller still gets the job's own
    // message.
    if (KeepPage(page, folder, record).empty()) onPage(record);
    // Returns false, as PrintPclXl does to stop, after the one error page.
    return false;
  });
}

PdlOutcome PrintPclXl(const PdlJob& job, const std::filesystem::path& folder, int maxPages,
                      const std::function<void(const PageRecord&)>& onPage) {
  const std::optional<double> dpi = PjlResolution(job);
  const int jobCopies = PjlCopies(job);
  int number = 0;
  std::string failure;
  const std::string error = render::RenderJob(job.bytes, {dpi}, [&](render::Page&& page) {
    // A page past maxPages is not kept. Because failure is set, no error page follows either.
    if (number >= maxPages) {
      failure = "the job has more than " + std::to_string(maxPages) + " pages";
      return false;
    }
    ++number;
    PageRecord record{number, page.width, page.height, static_cast<int>(dpi.value_or(0)), 0,
                      NumberedFile("page", number, "png"), NumberedFile("thumb", number, "png"), 0, 0};
    // The product is taken as long long and capped at 2^30, so two large counts cannot overflow
    // int: 40000 * 99999 becomes 1073741824.
    record.copies = static_cast<int>(std::min<long long>(1LL * page.copies * jobCopies, 1 << 30));
    failure = KeepPage(page, folder, record);
    if (!failure.empty()) return false;
    onPage(record);
    return true;
  });
  if (!failure.empty()) return {false, failure};
  // An interpreter error comes first; otherwise a job that rendered no page is also an error.
  const std::string message = !error.empty() ? error : number == 0 ? std::string("the job holds no page") : "";
  if (message.empty()) return {true, ""};
  PrintErrorPage("PCL XL error", message, dpi, folder, number, maxPages, onPage);
  return {false, "PCL XL error: " + message};
}

}  // namespace

PdlOutcome PrintPdlJob(const PdlJob& job, const std::filesystem::path& folder, int maxPages,
                       const std::function<void(const PageRecord&)>& onPage) {
  // Only "PCLXL" is drawn; "PCL" and unknown languages get an error page.
  if (job.language == "PCLXL") return PrintPclXl(job, folder, maxPages, onPage);
  // A job the device cannot draw is refused on its error page, not lost.
  const std::string message =
      job.language == "PCL" ? "PCL job received; this device does not draw PCL pages yet"
                            : "the data is in no language this device prints" +
                                  (job.language.empty() ? std::string() : " (ENTER LANGUAGE=" + job.language + ")");
  // Passing 0 makes the error page page 1.
  PrintErrorPage("Job not printed", message, PjlResolution(job), folder, 0, maxPages, onPage);
  return {false, message};
}

}  // namespace k460::device
