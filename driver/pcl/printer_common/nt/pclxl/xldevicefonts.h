// The printer's resident fonts as the text code selects them: rows 1 to 78
// are offered to applications as device fonts (their metrics are resources
// of type 258 of xlgraph), rows 79 to 82 are four Japanese faces used only
// when a Japanese TrueType face is substituted.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

inline constexpr ULONG XL_FIRST_JAPANESE_FONT = 79;
inline constexpr ULONG XL_FONT_ROWS = 82;
inline constexpr DWORD XL_PCL_FONT_NAME_CHARS = 16;
inline constexpr BYTE XL_SYMBOL_CHARSET = 2;

// Face name offered to applications and the 16-character PCL XL font name
// (padded with spaces, no terminator counted) of row 1 .. 82.
struct XlDeviceFontName {
  const char16_t* face;
  char pclName[XL_PCL_FONT_NAME_CHARS + 1];
};
const XlDeviceFontName* XL_DeviceFontName(ULONG row);  // none outside 1 .. 82

// What the text code needs of a row, from its metrics resource (rows 1 to
// 78) or its own fixed values (rows 79 to 82). FALSE for a row without one.
struct XlDeviceFontFacts {
  WORD symbolSet;      // from the selection string: number x 32 + (letter - 64); "19K" gives 619
  BYTE charSet;        // 0 ANSI, 2 symbol, 128 Shift-JIS, 255 OEM
  WCHAR firstChar;     // the first and last character the face has
  WCHAR lastChar;
  BOOL bFixedPitch;
  LONG avgWidth;       // in metric units (2048 a em)
  LONG emHeight;       // 2048
};
BOOL XL_DeviceFontFacts(const PDEV* pdev, ULONG row, XlDeviceFontFacts* pFacts);

// The advance of `ch` in row `row` (1 .. 78) in metric units (2048 a em);
// the average width for a character outside the face's width table.
LONG XL_DeviceFontAdvance(const PDEV* pdev, ULONG row, WCHAR ch);

// The PCL symbol set of a font-selection string that begins with the
// symbol-set command ("\x1B(19K" gives 619); 0 for any other string.
WORD XL_SymbolSetOf(const char* selection);

// The PCL font-selection string of a row (from its metrics for rows 1 to 78),
// without pitch and height; none for a row without one.
const char* XL_DeviceFontSelection(const PDEV* pdev, ULONG row);

// The code of `ch` in a resident face of character set `charSet` (Windows
// Latin 1; symbol faces also take U+F020 .. U+F0FF). FALSE when the face has no code for it.
BOOL XL_DeviceFontCode(WCHAR ch, BYTE charSet, BYTE* code);

// The lowest and highest Unicode character of the codes firstCode .. lastCode.
void XL_DeviceFontCharRange(BYTE charSet, BYTE firstCode, BYTE lastCode, WCHAR* first, WCHAR* last);
