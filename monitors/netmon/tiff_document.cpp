/*
 * Encodes every page of a fax or TIFF job as one more MMR page of a single temporary TIFF file,
 * through the encoder library. Join fixes the document's kind from the first page. Each page then
 * needs BeginPage, EncodeRows and EndPage in that order, with pageOpen_ keeping track of the open
 * page. Dropping a page deletes the whole file.
 */
#include "monitors/netmon/tiff_document.h"

#include "platform/files/files.h"

namespace netmon {

using k460::encoder::ReadFileCallback;
using k460::encoder::SeekFileCallback;
using k460::encoder::WriteFileCallback;
using k460::pagestream::PageKind;

namespace {

bool IsFaxKind(PageKind kind) { return kind == PageKind::kFax || kind == PageKind::kFax2; }

}  // namespace

TiffDocument::~TiffDocument() { Discard(); }

bool TiffDocument::Accepts(PageKind kind) const {
  if (kind_ == PageKind::kUnknown) return IsFaxKind(kind) || kind == PageKind::kTiff;
  // DevId 1 and 4 are both faxes: a document of the one takes the other.
  return kind == kind_ || (IsFaxKind(kind) && IsFaxKind(kind_));
}

void TiffDocument::Join(const k460::pagestream::PageRecord& page) {
  if (kind_ != PageKind::kUnknown) return;
  kind_ = page.kind;
  firstInfo_ = page.info;
  firstHeader_ = page.header;
}

bool TiffDocument::IsFax() const { return IsFaxKind(kind_); }

bool TiffDocument::BeginPage(const PageGeometry& page) {
  // If a page is still open, it is dropped first, and that discards the file as well.
  if (pageOpen_) DropPage();
  // The file is made only for the first page. Once pages have completed and the file is closed or
  // discarded, a later page cannot reopen it and fails with ERROR_INVALID_HANDLE.
  if (!file_.IsOpen() && pages_ == 0 && !file_.Create(IsFax() ? u"Fax" : u"Tif", u"tif")) return false;
  if (!file_.IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  state_ = {};
  // Each Init on the open file adds a further page to it.
  if (!library_.TiffEncodeInit(&state_, page.width, page.height, ENCODE_ROW_FORMAT, ENCODE_CODING_MMR,
                               page.resolution, WriteFileCallback, ReadFileCallback, SeekFileCallback,
                               file_.handle()))
    return false;
  pageOpen_ = true;
  return true;
}

bool TiffDocument::EncodeRows(const std::uint8_t* rows, std::uint32_t count) {
  if (!pageOpen_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return library_.TiffEncodeOut(&state_, rows, count) != FALSE;
}

bool TiffDocument::EndPage(std::u16string* file) {
  if (!pageOpen_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // pageOpen_ is cleared before the free, so a failed free is not freed again by Discard. pages_
  // counts only completed pages.
  pageOpen_ = false;
  if (!library_.TiffEncodeFree(&state_)) return false;
  ++pages_;
  *file = file_.name();
  return true;
}

void TiffDocument::DropPage() {
  if (pageOpen_) library_.TiffEncodeFree(&state_);
  pageOpen_ = false;
  Discard();
}

std::uint32_t TiffDocument::CloseAndMeasure() {
  if (!file_.IsOpen()) return 0;
  // When the size cannot be read, the result is 0, the same as when no file is open.
  const DWORD size = GetFileSize(file_.handle(), nullptr);
  file_.Close();
  return size == INVALID_FILE_SIZE ? 0 : size;
}

void TiffDocument::Discard() {
  if (pageOpen_) library_.TiffEncodeFree(&state_);
  pageOpen_ = false;
  file_.Discard();
}

}  // namespace netmon
