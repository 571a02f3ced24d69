// What the engine learns of a resident font: its IFIMETRICS and its kerning
// pairs, built from the row's metrics record once per device (from the
// device's pool) and kept with the row.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// None for a row without metrics or when memory runs out.
IFIMETRICS* XL_DeviceFontIfiMetrics(PDEV* pdev, ULONG row);

// The pairs in Unicode characters and metric units, closed by an all-zero
// pair; none for a row without metrics or when memory runs out.
FD_KERNINGPAIR* XL_DeviceFontKerning(PDEV* pdev, ULONG row);
