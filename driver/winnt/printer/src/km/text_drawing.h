// Text on the sheet: the opaque and extra rectangles of a text call, and
// the glyphs of raster fonts, each glyph's ink in the foreground colour with
// what lies around it kept.
#pragma once

#include "driver/winnt/printer/src/km/sheet_drawing.h"

namespace k460::hbgraph {

struct TextCall {
  SURFOBJ* target = nullptr;
  STROBJ* string = nullptr;
  FONTOBJ* font = nullptr;
  CLIPOBJ* clip = nullptr;
  RECTL* extra = nullptr;   // ended by an all-zero rectangle
  RECTL* opaque = nullptr;
  BRUSHOBJ* fore = nullptr;
  BRUSHOBJ* opaqueBrush = nullptr;
  MIX mix = 0;
};

// The ternary operation of a mix (R2 codes 1 to 16 in each byte) as a ROP4.
ROP4 Rop4OfMix(MIX mix);

// The opaque rectangle (pattern copy) and the extra rectangles (the
// foreground brush by the mix); mixes the driver cannot do go to the engine.
bool DrawTextRectangles(HbDevice& device, const TextCall& call);
// The glyphs of a raster font; false (ERROR_NOT_SUPPORTED) for any other font.
bool DrawRasterGlyphs(HbDevice& device, const TextCall& call);

}  // namespace k460::hbgraph
