/*
 * Holds each booklet page's decoded header and a scratch file with its bitmap header block and
 * raster, newest first, until the sides are sent. BeginPage opens an entry, AppendRaster writes to
 * it while it is open, EndPage or DropPage closes it, and Find looks pages up by number.
 */
#include "monitors/common/booklet_pages.h"

#include <new>

namespace k460::monitor {

bool BookletPages::BeginPage(const pagestream::PageRecord& page) {
  // A page left open by an earlier BeginPage is discarded first.
  if (pageOpen_) DropPage();
  try {
    pages_.emplace_front();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  BookletPage& entry = pages_.front();
  entry.number = page.number;
  entry.rasterBytes = page.rasterBytes;
  entry.rowBytes = page.rowBytes;
  entry.info = page.info;
  entry.header = page.header;
  // Set before the file is created, so that DropPage on a failure removes this new entry.
  pageOpen_ = true;
  if (!entry.file.Create(folder_, u"Bok")) {
    // Saved across DropPage so that the caller sees the file's own error.
    const DWORD error = GetLastError();
    DropPage();
    SetLastError(error);
    return false;
  }
  if (keepFiles_) entry.file.Keep();
  const auto block = page.BitmapHeaderBytes();
  if (!entry.file.Append(block.data(), static_cast<DWORD>(block.size()))) {
    const DWORD error = GetLastError();
    DropPage();
    SetLastError(error);
    return false;
  }
  return true;
}

bool BookletPages::AppendRaster(std::span<const std::uint8_t> raster) {
  if (!pageOpen_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return pages_.front().file.Append(raster.data(), static_cast<DWORD>(raster.size()));
}

void BookletPages::DropPage() {
  if (pageOpen_) pages_.pop_front();
  pageOpen_ = false;
}

const BookletPage* BookletPages::Find(std::uint32_t number) const {
  for (const BookletPage& page : pages_)
    if (page.number == number) return &page;
  return nullptr;
}

}  // namespace k460::monitor
