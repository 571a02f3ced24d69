// Copies in graphic enhance mode: a source without bits erases, a 24-bit
// source in transparent mode leaves the sheet showing through its white
// pixels, and any other copy uses the printer's enhance raster operation.
#pragma once

#include "driver/winnt/printer/src/km/sheet_drawing.h"

namespace k460::hbgraph {

// DrvCopyBits onto the sheet with hsGraphicEnhance set.
Transfer EnhanceCopy(HbDevice& device, const BlitCall& call);

}  // namespace k460::hbgraph
