// The pages of a booklet job, held back until the job ends: each page's
// bitmap header block and raw raster go into a "Bok" file of its own as
// they arrive, so a job of any length holds no more than a block in memory.
// The files stay open until the job ends: an open file is a live job's, and
// the sweep of dead jobs' files at a monitor's start leaves it alone.
#pragma once

#include <cstdint>
#include <forward_list>
#include <span>

#include "formats/page_stream/page_stream_reader.h"
#include "monitors/common/scratch_file.h"

namespace k460::monitor {

struct BookletPage {
  std::uint32_t number = 0;       // in the job, 1 for the first
  std::uint32_t rasterBytes = 0;  // `Length` - 62
  std::uint32_t rowBytes = 0;     // row pitch of the raster as it arrived
  pagestream::PageInfo info{};
  pagestream::PageHeader header{};  // as received, job-level fields from page 1
  ScratchFile file;                 // "Bok": header block, then the raster
};

class BookletPages {
 public:
  // `keepFiles`: the "Bok" files stay behind (the debug trace).
  BookletPages(ScratchFolder& folder, bool keepFiles) : folder_(folder), keepFiles_(keepFiles) {}

  // Starts holding `page`: its entry and its "Bok" file with the header
  // block. False with the last error set.
  bool BeginPage(const pagestream::PageRecord& page);
  bool AppendRaster(std::span<const std::uint8_t> raster);
  // The page in hand is complete; it waits for the sides.
  void EndPage() { pageOpen_ = false; }
  // The page in hand will not be completed: it goes, with its file.
  void DropPage();

  const BookletPage* Find(std::uint32_t number) const;
  bool empty() const { return pages_.empty(); }
  // Every page goes, and its file with it (unless kept).
  void Clear() {
    pages_.clear();
    pageOpen_ = false;
  }

 private:
  ScratchFolder& folder_;
  const bool keepFiles_;
  std::forward_list<BookletPage> pages_;  // newest first
  bool pageOpen_ = false;                 // the front page is being received
};

}  // namespace k460::monitor
