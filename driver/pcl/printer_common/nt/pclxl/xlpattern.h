// Pattern brushes (hatches and application patterns): realised once per
// brush into a record the engine keeps, and downloaded to the printer as a
// raster pattern every time a call paints with one.
#pragma once

#include <cstddef>

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// Every pattern goes to the printer under this identifier; each use
// downloads it again, replacing the one before.
inline constexpr SHORT XL_PATTERN_ID = 10;

#pragma pack(push, 1)
// The realisation of a pattern brush, in memory the engine allocates
// (BRUSHOBJ_pvAllocRbrush): the header, the rows without padding, then the
// palette (when there is one) at `paletteOffset` from the record's start.
struct XlRealizedBrush {
  DWORD width;          // pattern size in pixels
  DWORD height;
  DWORD colorDepth;     // 0, 1 or 2: 1-, 4- or 8-bit pixels
  DWORD bitmapFlags;    // the pattern surface's flags, kept only
  DWORD dataSize;       // bytes of rows
  DWORD paletteCount;   // entries of the palette after the rows; 0 for direct gray
  DWORD paletteOffset;  // dataSize + sizeof(XlRealizedBrush)
  DWORD patternId;      // XL_PATTERN_ID
  BYTE data[1];         // the rows, then the palette (4 bytes per entry)
};
#pragma pack(pop)
static_assert(sizeof(XlRealizedBrush) == 33);
static_assert(offsetof(XlRealizedBrush, dataSize) == 16 && offsetof(XlRealizedBrush, paletteOffset) == 24 &&
              offsetof(XlRealizedBrush, data) == 32);

// Realises the pattern surface into the brush: 1-, 4- and 8-bit rows copied
// with the translation's colour table, 16- to 32-bit pixels as gray. FALSE
// for any other format or without memory.
BOOL XL_RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoPattern, XLATEOBJ* pxlo);

// Downloads the brush's pattern as raster pattern XL_PATTERN_ID (three
// times its size under the operation "pattern copy"). FALSE, sending
// nothing, when the brush has no realisation.
BOOL XL_DownloadPattern(PDEV* pdev, BRUSHOBJ* pbo, BYTE rop3);
