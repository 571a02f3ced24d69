// The path writer: an engine path (28.4 fixed point) as PCL XL path
// operators in whole device pixels. Each subpath starts with SetCursor;
// lines go as LineRelPath (signed bytes when every step fits, else signed
// 16-bit steps), curves as BezierPath, closed figures end with CloseSubPath.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// Whether a path within these bounds (device pixels) can be written: every
// coordinate a signed 16-bit value, and so every step between two points.
// A path that does not fit is the engine's to draw, as the pixels it covers.
bool XL_PathFitsPrinter(const RECTL& bounds);

// With geometric line attributes the pen width is set again before each
// run of lines, for the run's direction under the transform `pxo`.
// FALSE for a curve record whose point count is not a multiple of three.
BOOL XL_WritePath(PDEV* pdev, PATHOBJ* ppo, XFORMOBJ* pxo = nullptr, const LINEATTRS* pla = nullptr);
