// Booklet jobs at their end: the pages held in "Bok" files are paired into
// sheet sides (booklet_sides.h), each side composed of its two pages,
// half-turned when it is the back of a portrait sheet, turned by a quarter
// when its pages ask for it, encoded and sent as one page of the device job.
// Only one side is in hand at a time, in "Tmp" and "18R" files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "monitors/common/booklet_pages.h"
#include "monitors/common/booklet_sides.h"
#include "monitors/common/encoder_library.h"
#include "monitors/common/page_pipeline.h"
#include "monitors/common/scratch_file.h"

namespace k460::monitor {

// What the sides are made with and sent through.
struct BookletRoad {
  const encoder::EncoderLibrary& library;  // the turning reader
  ScratchFolder& folder;                   // "Tmp" and "18R"
  PageEncoder& encoder;
  PageSender& sender;
  bool keepFiles = false;  // the debug trace keeps the side files
  // False once the job is no longer wanted (deleted): the next side fails.
  std::function<bool()> stillWanted;
};

// Builds, encodes and sends side `side` of `sides` from `first` and
// `second` (null: that half stays blank). A failed side, or the last one,
// ends the device job (END with `side` pages). False when the side failed
// (why, for a person, in *reason when given) or, for the last side, when
// END did.
bool SendBookletData(BookletRoad& road, const BookletPage* first, const BookletPage* second, std::uint32_t side,
                     std::uint32_t sides, std::string* reason = nullptr);

// Where and why a booklet stopped.
struct BookletStop {
  BookletSide side;
  std::string reason;
};

// Sends the booklet of `totalPages` pages held in `pages`, side after side,
// stopping at the first side that fails (in *stop, when given); then the
// pages' files go (kept while tracing). The last side's result.
bool BookletSend(BookletRoad& road, BookletPages& pages, std::uint32_t totalPages, BookletStop* stop = nullptr);

}  // namespace k460::monitor
