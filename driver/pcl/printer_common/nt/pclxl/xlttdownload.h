// TrueType (and other engine) fonts downloaded to the printer as PCL XL
// fonts: scalable, with the font's own TrueType tables and glyph outlines,
// or as bitmaps of the realised size. A font goes once per document into
// one of five entries used as a ring; its glyphs are added as text needs
// them, each once.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// The entry of the font, downloaded now if it was not, with the glyphs of
// `glyphs` added; none when the font cannot be downloaded.
TTDownloadEntry* DownLoadFont(PDEV* pdev, FONTOBJ* pfo, const GLYPHPOS* glyphs, ULONG count, bool outline);

// Selects the entry's font (SetFont with its name and size, and for outline
// fonts the simulations) and sends the glyphs of `glyphs` it lacks.
BOOL AddCharsToFont(PDEV* pdev, FONTOBJ* pfo, TTDownloadEntry* entry, const GLYPHPOS* glyphs, ULONG count,
                    bool outline);

// The entry's PCL XL name: "OT" (outline) or "BM" (bitmap), the font's
// number in hexadecimal, the face name and the style ("OT:1a2b:Arial:b").
void ConstructTTFName(TTDownloadEntry* entry, bool outline);
