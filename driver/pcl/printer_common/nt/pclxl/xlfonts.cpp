/*
 * Builds, carries over and empties a device's font state. CreateDownloadTable takes the download
 * ring from the device's pool; it must run before CopyDownloadTable, which copies nothing into a
 * new device without a table. LoadDeviceFontTable points each resident-font row at a metrics
 * resource of the loaded module, so the rows can be read only until ReleaseDeviceFontTable unloads
 * it. RemoveDownloadedFonts sends RemoveFont for each named entry and leaves the ring empty.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlfonts.h"

#include <cstring>

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"
#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpool.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

BOOL CreateDownloadTable(PDEV* pdev) {
  XlFontState& f = pdev->fonts;
  f.pDownloads = static_cast<TTDownloadEntry*>(HEAPALLOC(pdev->pPool, sizeof(TTDownloadEntry) * XL_DOWNLOAD_SLOTS));
  f.cDownloaded = 0;
  f.iNextDownload = 0;
  f.dwBudget = XL_DOWNLOAD_BUDGET;
  f.dwBudgetUsed = 0;
  return f.pDownloads != nullptr;
}

void LoadDeviceFontTable(PDEV* pdev) {
  XlFontState& f = pdev->fonts;
  f.cLoadedFonts = 0;
  f.hModule = LoadLibraryW(u"xlgraph");
  // Without the module the table is never allocated and cLoadedFonts stays 0.
  if (!f.hModule) return;
  // Every row is loaded, offered to applications or not: the watermark and
  // the substitution of TrueType faces print in resident fonts in any mode.
  f.pFontTable = static_cast<DeviceFontRow*>(HEAPALLOC(pdev->pPool, sizeof(DeviceFontRow) * (XL_DEVICE_FONT_COUNT + 1)));
  if (!f.pFontTable) return;
  // The row index is the resource ID, so row 0 is left unused.
  for (ULONG font = 1; font <= XL_DEVICE_FONT_COUNT; ++font) {
    HRSRC info = FindResourceW(f.hModule, MAKEINTRESOURCEW(font), MAKEINTRESOURCEW(XL_FONT_METRICS_RESOURCE));
    HGLOBAL data = info ? LoadResource(f.hModule, info) : nullptr;
    const void* metrics = data ? LockResource(data) : nullptr;
    DWORD cbMetrics = info ? SizeofResource(f.hModule, info) : 0;
    // Loading stops at the first gap: if font 40 has no metrics, rows 1 to 39 are filled and later
    // rows are ignored.
    if (!metrics || cbMetrics == 0) break;
    auto* name = static_cast<WCHAR*>(HEAPALLOC(pdev->pPool, sizeof(WCHAR) * XL_FACE_NAME_CHARS));
    if (!name) break;
    DeviceFontRow& row = f.pFontTable[font];
    row.pMetrics = static_cast<const BYTE*>(metrics);
    row.cbMetrics = cbMetrics;
    row.pFaceName = name;
    // Set only after the row is complete, so cLoadedFonts counts whole rows only.
    f.cLoadedFonts = font;
  }
}

void ReleaseDeviceFontTable(PDEV* pdev) {
  // Rows' pMetrics point into this module's resources and must not be read after this.
  if (pdev->fonts.hModule) FreeLibrary(pdev->fonts.hModule);
  pdev->fonts.hModule = nullptr;
}

namespace {

template <class T>
BOOL CopyArray(PDEV* pdevNew, T*& array, SIZE_T cb, const char* failure) {
  // A missing or empty array becomes null, which counts as success.
  if (!array || cb == 0) {
    array = nullptr;
    return TRUE;
  }
  void* copy = HEAPALLOC(pdevNew->pPool, cb);
  if (!copy) {
    XlTrace("%s", failure);
    return FALSE;
  }
  std::memcpy(copy, array, cb);
  // On a failed copy the field keeps the old device's pointer, so the caller must clear the table.
  array = static_cast<T*>(copy);
  return TRUE;
}

}  // namespace

BOOL CopyDownloadTable(const PDEV* pdevOld, PDEV* pdevNew) {
  const XlFontState& from = pdevOld->fonts;
  XlFontState& to = pdevNew->fonts;
  // Nothing to copy, a count out of range or a missing table leaves the new table as created and
  // succeeds.
  if (from.cDownloaded == 0 || from.cDownloaded > XL_DOWNLOAD_SLOTS || !from.pDownloads || !to.pDownloads) {
    return TRUE;
  }
  to.cDownloaded = from.cDownloaded;
  // Keeps the ring index within the slots: 7 becomes 2.
  to.iNextDownload = from.iNextDownload % XL_DOWNLOAD_SLOTS;
  to.dwBudget = from.dwBudget;
  to.dwBudgetUsed = from.dwBudgetUsed;
  for (ULONG i = 0; i < XL_DOWNLOAD_SLOTS; ++i) {
    TTDownloadEntry& entry = to.pDownloads[i];
    // The struct copy first takes the old pointers; CopyArray then replaces each one with a copy
    // from the new pool.
    entry = from.pDownloads[i];
    ULONG glyphs = entry.cGlyphs;
    // For 10 glyphs this copies 40 bytes of handles, (10+7)/8 = 2 bytes of bits and 40 bytes of
    // indices.
    if (!CopyArray(pdevNew, entry.phgVector, GlyphVectorBytes(glyphs), "HEAPALLOC  Failed For phgVector") ||
        !CopyArray(pdevNew, entry.DefinedGlyphs, DefinedGlyphBytes(glyphs), "HEAPALLOC Failed For DefinedGlyphs") ||
        !CopyArray(pdevNew, entry.adwMappedIndex, MappedIndexBytes(glyphs), "HEAPALLOC Failed For adwMappedIndex")) {
      // No entry may keep arrays of the old device, whose pool goes soon.
      std::memset(to.pDownloads, 0, sizeof(TTDownloadEntry) * XL_DOWNLOAD_SLOTS);
      to.cDownloaded = to.iNextDownload = to.dwBudgetUsed = 0;
      return FALSE;
    }
  }
  return TRUE;
}

void RemoveDownloadedFonts(PDEV* pdev) {
  XlFontState& f = pdev->fonts;
  if (f.pDownloads && pdev->pStream) {
    for (ULONG i = 0; i < f.cDownloaded && i < XL_DOWNLOAD_SLOTS; ++i) {
      const TTDownloadEntry& entry = f.pDownloads[i];
      if (entry.szPclName[0] == '\0') continue;  // a download that failed
      // strnlen stops at the buffer's end, so a name without a terminator is never overrun.
      HP_RemoveFont(pdev->pStream, reinterpret_cast<const BYTE*>(entry.szPclName),
                    static_cast<DWORD>(strnlen(entry.szPclName, sizeof entry.szPclName)));
    }
  }
  // The table is cleared even when there is no stream, so it is empty after every call.
  if (f.pDownloads) std::memset(f.pDownloads, 0, sizeof(TTDownloadEntry) * XL_DOWNLOAD_SLOTS);
  f.cDownloaded = 0;
  f.iNextDownload = 0;
  f.dwBudgetUsed = 0;
}
