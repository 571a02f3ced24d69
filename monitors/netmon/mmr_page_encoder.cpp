/*
 * Encodes each printer page into its own MMR file and, while tracing, also adds the page to one
 * TIFF copy that is kept for the trace. BeginPage drops any unfinished page, makes the file and
 * starts the encoder. EncodeRows feeds rows to both encoders, EndPage finishes the page and hands
 * its file name over, and DropPage frees whatever is still open. pageOpen_ and tracePageOpen_
 * record which encoder states are live, so each state is freed only once.
 */
#include "monitors/netmon/mmr_page_encoder.h"

namespace netmon {

using k460::encoder::ReadFileCallback;
using k460::encoder::SeekFileCallback;
using k460::encoder::WriteFileCallback;

MmrPageEncoder::MmrPageEncoder(const k460::encoder::EncoderLibrary& library, bool tracing,
                               const char16_t* tracePrefix)
    : library_(library), tracing_(tracing), tracePrefix_(tracePrefix) {}

MmrPageEncoder::~MmrPageEncoder() {
  DropPage();
  // The trace file stays open across pages and is closed only here.
  trace_.Close();  // kept: it is the trace's copy of the job
}

bool MmrPageEncoder::BeginPage(const PageGeometry& page) {
  DropPage();
  if (!mmr_.Create(u"Mmr")) return false;
  if (tracing_) mmr_.Keep();
  mmrState_ = {};
  if (!library_.FaxEncodeInit(&mmrState_, page.width, page.height, ENCODE_ROW_FORMAT, ENCODE_CODING_MMR,
                              page.resolution, WriteFileCallback, ReadFileCallback, SeekFileCallback,
                              mmr_.handle())) {
    const DWORD error = GetLastError();
    mmr_.Discard();
    SetLastError(error);
    return false;
  }
  pageOpen_ = true;
  // The trace copy is a convenience: a failure there does not fail the page.
  if (tracing_) tracePageOpen_ = BeginTracePage(page);
  return true;
}

bool MmrPageEncoder::BeginTracePage(const PageGeometry& page) {
  if (!trace_.IsOpen()) {
    // The trace file is made on the first page only; later pages start a new TIFF encoding on the
    // same handle.
    if (!trace_.Create(tracePrefix_, u"tif")) return false;
    trace_.Keep();
  }
  traceState_ = {};
  return library_.TiffEncodeInit(&traceState_, page.width, page.height, ENCODE_ROW_FORMAT, ENCODE_CODING_MMR,
                                 page.resolution, WriteFileCallback, ReadFileCallback, SeekFileCallback,
                                 trace_.handle()) != FALSE;
}

bool MmrPageEncoder::EncodeRows(const std::uint8_t* rows, std::uint32_t count) {
  if (!pageOpen_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A failing trace copy is freed and abandoned, while the page itself goes on.
  if (tracePageOpen_ && !library_.TiffEncodeOut(&traceState_, rows, count)) {
    library_.TiffEncodeFree(&traceState_);
    tracePageOpen_ = false;
  }
  return library_.FaxEncodeOut(&mmrState_, rows, count) != FALSE;
}

bool MmrPageEncoder::EndPage(std::u16string* file) {
  if (!pageOpen_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (tracePageOpen_) library_.TiffEncodeFree(&traceState_);
  tracePageOpen_ = false;
  // Both flags are cleared before FaxEncodeFree, so a failure there is not freed a second time by
  // DropPage.
  pageOpen_ = false;
  if (!library_.FaxEncodeFree(&mmrState_)) {
    const DWORD error = GetLastError();
    mmr_.Discard();
    SetLastError(error);
    return false;
  }
  *file = mmr_.Release();
  return true;
}

void MmrPageEncoder::DropPage() {
  if (tracePageOpen_) library_.TiffEncodeFree(&traceState_);
  tracePageOpen_ = false;
  if (pageOpen_) library_.FaxEncodeFree(&mmrState_);
  pageOpen_ = false;
  mmr_.Discard();
}

}  // namespace netmon
