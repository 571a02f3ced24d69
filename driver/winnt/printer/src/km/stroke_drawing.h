// Strokes through the scratch sheet: the engine strokes the path in black
// or white into a one-bit bitmap over the scratch buffer, which is then
// merged onto the sheet. A white pen erases; a pattern pen strokes with the
// pattern; every other colour, black included, strokes black.
#pragma once

#include "driver/winnt/printer/src/km/device_instance.h"

namespace k460::hbgraph {

struct StrokeCall {
  SURFOBJ* target = nullptr;
  PATHOBJ* path = nullptr;
  CLIPOBJ* clip = nullptr;
  XFORMOBJ* xform = nullptr;
  BRUSHOBJ* pen = nullptr;
  POINTL* brushOrigin = nullptr;
  LINEATTRS* line = nullptr;
};

bool StrokeOnSheet(HbDevice& device, const StrokeCall& call);

}  // namespace k460::hbgraph
