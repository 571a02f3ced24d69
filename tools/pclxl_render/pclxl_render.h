// An independent renderer of PCL XL print jobs onto 8-bit gray pages, built
// on the PCL XL reader: it is what tests and people use to see what a job
// puts on paper. It renders what the protocol's graphics model defines and
// refuses everything else: an operator, attribute value or data form that
// it does not render is an error naming the byte offset and the operator,
// never a call passed over.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k460::pclxl_render {

struct RenderOptions {
  // Pixels per inch of the pages; none renders at the job's own resolution
  // (its UnitsPerMeasure). The page is scaled as a whole, so every length
  // of the job shrinks or grows by the same factor.
  std::optional<double> dpi;
};

// One sheet side as the device feeds it: portrait, whatever the orientation
// the job asked for (a landscape page is drawn turned on it). Gray 255 is
// white; rows run top to bottom.
struct Page {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> gray;  // width × height
  std::string orientation;         // "portrait", "landscape", ...
  unsigned copies = 1;             // PageCopies of EndPage

  std::uint8_t At(int x, int y) const { return gray[static_cast<std::size_t>(y) * width + x]; }
};

// Renders a whole job (PJL frame and PCL XL stream), handing each page over
// as soon as it ends; `onPage` may stop the rendering by answering false.
// Returns an empty string on success, otherwise what went wrong, beginning
// with the byte offset and the operator ("byte 1234, SetFont: ...").
std::string RenderJob(std::string_view job, const RenderOptions& options,
                      const std::function<bool(Page&&)>& onPage);

struct RenderedJob {
  std::vector<Page> pages;  // the pages finished before any error
  std::string error;        // empty when the whole job rendered
};

// The same, keeping every page: for tests and small jobs.
RenderedJob RenderJobPages(std::string_view job, const RenderOptions& options = {});

}  // namespace k460::pclxl_render
