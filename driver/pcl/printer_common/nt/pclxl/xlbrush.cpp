/*
 * Turns a drawing call's brush into PCL XL brush-source operators. PCL_SetRGBColor sends a solid
 * gray and keeps it in the device's graphics cache, so a repeated colour sends nothing.
 * XL_SetBrushSource picks among no brush, a downloaded pattern and a solid colour.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlbrush.h"

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgray.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpattern.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

BOOL PCL_SetRGBColor(PDEV* pdev, ULONG color) {
  XL_SelectGrayColorSpace(pdev);
  int gray = GetGray(color);
  // The cache is trusted here, so any other brush source must set brushGray to XL_STATE_UNKNOWN.
  // Both non-solid branches of XL_SetBrushSource do, or the next solid gray would be wrongly
  // skipped.
  if (pdev->cache.brushGray != gray) {
    HP_SetBrushSource_GrayLevel(pdev->pStream, static_cast<BYTE>(gray));
    pdev->cache.brushGray = gray;
  }
  return TRUE;
}

BOOL XL_SetBrushSource(PDEV* pdev, BRUSHOBJ* pbo, BYTE rop3) {
  if (!pbo) {
    HP_SetBrushSource_NullBrush(pdev->pStream);
    pdev->cache.brushGray = XL_STATE_UNKNOWN;
    XlTrace("Exit XL_SetBrushSource : Null Brush\n");
    return TRUE;
  }
  if (pbo->iSolidColor == BRUSHOBJ_NOT_SOLID) {
    if (!XL_DownloadPattern(pdev, pbo, rop3)) return FALSE;
    HP_SetBrushSource_PatternSelectID(pdev->pStream, XL_PATTERN_ID);
    pdev->cache.brushGray = XL_STATE_UNKNOWN;
    XlTrace("Exit XL_SetBrushSource SUCCESS : USER_DEFINED_BRUSH\n");
    return TRUE;
  }
  ULONG color = BRUSHOBJ_ulGetBrushColor(pbo);
  if (color == BRUSHOBJ_NOT_SOLID) return FALSE;  // not a brush the engine made
  PCL_SetRGBColor(pdev, color);
  XlTrace("Exit XL_SetBrushSource SUCCESS : SOLID_COLOR_BRUSH\n");
  return TRUE;
}
