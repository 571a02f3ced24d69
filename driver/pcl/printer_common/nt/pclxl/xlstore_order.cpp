#include "driver/pcl/printer_common/nt/pclxl/xlstore_order.h"

#include <algorithm>

namespace {

DWORD RoundUp(DWORD value, DWORD multiple) { return (value + multiple - 1) / multiple * multiple; }

// A blank booklet page: the last three pages of the padded job can be
// missing. N - 1 opens a side; N - 2 and N close one.
ReplayStep BookletStep(DWORD page, DWORD pageFiles, DWORD padded) {
  if (page <= pageFiles) return {ReplayStepKind::PageFile, page};
  return {page == padded - 1 ? ReplayStepKind::PageStartBlock : ReplayStepKind::PageEndBlock, page};
}

}  // namespace

std::vector<ReplayStep> BookletReplayOrder(DWORD pageFiles, bool reverse) {
  const DWORD n = RoundUp(pageFiles, 4);
  std::vector<ReplayStep> steps;
  steps.reserve(n);
  for (DWORD k = 0; k < n / 4; ++k) {
    DWORD order[4] = {2 * k + 1, n - 2 * k, n - 2 * k - 1, 2 * k + 2};
    if (reverse) {
      order[0] = n - 1 - 2 * k;
      order[1] = 2 * k + 2;
      order[2] = 2 * k + 1;
      order[3] = n - 2 * k;
    }
    for (DWORD page : order) steps.push_back(BookletStep(page, pageFiles, n));
  }
  return steps;
}

std::vector<ReplayStep> ReversePrintReplayOrder(DWORD pageFiles, DWORD pagesPerSheet, bool duplex) {
  const DWORD n = std::max<DWORD>(1, pagesPerSheet);
  const DWORD group = duplex ? 2 * n : n;
  const DWORD padded = RoundUp(pageFiles, group);
  std::vector<ReplayStep> steps;
  steps.reserve(padded + 1);
  for (DWORD side = padded / n; side-- > 0;) {
    for (DWORD page = side * n + 1; page <= side * n + n; ++page) {
      if (page <= pageFiles) {
        steps.push_back({ReplayStepKind::PageFile, page});
        continue;
      }
      // The back of the last sheet stays empty but is still a page.
      if (page == padded && duplex && pageFiles % (2 * n) <= n) {
        steps.push_back({ReplayStepKind::PageStartBlock, page});
        steps.push_back({ReplayStepKind::PageEndBlock, page});
      }
      // The last, incomplete side got its EndPage after its page file was
      // closed: it is sent here.
      if (pageFiles % n != 0 && page == pageFiles + 1) steps.push_back({ReplayStepKind::PageEndBlock, page});
    }
  }
  return steps;
}
