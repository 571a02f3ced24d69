/*
 * Turns the reader's end-of-stream record into the job's failure text, checking a cut raster
 * first, then a cut header, then a job with no pages.
 */
#include "monitors/netmon/stream_end.h"

#include "formats/page_stream/page_records.h"

namespace netmon {

std::string UnfinishedStreamText(const k460::pagestream::EndOfStream& end, std::uint32_t pagesStarted) {
  if (end.pageDropped) {
    return "the page stream ended inside the raster of page " + std::to_string(pagesStarted) + ", after " +
           std::to_string(end.partialRasterBytes) + " raster bytes of it";
  }
  // A cut header belongs to the page after those started, so with 3 pages started the text names
  // page 4.
  if (end.partialHeaderBytes > 0) {
    return "the page stream ended inside the header of page " + std::to_string(pagesStarted + 1) + ", after " +
           std::to_string(end.partialHeaderBytes) + " of its " +
           std::to_string(k460::pagestream::kFullRecordHeaderSize) + " bytes";
  }
  if (end.pages == 0) return "the job held no page";
  return "";
}

}  // namespace netmon
