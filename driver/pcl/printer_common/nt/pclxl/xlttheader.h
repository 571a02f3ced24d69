// The font headers of downloaded fonts: an outline font carries the
// TrueType tables the printer scales glyphs with ("GT" segment), a bitmap
// font only its resolution ("BR" segment).
#pragma once

#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// BeginFontHeader, the header in ReadFontHeader blocks, EndFontHeader.
// FALSE, sending nothing, when the font's file cannot be had or read.
BOOL SendOutlineHeader(PDEV* pdev, FONTOBJ* pfo, TTDownloadEntry* entry);
void SendBitmapHeader(PDEV* pdev, const TTDownloadEntry* entry);

// The header of an outline font from the face of a TrueType file: the
// 8-byte font header, the "GT" segment with a table directory of the
// required tables and their data, and the closing segment. Empty when the
// data is no TrueType font.
std::vector<BYTE> OutlineFontHeader(const BYTE* file, size_t size, ULONG face, WORD glyphCount);
