// The paper a page of a document asks for: the paper it names, else the
// paper of its size, and its orientation. A page printed on that paper
// gets a device mode of its own (print_settings.h) where the person did
// not fix the paper for the whole job.
#pragma once

#include <string>

#include "tools/k460/print_settings.h"
#include "tools/print/document.h"

namespace k460::tool {

PagePaper PaperOfPage(const print::PageSetup& setup);

// "210 x 148 mm": the page's size for messages (empty when it has none).
std::string PageSizeText(const print::PageSetup& setup);

}  // namespace k460::tool
