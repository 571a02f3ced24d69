// The character state of the page (font, size, symbol set, angle, scale,
// bold value, shear, writing mode), each sent only when it differs from
// what the page already has (the device's text caches, forgotten at every
// page).
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

void XL_SetFont(PDEV* pdev, const char* name, DWORD cbName, FLOAT charSize, WORD symbolSet);
void XL_SetCharAngle(PDEV* pdev, SHORT angle);
void XL_SetCharScale(PDEV* pdev, FLOAT x, FLOAT y);
void XL_SetCharBoldValue(PDEV* pdev, FLOAT value);
void XL_SetCharShear(PDEV* pdev, FLOAT x, FLOAT y);
void XL_SetWritingMode(PDEV* pdev, BYTE mode);

// The simulations of a realised font as bold value and shear.
inline constexpr FLOAT XL_SIMULATED_BOLD = 0.015f;
inline constexpr FLOAT XL_SIMULATED_ITALIC_SHEAR = 0.31623f;
void XL_SetSimulations(PDEV* pdev, FLONG flFontType);

// The point size of the font x 256: the length of its em height in device
// space, in points.
LONG GetPointSize(PDEV* pdev, FONTOBJ* pfo);
// Character size in device units of a point-size measure: resolution x
// measure / 256 / 72.
FLOAT CharSizeOf(const PDEV* pdev, LONG pointSize);
