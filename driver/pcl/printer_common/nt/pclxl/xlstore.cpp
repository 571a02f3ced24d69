/*
 * Collects a booklet or reverse-order job through Booklet_Reverse_StoreData and replays it at
 * END_DOC. START_DOC bytes accumulate in the header. START_PAGE opens a numbered page file when
 * none is open, and page data and END_PAGE are written into it. NEW_FRAME closes that file, so
 * every page until the next frame shares one file. The first page-start and page-end blocks are
 * kept so the replay can insert them where the order needs them.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlstore.h"

#include <cstring>
#include <utility>

#include "driver/pcl/printer_common/nt/pclxl/xlsink.h"
#include "driver/pcl/printer_common/nt/pclxl/xlstore_files.h"
#include "driver/pcl/printer_common/nt/pclxl/xlstore_folder.h"
#include "driver/pcl/printer_common/nt/pclxl/xlstore_order.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"
#include "platform/files/files.h"

namespace {

const char* CommandName(DWORD command) {
  static const char* const kNames[] = {"BOOKLET_REVERSE_START_DOC",  "BOOKLET_REVERSE_START_PAGE",
                                       "BOOKLET_REVERSE_NEW_FRAME",  "BOOKLET_REVERSE_PAGE_DATA",
                                       "BOOKLET_REVERSE_END_PAGE",   "BOOKLET_REVERSE_END_DOC",
                                       "BOOKLET_REVERSE_HANDLE_PRINTER"};
  return command < std::size(kNames) ? kNames[command] : "an unknown command";
}

void Append(std::vector<BYTE>& block, const BYTE* pData, DWORD cbData) {
  if (cbData) block.insert(block.end(), pData, pData + cbData);
}

// wDuplex values 2 and 3 count as duplex; any other value counts as simplex.
bool IsDuplex(WORD duplex) { return duplex == 2 || duplex == 3; }

}  // namespace

BookletReverseStore::BookletReverseStore(std::u16string prefix) : prefix_(std::move(prefix)) {}

BookletReverseStore::~BookletReverseStore() { RemovePageFiles(); }

BOOL BookletReverseStore::Booklet_Reverse_StoreData(DevParams* pdevparams, DWORD command, const BYTE* pData,
                                                    DWORD cbData, DWORD) {
  // Refuses null parameters, a byte count without data, and any call after END_DOC.
  if (!pdevparams || (!pData && cbData) || ended_) {
    XlTrace("store_data in booklet received Null pointer pdevparams->pBooklet_Reverse_Info : returning FALSE a\n");
    return FALSE;
  }
  XlTrace("Entering %s in booklet\n", CommandName(command));
  // Once dwFailure_ is set, every later call answers FALSE without storing anything.
  if (dwFailure_ != ERROR_SUCCESS) return FALSE;  // the job is lost: drop the rest
  switch (command) {
    case BOOKLET_REVERSE_START_DOC:
      Append(header_, pData, cbData);
      return TRUE;
    case BOOKLET_REVERSE_START_PAGE:
      return StartPage(pData, cbData);
    case BOOKLET_REVERSE_NEW_FRAME:
      framesDone_ = true;
      ClosePage();
      return TRUE;
    case BOOKLET_REVERSE_PAGE_DATA:
      return WriteToPage(pData, cbData);
    case BOOKLET_REVERSE_END_PAGE:
      // Only the first END_PAGE is kept as the block; every END_PAGE is still written to the open
      // page file.
      if (pageEnd_.empty()) Append(pageEnd_, pData, cbData);
      return WriteToPage(pData, cbData);
    case BOOKLET_REVERSE_END_DOC:
      return EndDocument(*pdevparams, pData, cbData);
    case BOOKLET_REVERSE_HANDLE_PRINTER:
      // The handle is taken only when exactly its size is given; otherwise the command is ignored.
      if (cbData == sizeof hPrinter_) std::memcpy(&hPrinter_, pData, sizeof hPrinter_);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL BookletReverseStore::StartPage(const BYTE* pData, DWORD cbData) {
  if (hOpenFile_ == INVALID_HANDLE_VALUE) {
    // The number advances only after the file is made, so PageFileCount() counts the files
    // created.
    HANDLE file = CreateBooklet_Reverse_File(PageFileName(prefix_, nextFile_));
    if (file == INVALID_HANDLE_VALUE) return Fail(GetLastError());
    hOpenFile_ = file;
    ++nextFile_;
  }
  if (pageStart_.empty()) Append(pageStart_, pData, cbData);
  return WriteToPage(pData, cbData);
}

BOOL BookletReverseStore::WriteToPage(const BYTE* pData, DWORD cbData) {
  // Between a page's end and the next page's start no file is open: the
  // EndPage of an incomplete last sheet comes then, and the replay supplies
  // it from the kept page-end block.
  if (hOpenFile_ == INVALID_HANDLE_VALUE || cbData == 0) return TRUE;
  if (!UpdateBooklet_Reverse_File(hOpenFile_, pData, cbData)) return Fail(GetLastError());
  return TRUE;
}

void BookletReverseStore::ClosePage() {
  if (hOpenFile_ == INVALID_HANDLE_VALUE) return;
  CloseHandle(hOpenFile_);
  hOpenFile_ = INVALID_HANDLE_VALUE;
}

BOOL BookletReverseStore::EndDocument(const DevParams& params, const BYTE* pData, DWORD cbData) {
  ClosePage();
  // The END_DOC bytes become the trailer only after a NEW_FRAME has come.
  if (framesDone_) Append(trailer_, pData, cbData);
  BOOL ok = Replay(params);
  // Set whatever the replay answers, so every later call is refused.
  ended_ = true;
  return ok;
}

BOOL BookletReverseStore::Replay(const DevParams& params) {
  // A handle given by HANDLE_PRINTER takes precedence over the one in the parameters.
  HANDLE printer = hPrinter_ ? hPrinter_ : params.hPrinter;
  StagingBuffer staging{};
  auto send = [&](const Block& block) {
    return StreamWritePrinter(&staging, printer, block.data(), static_cast<DWORD>(block.size()), nullptr);
  };
  const std::vector<ReplayStep> steps =
      params.bBooklet ? BookletReplayOrder(PageFileCount(), params.bReverse != 0)
                      : ReversePrintReplayOrder(PageFileCount(), params.wPagesPerSheet, IsDuplex(params.wDuplex));
  if (!send(header_)) return Fail(GetLastError());
  for (const ReplayStep& step : steps) {
    BOOL sent = TRUE;
    switch (step.kind) {
      case ReplayStepKind::PageFile:
        // Each page file is removed once it has been sent.
        sent = SendPageFileToPrinter(PageFileName(prefix_, step.page), &staging, printer);
        if (!sent) XlTrace(params.bBooklet ? "Read_File failed in booklet\n" : "Read_File failed in ReversePrint\n");
        break;
      case ReplayStepKind::PageStartBlock: sent = send(pageStart_); break;
      case ReplayStepKind::PageEndBlock: sent = send(pageEnd_); break;
    }
    if (!sent) return Fail(GetLastError());
  }
  // Bytes can wait in the staging buffer, so the flush is what delivers the end of the job.
  if (!send(trailer_) || !FlushStream(&staging, printer)) return Fail(GetLastError());
  return TRUE;
}

BOOL BookletReverseStore::Fail(DWORD error) {
  // ERROR_SUCCESS is replaced so that dwFailure_ never stays at success after a failure, which is
  // what blocks later calls.
  dwFailure_ = error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
  RemovePageFiles();
  SetLastError(dwFailure_);
  return FALSE;
}

void BookletReverseStore::RemovePageFiles() {
  ClosePage();
  // Keeps the caller's last error across the deletions; page files that were already sent are
  // gone, and deleting them simply fails.
  DWORD error = GetLastError();
  for (DWORD page = 1; page <= PageFileCount(); ++page) DeleteFileW(PageFileName(prefix_, page).c_str());
  SetLastError(error);
}
