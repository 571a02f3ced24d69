/*
 * Derives the paper a page asks for: its named media, else a known media of the page's size, plus
 * its orientation; also formats the page size in millimetres for messages.
 */
#include "tools/k460/page_paper.h"

#include <cmath>

#include "tools/print/media.h"

namespace k460::tool {

PagePaper PaperOfPage(const print::PageSetup& setup) {
  PagePaper paper;
  paper.orientation = setup.orientation;
  if (!setup.mediaName.empty()) {
    paper.media = setup.mediaName;
  } else if (setup.size) {
    if (const print::Media* media = print::FindMediaBySize(setup.size->width, setup.size->height))
      paper.media = std::string(media->name);
  }
  // Only an unspecified orientation is inferred: a page wider than tall, such as 297 x 210 mm,
  // becomes landscape.
  if (paper.orientation == print::Orientation::Unspecified && setup.size && setup.size->width > setup.size->height)
    paper.orientation = print::Orientation::Landscape;
  return paper;
}

std::string PageSizeText(const print::PageSetup& setup) {
  if (!setup.size) return "";
  auto mm = [](double units) { return std::to_string(std::lround(units / print::kUnitsPerMillimetre)); };
  return mm(setup.size->width) + " x " + mm(setup.size->height) + " mm";
}

}  // namespace k460::tool
