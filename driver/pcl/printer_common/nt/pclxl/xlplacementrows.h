// The rows of the paper table that place a logical page: the sheet being
// printed, the paper the application draws on, and the output paper of
// fit-to-paper. Each is the row as the page lies (turned in landscape).
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

bool LandscapeJob(const PDEV* pdev);
// The sheet: the device's current paper (a paper not in the list is read
// as Letter; a custom size is its own row).
PaperRow SheetRow(const PDEV* pdev);
// The paper the application draws on: the settings' paper or custom size.
PaperRow DrawingPaperRow(const PDEV* pdev);
// The output paper of fit-to-paper, or its custom size.
PaperRow OutputPaperRow(const PDEV* pdev);
// The 600-dpi row at the device's resolution.
PaperRow RowAtResolution(const PaperRow& row, LONG resolution);
// A 600-dpi length at the device's resolution.
LONG LengthAtResolution(LONG pixels600, LONG resolution);
