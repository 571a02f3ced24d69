// Documents: DrvStartDoc makes the stream (and, for booklet or
// reverse-order printing, the page store), DrvEndDoc closes the last sheet
// and the job and delivers what is left. Also the job's start and end and
// the sheet's BeginPage and EndPage.
#include "driver/pcl/printer_common/nt/pclxl/xljob.h"

#include <algorithm>

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgraph.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpagestore.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpdev.h"
#include "driver/pcl/printer_common/nt/pclxl/xlsink.h"
#include "driver/pcl/printer_common/nt/pclxl/xlstore_init.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"
#include "driver/pcl/printer_common/settings/settings.h"

namespace {

constexpr char kEnterPclXl[] = "@PJL ENTER LANGUAGE=PCLXL\n";
// The length leaves out the terminator; the static_assert ties the 26 to the string.
constexpr DWORD kEnterPclXlLength = sizeof(kEnterPclXl) - 1;
static_assert(kEnterPclXlLength == 26);
constexpr DWORD kProtocolClass = 2;
constexpr DWORD kProtocolRevision = 0;
constexpr BYTE kMeasureInch = 0;
constexpr BYTE kErrorReportBackChannelAndPage = 3;
constexpr BYTE kSourceTypeDefault = 0;
constexpr BYTE kDataOrgBinaryLowByteFirst = 1;
constexpr BYTE kUnitsMillimetre = 1;
// GPTR memory is zero-filled, so a missing name becomes an empty string in a 510-byte buffer.
constexpr DWORD kNoNameBytes = 510;

// Maps the tray index to a PCL XL media source. Trays 4 to 6 get their own source only when their
// option setting is 1. Any other case, like tray 5 without the fourth cassette, falls back to
// source 1.
BYTE MediaSourceOf(const PrivateSettings& pv, int tray) {
  switch (tray) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 5;
    case 4: return pv.pvCassette3 == 1 ? 6 : 1;
    case 5: return pv.pvCassette4 == 1 ? 7 : 1;
    case 6: return pv.pvFeedCabinet == 1 ? 9 : 1;
    default: return 1;
  }
}

DevParams SinkParameters(const PDEV* pdev) {
  DevParams params{};
  params.hPrinter = pdev->hPrinter;
  params.bBooklet = BookletOn(pdev);
  // The booklet/reverse store is not made yet; DrvStartDoc creates it with
  // InitBooklet_Reverseprint.
  params.dwStoreCommand = BOOKLET_REVERSE_START_DOC;
  params.pBooklet_Reverse_Info = nullptr;
  params.bReverse = pdev->settings.pv.pvReverseOrder != 0;
  params.bNewEngine = pdev->settings.pv.pvNewEngine != 0;
  params.wDuplex = static_cast<WORD>(EffectiveDuplex(&pdev->settings));
  params.wPagesPerSheet = static_cast<WORD>(PagesPerSheet(pdev));
  return params;
}

// A copy of the document name, or of nothing (510 bytes) when none is given.
WCHAR* CopyDocumentName(const WCHAR* name) {
  DWORD length = name ? static_cast<DWORD>(lstrlenW(name)) : 0;
  // "Doc" gives length 3 and 8 bytes. GPTR zero-fills the buffer, which supplies the terminator
  // that std::copy does not write.
  DWORD cb = name ? (length + 1) * sizeof(WCHAR) : kNoNameBytes;
  auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, cb));
  if (copy && name) std::copy(name, name + length, copy);
  return copy;
}

}  // namespace

// Writes, in this order, the universal exit, the PJL commands, the language switch, the stream
// header, a session at the device resolution on both axes, and the data source.
void WriteJobStart(PDEV* pdev) {
  XlStream* s = pdev->pStream;
  HP_RawBytes(s, kUniversalExit, kUniversalExitLength);
  SendPJLCommands(pdev);
  HP_RawBytes(s, kEnterPclXl, kEnterPclXlLength);
  HP_StreamHeader(s, kProtocolClass, kProtocolRevision, "", 0);
  WORD units = static_cast<WORD>(pdev->resolution);
  HP_BeginSession(s, units, units, kMeasureInch, kErrorReportBackChannelAndPage);
  HP_OpenDataSource(s, kSourceTypeDefault, kDataOrgBinaryLowByteFirst);
}

// Closes the job in the reverse order of WriteJobStart.
void WriteJobEnd(PDEV* pdev) {
  XlStream* s = pdev->pStream;
  HP_CloseDataSource(s);
  HP_EndSession(s);
  HP_RawBytes(s, kUniversalExit, kUniversalExitLength);
}

BOOL BuildBeginPage(PDEV* pdev, BYTE orientation) {
  XlStream* s = pdev->pStream;
  if (!s) return FALSE;
  const DEVMODEW& dm = pdev->settings.dm;
  PrivateSettings& pv = pdev->settings.pv;
  const CurrentPaper& paper = pdev->paper;

  // The chosen tray is written back into the settings as an index counted from kSourceBase.
  pv.pvInputTray = LeGet(dm.dmDefaultSource) - kSourceBase;
  int tray = pv.pvInputTray;
  // cPages 0 means the first page of the document, which may come from its own tray.
  if (pdev->cPages == 0 && pv.pvFirstPageSourceOn != 0) tray = pv.pvFirstPageSource;
  BYTE mediaSource = MediaSourceOf(pv, tray);

  if (paper.widthMm > 0 && paper.lengthMm > 0) {
    WORD width = static_cast<WORD>(paper.widthMm), length = static_cast<WORD>(paper.lengthMm);
    if (pv.pvPrintToPaper != 0 && pv.pvPrintToPaperWidth != 0 && pv.pvPrintToPaperLength != 0 &&
        LeGet(dm.dmOrientation) == DMORIENT_LANDSCAPE) {
      // When fit-to-paper is set with landscape orientation, a 210 x 297 mm sheet is sent as 297 x
      // 210.
      std::swap(width, length);
    }
    HP_BeginPage_CustomMediaSize(s, orientation, width, length, kUnitsMillimetre, mediaSource);
  } else {
    HP_BeginPage_MediaSize(s, orientation, MediaSizeOf(paper.paperId), mediaSource);
  }
  return TRUE;
}

void WriteEndPage(PDEV* pdev) {
  const JobSettings& js = pdev->settings;
  // Copies below 1 are sent as 1.
  int copies = std::max<int>(1, LeGet(js.dm.dmCopies));
  bool collate = LeGet(js.dm.dmCollate) == DMCOLLATE_TRUE || js.pv.pvSort == 1;
  // Collated copies are made by the printer from the QTY of the header.
  HP_EndPage(pdev->pStream, static_cast<WORD>(collate && copies > 1 ? 1 : copies));
}

K460_API BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD) {
  XlTrace("Entering DrvStartDoc\n");
  PDEV* pdev = PdevOfSurface(pso);
  if (!bValidatePDEV(pdev)) {
    XlTrace("bValidatePDEV function failed \n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Frees the name from an earlier DrvStartDoc, such as one after a device reset, before it is
  // replaced.
  if (pdev->pDocName) GlobalFree(pdev->pDocName);
  pdev->pDocName = CopyDocumentName(pwszDocName);  // only kept; a missing copy changes nothing

  // Once pages are out, a reset keeps the existing stream, so the document continues on it.
  if (!pdev->pStream || pdev->cPages == 0) {
    // A stream left from before a reset that came ahead of the first page
    // starts over with the document.
    DiscardStream(pdev);
    DevParams params = SinkParameters(pdev);
    pdev->pStream = XlNewDriverStream(&params);
    if (!pdev->pStream) {
      XlTrace("Null Pointer to pstream\n");
      return FALSE;
    }
    SetStoreCommand(pdev, BOOKLET_REVERSE_START_DOC);
  }
  // The page store is made once per document: in store mode, before the first page, and only if
  // none exists yet.
  if (StoreMode(pdev) && pdev->cPages == 0 && !pdev->pStream->devParams.pBooklet_Reverse_Info) {
    if (!InitBooklet_Reverseprint(&pdev->pStream->devParams)) {
      XlTrace("InitBooklet_Reverseprint failed, Exiting DrvStartDoc\n");
      return FALSE;
    }
  }
  // Clearing the flag makes the job start be written again; DrvEndDoc writes the job end only when
  // the flag is set.
  if (pdev->cPages == 0) pdev->settings.pv.pvPjlSent = 0;
  XlTrace("Exiting DrvStartDoc\n");
  return TRUE;
}

K460_API BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  XlTrace("Entering DrvEndDoc\n");
  PDEV* pdev = PdevOfSurface(pso);
  if (!bValidatePDEV(pdev)) {
    XlTrace("bValidatePDEV function failed \n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!pdev->pStream) {
    XlTrace("Exiting DrvEndDoc, pdev->pStream is NULL\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool store = StoreMode(pdev);
  // An aborted document prints nothing: its stored pages go at once.
  if (store && (fl & ED_ABORTDOC)) FreeBooklet_Reverseprint(&pdev->pStream->devParams);
  // Pending output is flushed before the store command changes, so it is stored under the command
  // it was written with.
  if (store) {
    FlushForStore(pdev);
    SetStoreCommand(pdev, BOOKLET_REVERSE_END_PAGE);
  }
  // With 4 pages per sheet and 6 pages, 6 % 4 = 2 and the half-filled sheet is ended here; with 8
  // pages the last sheet has already ended.
  if (pdev->cPages % PagesPerSheet(pdev) != 0) WriteEndPage(pdev);  // the last sheet is incomplete

  if (pdev->pDocName) GlobalFree(pdev->pDocName);
  pdev->pDocName = nullptr;
  // Fonts are removed before the job end, so the RemoveFont commands are still inside the session.
  RemoveDownloadedFonts(pdev);

  if (store) {
    FlushForStore(pdev);
    HANDLE printer = pdev->hPrinter;
    // The store receives the printer handle before the end-of-document command.
    PassStoreCommand(pdev, BOOKLET_REVERSE_HANDLE_PRINTER, &printer, sizeof printer);
    SetStoreCommand(pdev, BOOKLET_REVERSE_END_DOC);
  }
  if (pdev->settings.pv.pvPjlSent != 0) WriteJobEnd(pdev);
  HP_FlushStream(pdev->pStream);  // in store mode: the trailer, which replays the stored pages
  // Outside booklet mode, the staged bytes are written to the printer handle here.
  if (!BookletOn(pdev)) FlushStream(&pdev->pStream->staging, pdev->pStream->devParams.hPrinter);
  // A store that lost pages must not pass for a printed document.
  DWORD storeError = PageStoreError(&pdev->pStream->devParams);
  DiscardStream(pdev);
  // With cPages at 0, the next DrvStartDoc makes a fresh stream and resends the job start.
  pdev->cPages = 0;
  XlTrace("Exiting DrvEndDoc\n");
  if (storeError != ERROR_SUCCESS) {
    SetLastError(storeError);
    return FALSE;
  }
  return TRUE;
}
