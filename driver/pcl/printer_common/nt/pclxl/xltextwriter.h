// Text once its font is selected: the character codes of a run of glyphs
// with the advance from each glyph to the next, at the character angle and
// scale of the font's transform; and the resident fonts' selection.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"
#include "driver/pcl/printer_common/nt/pclxl/xltextkind.h"

// SetFont with the row's PCL XL name, the font's size and the row's symbol
// set, and the simulations; FALSE for a row the printer does not have.
BOOL MakeDeviceFontEsc(PDEV* pdev, FONTOBJ* pfo, ULONG row);

// The run of glyphs: with a downloaded font the codes are the glyph
// handles (two bytes when the font has 256 glyphs or more); with a
// resident font they are `chars` (the run's characters) in code page 1252,
// or 932 for the Japanese faces.
BOOL DrawGlyphs(PDEV* pdev, FONTOBJ* pfo, const XlTextFont& font, const TTDownloadEntry* entry,
                const GLYPHPOS* glyphs, ULONG count, const char16_t* chars);

// Graphics TrueType mode: each glyph of the string as a one-bit image of
// the text's colour.
BOOL DownloadTextAsGraphics(PDEV* pdev, FONTOBJ* pfo, STROBJ* pstro, BRUSHOBJ* pboFore);
