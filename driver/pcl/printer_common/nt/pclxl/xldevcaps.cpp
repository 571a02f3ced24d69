// The capabilities and device information the driver reports for a device:
// paper geometry at the job's resolution, the printer's colour description
// and the default fonts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "driver/pcl/printer_common/nt/pclxl/xlpdev.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr ULONG kGdiInfoVersion = 0x400;
constexpr FLONG kTextCaps = 0x19EF;
constexpr ULONG kHalftonePattern16x16M = 15;
constexpr FLONG kVectorGraphicsCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL |
                                      GCAPS_WINDINGFILL | GCAPS_HALFTONE | GCAPS_HORIZSTRIKE | GCAPS_VERTSTRIKE |
                                      GCAPS_OPAQUERECT | GCAPS_ARBRUSHOPAQUE | GCAPS_SCREENPRECISION;
static_assert(kVectorGraphicsCaps == 0x200081DF);
// Curves are offered to the driver only in vector graphics mode.
constexpr FLONG kRasterGraphicsCaps = kVectorGraphicsCaps & ~GCAPS_BEZIERS;

// A length of the 600-dpi table at the device's resolution.
LONG AtResolution(const PDEV* pdev, LONG pixels600) {
  // The table is in 600-dpi pixels, so 4800 becomes 2400 at 300 dpi and 9600 at 1200 dpi; any
  // other resolution is taken as 600.
  if (pdev->resolution == 300) return pixels600 / 2;
  if (pdev->resolution == 1200) return pixels600 * 2;
  return pixels600;
}

// The job's scale in percent; a record without one prints at 100.
LONG ScalePercent(const PDEV* pdev) {
  // A zero or negative dmScale counts as 100, which also keeps the divisions by scale in
  // FillPclDevCaps from dividing by zero.
  SHORT scale = LeGet(pdev->settings.dm.dmScale);
  return scale > 0 ? scale : 100;
}

// Millimetres of the unprintable margin the capabilities leave out.
LONG MarginMm(LONG marginPixels600) {
  // The division is integer and happens before the floor, so for 200 pixels 101600/6000 gives 16,
  // and the floor of 16.55 keeps 16.
  return static_cast<LONG>(std::floor(static_cast<double>(marginPixels600 * 508 / 6000) + 0.55));
}

void FillLogFont(LOGFONTW& font, LONG height, BYTE pitchAndFamily, const WCHAR* face) {
  // Zeroing the whole record first leaves every unset field 0 and puts a terminator after the
  // copied face.
  font = LOGFONTW{};
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfCharSet = 1;
  font.lfPitchAndFamily = pitchAndFamily;
  // The face is cut at LF_FACESIZE-1 characters so the last slot stays the terminator; an empty
  // face leaves the name empty.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
}

}  // namespace

int SelectPaperRow(PDEV* pdev) {
  const DEVMODEW& dm = pdev->settings.dm;
  const PrivateSettings& pv = pdev->settings.pv;
  int landscape = LeGet(dm.dmOrientation) == DMORIENT_LANDSCAPE ? kLandscapeRowOffset : 0;

  // Both custom rows are refilled on every call, before the choice: row 1 gets the print-to-paper
  // size or an empty row, and row 0 gets the document's width and length.
  pdev->customRows[1] = pv.pvPrintToPaper ? CustomPaperRow(pv.pvPrintToPaperWidth, pv.pvPrintToPaperLength)
                                          : PaperRow{};
  LONG width = LeGet(dm.dmPaperWidth), length = LeGet(dm.dmPaperLength);
  pdev->customRows[0] = CustomPaperRow(width, length);
  // The custom row is chosen only when both sizes are non-zero and the row is usable; landscape
  // adds kLandscapeRowOffset to whichever row is chosen.
  if (width != 0 && length != 0 && IsUsablePaperRow(pdev->customRows[0])) return kCustomPaperRow + landscape;
  // A paper the table does not know is printed as Letter, the paper that
  // the PJL header and BeginPage name for it; never as an empty row.
  int index = FindPaperListIndex(LeGet(dm.dmPaperSize));
  // FindPaperListIndex's negative not-found result becomes row 0 here.
  return std::max(index, 0) + landscape;
}

void FillPclDevCaps(PDEV* pdev, GDIINFO* pGdiInfo) {
  // SelectPaperRow must run first, because it refreshes pdev->customRows, which DevicePaperRow
  // reads for the custom rows.
  PaperRow row = DevicePaperRow(pdev, SelectPaperRow(pdev));
  GDIINFO& g = *pGdiInfo;
  g = GDIINFO{};
  g.ulVersion = kGdiInfoVersion;
  g.ulTechnology = DT_RASPRINTER;

  LONG scale = ScalePercent(pdev);
  // Reported sizes shrink as scale grows: at 200 percent, 216 mm less a 6 mm margin reports
  // (216-6)*100/200 = 105 mm.
  LONG horzMm = (row.widthMm - MarginMm(row.leftMargin)) * 100 / scale;
  LONG vertMm = (row.heightMm - MarginMm(row.topMargin)) * 100 / scale;
  g.ulHorzSize = static_cast<ULONG>(horzMm);
  g.ulVertSize = static_cast<ULONG>(vertMm);
  g.ulHorzRes = static_cast<ULONG>(AtResolution(pdev, row.printableWidth));
  g.ulVertRes = static_cast<ULONG>(AtResolution(pdev, row.printableHeight));
  g.cBitsPixel = 1;
  g.cPlanes = 1;
  g.ulNumColors = 0xFFFFFF;
  g.flRaster = 0;
  // Logical pixels per inch follow the scale, rounded: 600 dpi at 150 percent gives 900, and 300
  // dpi at 33 percent gives floor(99+0.5) = 99.
  ULONG logPixels = static_cast<ULONG>(std::floor(pdev->resolution * scale / 100.0 + 0.5));
  g.ulLogPixelsX = g.ulLogPixelsY = logPixels;
  g.flTextCaps = kTextCaps;
  g.ulAspectX = g.ulAspectY = static_cast<ULONG>(pdev->resolution / 10);
  // At 600 dpi both aspects are 60 and the diagonal is 60*1414/1000 = 84 by integer division.
  g.ulAspectXY = g.ulAspectX * 1414 / 1000;
  g.xStyleStep = g.yStyleStep = 1;
  // The resolution divided by 25 and rounded: 600 gives 24, 300 gives 12, 1200 gives 48.
  g.denStyleStep = static_cast<LONG>(std::floor(pdev->resolution / 25.0 + 0.5));
  g.ptlPhysOffset = {AtResolution(pdev, row.leftMargin), AtResolution(pdev, row.topMargin)};
  g.szlPhysSize = {AtResolution(pdev, row.physicalWidth), AtResolution(pdev, row.physicalHeight)};
  g.ulNumPalReg = 256;

  COLORINFO& c = g.ciDevice;
  c.Red = {6700, 3300, 0};
  c.Green = {2100, 7100, 0};
  c.Blue = {1400, 800, 0};
  c.AlignmentWhite = {3127, 3290, 0};
  c.RedGamma = c.GreenGamma = c.BlueGamma = 20000;

  g.ulDevicePelsDPI = logPixels;
  g.ulPrimaryOrder = 0;
  g.ulHTPatternSize = kHalftonePattern16x16M;
  g.ulHTOutputFormat = HT_FORMAT_1BPP;
  g.flHTFlags = HT_FLAG_ADDITIVE_PRIMS;

  // The driver keeps the sizes it reported, so its surface matches ulHorzRes and ulVertRes.
  pdev->horzSizeMm = horzMm;
  pdev->vertSizeMm = vertMm;
  pdev->surfaceWidth = static_cast<LONG>(g.ulHorzRes);
  pdev->surfaceHeight = static_cast<LONG>(g.ulVertRes);
}

BOOL FillPclDevInfo(PDEV* pdev, DEVINFO* pDevInfo) {
  DEVINFO& d = *pDevInfo;
  d = DEVINFO{};
  d.flGraphicsCaps = RasterGraphics(pdev) ? kRasterGraphicsCaps : kVectorGraphicsCaps;
  // At 600 dpi this is -(6000/72) = -83; a negative lfHeight asks for character height rather than
  // cell height.
  LONG height = -(pdev->resolution * 10 / 72);  // a 10-point font
  FillLogFont(d.lfDefaultFont, height, 0x32, u"");
  FillLogFont(d.lfAnsiVarFont, height, 0x22, u"CG Times (WN)");
  FillLogFont(d.lfAnsiFixFont, height, 0x32, u"CG Times (WN)");
  d.cFonts = pdev->settings.pv.pvWatermarkIndex != 0 ? XL_DEVICE_FONT_COUNT : pdev->fonts.cDeviceFonts;
  d.iDitherFormat = BMF_24BPP;
  d.cxDither = d.cyDither = 0;

  // A palette from an earlier call is deleted before it is replaced. On failure hpalDefault holds
  // the null result and the caller gets FALSE.
  if (pdev->hpalDefault) EngDeletePalette(pdev->hpalDefault);
  pdev->hpalDefault = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  if (!pdev->hpalDefault) {
    XlTrace("EngCreatePalette");
    return FALSE;
  }
  d.hpalDefault = pdev->hpalDefault;
  return TRUE;
}
