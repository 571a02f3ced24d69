// How the text of a DrvTextOut call is printed: with a resident font of the
// printer (a device font the application chose, or a resident face
// substituted for a TrueType one), or with the application's font
// downloaded (as outline or bitmap, or drawn glyph by glyph as images in
// the graphics TrueType mode).
#pragma once

#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

enum class XlFontKind {
  Downloaded = 1,  // the application's font, downloaded
  Device = 2,      // a resident font (rows 1 .. 78)
  Japanese = 3,    // a Japanese resident face (rows 79 .. 82) for a Japanese TrueType face
};

struct XlTextFont {
  XlFontKind kind = XlFontKind::Downloaded;
  bool outline = true;  // Downloaded: scalable outline, else bitmaps of this size
  ULONG row = 0;        // Device and Japanese: the row of the device-font table
};

// The decision for the call's font and string (`glyphs`: every glyph of it).
XlTextFont DecideFontKind(PDEV* pdev, FONTOBJ* pfo, STROBJ* pstro, const std::vector<GLYPHPOS>& glyphs);

// Graphics TrueType mode: the glyphs are sent as images.
bool TextAsGraphics(const PDEV* pdev, const XlTextFont& font);

// Whether the character angle and scale can say the font's transform: the
// em turned and stretched along its baseline, but neither slanted nor
// mirrored (as a document's text matrix may have it).
bool TransformExpressible(FONTOBJ* pfo);

// The engine's glyphs go as images, since the printer would draw the
// font's outlines or a resident face under another transform than the
// application's. Bitmaps of a downloaded font are the engine's glyphs
// already, and a device font has no other glyphs.
bool GlyphsAsImages(FONTOBJ* pfo, const XlTextFont& font);
