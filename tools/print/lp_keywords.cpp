/*
 * Derives the duplex binding edge from the sides, orientation and number-up options, and turns the
 * shared paper table into a driver's media keywords.
 */
#include "tools/print/lp_keywords.h"

namespace k460::print {

int DuplexBindingEdge(int sides, bool landscape, int pagesPerSheet) {
  const bool turned = pagesPerSheet == 2 || pagesPerSheet == 8;
  // At 2 pages a sheet, a landscape page is turned, so topIsLongEdge is false and
  // two-sided-long-edge binds kLeftEdge.
  const bool topIsLongEdge = landscape != turned;
  return (sides == kLongEdge) == topIsLongEdge ? kTopEdge : kLeftEdge;
}

std::vector<Choice> MediaChoices(int (*valueOf)(const Media&)) {
  std::vector<Choice> list;
  for (const Media& media : MediaTable())
    if (valueOf(media) >= 0) list.push_back({media.name, valueOf(media)});
  for (const Media& media : MediaTable()) {
    if (valueOf(media) < 0) continue;
    std::string_view rest = media.aliases;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      list.push_back({rest.substr(0, blank), valueOf(media), false});
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
  }
  return list;
}

}  // namespace k460::print
