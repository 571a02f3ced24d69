// Stand-ins until the resident-font table lands: no resident font.
#include "driver/pcl/printer_common/nt/pclxl/xldevicefonts.h"

__attribute__((weak)) const XlDeviceFontName* XL_DeviceFontName(ULONG) { return nullptr; }
__attribute__((weak)) BOOL XL_DeviceFontFacts(const PDEV*, ULONG, XlDeviceFontFacts*) { return FALSE; }
__attribute__((weak)) LONG XL_DeviceFontAdvance(const PDEV*, ULONG, WCHAR) { return 0; }
