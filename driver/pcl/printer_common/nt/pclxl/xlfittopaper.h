// Printing a page drawn for one paper onto another (the output paper): at
// its own size from the output paper's margins, or fitted to the output
// paper's printable area, proportions kept and the slack shared out evenly.
#pragma once

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"

// Fit modes of pvFitToPaper.
inline constexpr int kFitModeNone = 0;
inline constexpr int kFitModeFit = 1;

// The origin, scale and rectangles of the page on the output paper.
void GetFitToPaperPageValues(const PDEV* pdev, PagePlacement* pPlacement);
