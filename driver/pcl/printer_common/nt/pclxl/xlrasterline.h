// Thin lines in raster graphics mode. The engine draws the page band by
// band there; a cosmetic line of a solid colour is drawn by the printer
// instead, as one small rectangle per pixel step along the line's major
// axis, in page coordinates.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// Draws the path's lines (already flattened by the engine) with the
// brush's gray. Solid lines, and styled lines that start with a gap (the
// style's first two entries give the dash and the gap, as shares of a
// hundred steps). FALSE, for the engine to draw, for anything else: a
// complex clip, a pattern brush, an alternate or other styled line.
bool XL_StrokeInBands(PDEV* pdev, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, const LINEATTRS* pla, BYTE rop3);
