/*
 * Each setter sends its PCL XL attribute only when the value differs from the copy kept in
 * pdev->cache, then stores the new value there, so repeated text calls with the same font, size,
 * angle, scale, bold value, shear or writing mode add nothing to the stream. GetPointSize measures
 * the font's em in device space as points x 256, and CharSizeOf turns that measure back into the
 * device-unit size that XL_SetFont sends.
 */
#include "driver/pcl/printer_common/nt/pclxl/xltextstate.h"

#include <cmath>
#include <cstring>

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"

void XL_SetFont(PDEV* pdev, const char* name, DWORD cbName, FLOAT charSize, WORD symbolSet) {
  XlGraphicsCache& c = pdev->cache;
  // The name is cut to fit the cache buffer with room for its terminator, so the name sent and the
  // name cached are the same bytes.
  cbName = std::min<DWORD>(cbName, sizeof c.szFontName - 1);
  // A font counts as current only when bFontKnown is set and name, length, size and symbol set all
  // match; any single change resends the whole SetFont.
  if (c.bFontKnown && std::strlen(c.szFontName) == cbName && std::memcmp(c.szFontName, name, cbName) == 0 &&
      c.charSize == charSize && c.symbolSet == symbolSet)
    return;
  HP_SetFont(pdev->pStream, reinterpret_cast<const BYTE*>(name), cbName, charSize, symbolSet);
  std::memcpy(c.szFontName, name, cbName);
  c.szFontName[cbName] = '\0';
  c.charSize = charSize;
  c.symbolSet = symbolSet;
  c.bFontKnown = TRUE;
}

void XL_SetCharAngle(PDEV* pdev, SHORT angle) {
  if (pdev->cache.charAngle == angle) return;
  HP_SetCharAngle(pdev->pStream, angle);
  pdev->cache.charAngle = angle;
}

void XL_SetCharScale(PDEV* pdev, FLOAT x, FLOAT y) {
  // NaN fails `x > 0`, so NaN, infinities, zero and negatives all become 1; a division by zero in
  // the caller's ratio therefore sends an unscaled font.
  if (!(x > 0) || !std::isfinite(x)) x = 1.0f;  // a scale of 0 (or none) is no scale
  if (!(y > 0) || !std::isfinite(y)) y = 1.0f;
  if (pdev->cache.charScaleX == x && pdev->cache.charScaleY == y) return;
  HP_SetCharScale(pdev->pStream, x, y);
  pdev->cache.charScaleX = x;
  pdev->cache.charScaleY = y;
}

void XL_SetCharBoldValue(PDEV* pdev, FLOAT value) {
  if (pdev->cache.boldValue == value) return;
  HP_SetCharBoldValue(pdev->pStream, value);
  pdev->cache.boldValue = value;
}

void XL_SetCharShear(PDEV* pdev, FLOAT x, FLOAT y) {
  if (pdev->cache.shearX == x && pdev->cache.shearY == y) return;
  HP_SetCharShear_Real32(pdev->pStream, x, y);
  pdev->cache.shearX = x;
  pdev->cache.shearY = y;
}

void XL_SetWritingMode(PDEV* pdev, BYTE mode) {
  if (pdev->cache.writingMode == mode) return;
  HP_SetCharAttributes(pdev->pStream, mode);
  pdev->cache.writingMode = mode;
}

void XL_SetSimulations(PDEV* pdev, FLONG flFontType) {
  // Shear, bold value and angle are each set here, so a font without simulations clears what an
  // earlier font left behind.
  XL_SetCharShear(pdev, (flFontType & FO_SIM_ITALIC) ? XL_SIMULATED_ITALIC_SHEAR : 0.0f, 0.0f);
  XL_SetCharBoldValue(pdev, (flFontType & FO_SIM_BOLD) ? XL_SIMULATED_BOLD : 0.0f);
  XL_SetCharAngle(pdev, 0);
}

LONG GetPointSize(PDEV* pdev, FONTOBJ* pfo) {
  IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  XFORML m{};
  if (!ifi || !pxo || XFORMOBJ_iGetXform(pxo, &m) == 0xFFFFFFFF || pdev->resolution <= 0) return 0;
  const double em = ifi->fwdUnitsPerEm > 0 ? ifi->fwdUnitsPerEm : 2048;
  // The em-height vector (0, em) in device space, in 1/16 pixel.
  const double sixteenths = std::hypot(m.eM21 * em, m.eM22 * em) * 16.0;
  // Pixels x 256 is sixteenths x 16; dividing by pixels per point gives points x 256. Example: 100
  // device pixels of em at 600 dpi: 1600 x 16 x 72 / 600 = 3072, that is 12 points.
  return static_cast<LONG>(std::lround(sixteenths * 16.0 * 72.0 / pdev->resolution));
}

// Example: 3072 at 600 dpi gives 600 x 12 / 72 = 100 device units, the inverse of GetPointSize.
FLOAT CharSizeOf(const PDEV* pdev, LONG pointSize) {
  // Not rounded to whole points: the glyphs stand where the application
  // placed them, and a document's 9.5 points drawn at 10 would crowd them.
  return static_cast<FLOAT>(pdev->resolution * (pointSize / 256.0) / 72.0);
}
