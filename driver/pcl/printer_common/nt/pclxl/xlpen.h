// Pens: the pen source (none, a solid gray, or a downloaded pattern), the
// pen's line attributes (width, joins, caps, miter limit, dashes), and the
// mix of a drawing call as the ternary operation the printer draws with.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// The ternary operation of a mix's foreground (R2 code, taken modulo 16);
// the background is not drawn with, a difference is only traced.
BYTE XL_RopOfMix(MIX mix);

// Selects the brush as the pen: no brush gives NullPen, a pattern brush its
// downloaded pattern, a solid one its gray (sent every time). FALSE for a
// pattern brush that has no realisation.
BOOL XL_SetPenSource(PDEV* pdev, BRUSHOBJ* pbo, BYTE rop3);
// The same, as the stroking calls select their pen.
BOOL SELECTPEN(PDEV* pdev, BRUSHOBJ* pbo, BYTE rop3);

// Width, joins, caps and dashes of the line attributes. Geometric widths
// are device units of the transform's scale at `angle` degrees.
void XL_SetLineAttributes(PDEV* pdev, const LINEATTRS* pla, XFORMOBJ* pxo);

// The pen width of a geometric line whose runs go at `angle` degrees
// (0 horizontal, 90 vertical): the width scaled by the transform, at least 1.
WORD TransformedPenWidth(FLOATL width, XFORMOBJ* pxo, LONG angle);
