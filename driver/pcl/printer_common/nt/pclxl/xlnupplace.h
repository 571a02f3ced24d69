// Where the logical page in a cell of an n-up sheet lands: its origin and
// scale, its rectangle on the sheet and the rectangle of its border, and for
// layouts that turn the sheet the sheet's orientation.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// Places a page into `cell` (of GetPageNumberForNUp; with 8 pages per
// sheet its position) for 1, 2, 4 and 8 pages per sheet. With 2 and 8
// pages *pOrientation receives the sheet's orientation (0 portrait, 1
// landscape). FALSE for any other count.
BOOL GetPageCoordinatesForNUp(const PDEV* pdev, int cell, PagePlacement* pPlacement, BYTE* pOrientation);
