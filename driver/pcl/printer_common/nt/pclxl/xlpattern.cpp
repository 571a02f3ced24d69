/*
 * Turns pattern brushes into printer raster patterns. XL_RealizeBrush converts the pattern surface
 * once into an XlRealizedBrush, in memory the engine allocates and keeps with the brush.
 * XL_DownloadPattern reads that record back on each use. It loads the palette first when there is
 * one, then sends the rows as one uncompressed block.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlpattern.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlimage.h"
#include "driver/pcl/printer_common/nt/pclxl/xlrows.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr BYTE kPersistenceSession = 2;
constexpr BYTE kCompressNone = 0;
constexpr BYTE kPadBytesNone = 1;
// Patterns are cells of at most this many pixels a side (an engine brush is
// 8 x 8), so that three times the side still fits PCL XL's 16 bits.
constexpr DWORD kMaxPatternSide = 0xFFFF / 3;

// The colours of an indexed pattern's pixels, as the device's palette holds them.
std::vector<ULONG> PatternPalette(XLATEOBJ* pxlo, const XlRowFormat& format) {
  if (format.colorMapping != XL_COLOR_MAPPING_INDEXED || !pxlo || !(pxlo->flXlate & XO_TABLE) || !pxlo->pulXlate)
    return {};
  // The table is cut to the pixel depth: a 4-bit pattern with a 256-entry table keeps 16 colours.
  // An empty result stores the brush with no palette, and it is downloaded as direct.
  ULONG count = std::min<ULONG>(pxlo->cEntries, 1u << format.bitsPerPixel);
  return {pxlo->pulXlate, pxlo->pulXlate + count};
}

}  // namespace

BOOL XL_RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoPattern, XLATEOBJ* pxlo) {
  XlRowFormat format;
  if (!psoPattern || !psoPattern->pvScan0 || !XlRowFormatOf(psoPattern->iBitmapFormat, &format)) return FALSE;
  const LONG width = psoPattern->sizlBitmap.cx;
  const LONG height = psoPattern->sizlBitmap.cy;
  // Keeping each side within this limit keeps three times the side within a WORD when downloading:
  // 21845 * 3 = 65535.
  if (width <= 0 || height <= 0 || static_cast<DWORD>(width) > kMaxPatternSide ||
      static_cast<DWORD>(height) > kMaxPatternSide)
    return FALSE;
  const size_t rowBytes = XlRowBytes(format, static_cast<ULONG>(width));
  const size_t dataSize = rowBytes * static_cast<size_t>(height);
  const std::vector<ULONG> palette = PatternPalette(pxlo, format);
  // The size is summed in size_t and checked against 32 bits because the engine takes it as a
  // ULONG.
  const size_t total = sizeof(XlRealizedBrush) + dataSize + palette.size() * sizeof(ULONG);
  if (total > 0xFFFFFFFFu) return FALSE;
  auto* rb = static_cast<XlRealizedBrush*>(BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(total)));
  if (!rb) return FALSE;
  rb->width = static_cast<DWORD>(width);
  rb->height = static_cast<DWORD>(height);
  rb->colorDepth = format.colorDepth;
  rb->bitmapFlags = psoPattern->fjBitmap;
  rb->dataSize = static_cast<DWORD>(dataSize);
  rb->paletteCount = static_cast<DWORD>(palette.size());
  // With 64 bytes of rows and 16 entries, the palette starts at 97 and the record is 161 bytes, so
  // the palette ends where the allocation ends.
  rb->paletteOffset = static_cast<DWORD>(dataSize + sizeof(XlRealizedBrush));
  rb->patternId = XL_PATTERN_ID;
  const BYTE* scan0 = static_cast<const BYTE*>(psoPattern->pvScan0);
  for (LONG y = 0; y < height; ++y) {
    // Source rows lie lDelta apart from scan0, which is negative for a bottom-up surface. They are
    // stored packed in that same order, rowBytes each.
    XlConvertRow(format, scan0 + static_cast<ptrdiff_t>(y) * psoPattern->lDelta, 0, static_cast<ULONG>(width), false,
                 pxlo, rb->data + rowBytes * static_cast<size_t>(y), rowBytes);
  }
  if (!palette.empty())
    std::memcpy(reinterpret_cast<BYTE*>(rb) + rb->paletteOffset, palette.data(), palette.size() * sizeof(ULONG));
  return TRUE;
}

BOOL XL_DownloadPattern(PDEV* pdev, BRUSHOBJ* pbo, BYTE rop3) {
  const auto* rb = static_cast<const XlRealizedBrush*>(BRUSHOBJ_pvGetRbrush(pbo));
  if (!rb) {
    XlTrace("Exit XL_SetBrushSource : Null Realized Brush\n");
    return FALSE;
  }
  XlStream* s = pdev->pStream;
  BYTE colorMapping = XL_COLOR_MAPPING_DIRECT;
  if (rb->paletteCount) {
    // The palette is copied out of the packed record before use, since its offset need not be
    // aligned for a ULONG.
    std::vector<ULONG> palette(rb->paletteCount);
    std::memcpy(palette.data(), reinterpret_cast<const BYTE*>(rb) + rb->paletteOffset,
                palette.size() * sizeof(ULONG));
    if (!PCL_SetPalette(pdev, rb->paletteCount, palette.data())) return FALSE;
    colorMapping = XL_COLOR_MAPPING_INDEXED;
  }
  // Under "pattern copy" the cell is printed three times its size.
  const WORD scale = rop3 == ROP3_PATCOPY ? 3 : 1;
  // The source size is the pattern's and the destination size is scaled: an 8 x 8 cell prints as
  // 24 x 24 under pattern copy.
  XlImageHeader header{colorMapping,
                       static_cast<BYTE>(rb->colorDepth),
                       static_cast<WORD>(rb->width),
                       static_cast<WORD>(rb->height),
                       static_cast<WORD>(rb->width * scale),
                       static_cast<WORD>(rb->height * scale)};
  HP_BeginRastPattern(s, header, XL_PATTERN_ID, kPersistenceSession);
  HP_ReadRastPattern(s, {0, static_cast<WORD>(rb->height), kCompressNone, kPadBytesNone, rb->data, rb->dataSize});
  HP_EndRastPattern(s);
  return TRUE;
}
