/*
 * Small helpers over the device record. They check that the record is valid, find the device
 * behind a surface and build paper rows as the device sees them. They also read job settings,
 * route page-store commands through the stream and reset the per-page graphics cache. Settings are
 * read from pdev->settings.pv on every call, so a change by the driver takes effect at once.
 */
#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

#include <algorithm>

#include "driver/pcl/printer_common/nt/pclxl/xlpagestore.h"

BOOL bValidatePDEV(const PDEV* pdev) {
  // The null test comes first, so a missing record is rejected without being read; both signature
  // copies must match.
  return pdev && pdev->dwSignature == PCL_DEVICE_SIGNATURE && pdev->dwSignature2 == PCL_DEVICE_SIGNATURE;
}

PDEV* PdevOfSurface(const SURFOBJ* pso) { return pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr; }

PaperRow DevicePaperRow(const PDEV* pdev, int row) {
  // A missing device or a row outside 0 to kPaperRowCount-1 gives an empty PaperRow.
  if (!pdev || row < 0 || row >= kPaperRowCount) return {};
  bool landscape = row >= kLandscapeRowOffset;
  int portrait = landscape ? row - kLandscapeRowOffset : row;
  // The settings merge has already exchanged a custom width and length for
  // landscape: that row is filled as the page lies and is not turned again.
  if (portrait == kCustomPaperRow) return pdev->customRows[0];
  // Portrait rows past the standard list come from customRows, indexed from kCustomPaperRow, and
  // unlike the custom paper row they are turned for landscape.
  PaperRow result = portrait < kPaperListCount ? StandardPaperRow(portrait)
                                               : pdev->customRows[portrait - kCustomPaperRow];
  return landscape ? TurnedPaperRow(result) : result;
}

DWORD PagesPerSheet(const PDEV* pdev) {
  // Zero or negative pages per sheet count as 1.
  return static_cast<DWORD>(std::max<int32_t>(1, pdev->settings.pv.pvPagesPerSheet));
}

bool BookletOn(const PDEV* pdev) { return pdev->settings.pv.pvBookletBinding != 0; }

bool StoreMode(const PDEV* pdev) { return BookletOn(pdev) || pdev->settings.pv.pvReverseOrder != 0; }

void SetStoreCommand(PDEV* pdev, DWORD command) {
  pdev->dwStoreCommand = command;
  // The stream's copy is kept equal whenever a stream exists; without one only the device holds
  // the command.
  if (pdev->pStream) pdev->pStream->devParams.dwStoreCommand = command;
}

void FlushForStore(PDEV* pdev) {
  if (pdev->pStream && XlIsStoreMode(pdev->pStream)) HP_FlushStream(pdev->pStream);
}

void PassStoreCommand(PDEV* pdev, DWORD command, const void* pData, DWORD cbData) {
  if (!pdev->pStream) return;
  DevParams& params = pdev->pStream->devParams;
  if (params.pPageStore) {
    params.pPageStore->Booklet_Reverse_StoreData(&params, command, static_cast<const BYTE*>(pData), cbData, 0);
  }
}

bool RasterGraphics(const PDEV* pdev) { return pdev->settings.pv.pvGraphicsMode != 0; }

void ForgetGraphicsState(PDEV* pdev) {
  XlGraphicsCache& c = pdev->cache;
  // Value-initialising zeroes every field; then fields with a sentinel get it, because 0 is a real
  // value to send for them.
  c = XlGraphicsCache{};
  c.rop = c.brushGray = c.penGray = c.penWidth = c.fillMode = c.clipKind = c.colorSpace = c.writingMode =
      XL_STATE_UNKNOWN;
  c.charAngle = XL_CHAR_ANGLE_UNKNOWN;
  c.boldValue = -1.0f;
  c.shearX = c.shearY = XL_SHEAR_UNKNOWN;
}
