// How the page stream of a job ended, as the job's outcome: a stream that
// stops inside a record (header or raster), or that held no page at all,
// has not printed what the application sent, whatever reached the device.
#pragma once

#include <cstdint>
#include <string>

#include "formats/page_stream/page_stream_reader.h"

namespace netmon {

// Why the job failed, for the spooler and the person; "" when the stream
// ended cleanly after at least one page. `pagesStarted` counts the pages
// whose header was accepted, the unfinished one included.
std::string UnfinishedStreamText(const k460::pagestream::EndOfStream& end, std::uint32_t pagesStarted);

}  // namespace netmon
