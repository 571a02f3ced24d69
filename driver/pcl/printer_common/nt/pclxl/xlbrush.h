// The brush the printer paints with: none, a solid gray level, or a pattern
// brush's raster pattern. A pattern brush without a realisation cannot be
// given to the printer; a call that needs it is left to the engine.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// A solid brush of this colour (0x00BBGGRR) in gray: SetColorSpace gray
// when the page is not in plain gray, SetBrushSource GrayLevel when the
// gray differs from the last one sent.
BOOL PCL_SetRGBColor(PDEV* pdev, ULONG color);

// Selects the application's brush: no brush gives NullBrush, a solid one
// its gray, a pattern brush its pattern downloaded (see XL_DownloadPattern).
// FALSE for a brush the printer cannot be given.
BOOL XL_SetBrushSource(PDEV* pdev, BRUSHOBJ* pbo, BYTE rop3);
