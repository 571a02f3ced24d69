/*
 * Writes the text of one DrvTextOut call once its font is chosen. DrawGlyphs turns the run into
 * codes (glyph handles for a downloaded font, code-page bytes of the characters for a resident
 * one) and hands them to WriteText, which sets the character scale and angle from the font's
 * transform, places the cursor at the first glyph and sends each glyph's advance to the next.
 * MakeDeviceFontEsc selects a resident font, and DownloadTextAsGraphics instead sends every glyph
 * as a one-bit image in the text's gray. In raster graphics mode each y position is shifted by the
 * band offset.
 */
#include "driver/pcl/printer_common/nt/pclxl/xltextwriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xldevicefonts.h"
#include "driver/pcl/printer_common/nt/pclxl/xldownload.h"
#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgray.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xlrows.h"
#include "driver/pcl/printer_common/nt/pclxl/xltextstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr UINT kWesternCodePage = 1252;
constexpr UINT kJapaneseCodePage = 932;
constexpr BYTE kRopGlyphOverPage = 226;  // the glyph's set bits take the text colour, the rest keeps the page
constexpr double kPi = 3.14159265;

// The character angle of the font's transform, in whole degrees 0 .. 359.
// A component far smaller than the other counts as 0: the transform of a
// quarter turn carries rounding noise in it.
SHORT CharAngle(const XFORML& m) {
  const double m11 = m.eM11, m12 = m.eM12;
  // The threshold is relative to the larger component, so it works the same for tiny and huge
  // transforms.
  const double noise = 1e-6 * std::max(std::fabs(m11), std::fabs(m12));
  if (std::fabs(m12) <= noise) return m11 >= 0 ? 0 : 180;
  if (std::fabs(m11) <= noise) return m12 > 0 ? 270 : 90;
  // atan gives -90 .. 90; the 180 correction picks the half-plane of a negative m11. Example: m11
  // = -0.707, m12 = 0.707: atan = -45, so 360 + 45 - 180 = 225; m11 = 1, m12 = -1: 405, folded to
  // 45.
  double angle = 360 - std::floor(std::atan(m12 / m11) * 180 / kPi) - (m11 < 0 ? 180 : 0);
  // The double fmod folds any result, negative or over 360, into 0 .. 359.
  return static_cast<SHORT>(std::fmod(std::fmod(angle, 360) + 360, 360));
}

bool Vertical(FONTOBJ* pfo) { return (pfo->flFontType & FO_VERT_FACE) != 0; }

// Character scale and angle from the font's transform. Bitmap glyphs are
// the engine's, already drawn under the whole transform: neither again.
void CharacterTransform(PDEV* pdev, FONTOBJ* pfo, bool bitmapGlyphs) {
  if (bitmapGlyphs) {
    // Both are reset, not just left alone, because the cache may hold a previous font's scale or
    // angle.
    XL_SetCharScale(pdev, 1.0f, 1.0f);
    XL_SetCharAngle(pdev, 0);
    return;
  }
  XFORML m{};
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  // 0xFFFFFFFF marks a missing or failed transform; then neither scale nor angle is touched.
  ULONG kind = pxo ? XFORMOBJ_iGetXform(pxo, &m) : 0xFFFFFFFF;
  if (kind == GX_SCALE || kind == GX_GENERAL) {
    // The em's width over its height, along however the baseline turns.
    double x = Vertical(pfo) ? std::fabs(m.eM12 / m.eM21)
                             : std::hypot(m.eM11, m.eM12) / std::hypot(m.eM21, m.eM22);
    // Example: m11 = 2, m12 = 0, m21 = 0, m22 = 1 gives a scale of 2 in x and 1 in y; a zero
    // denominator gives an infinite or NaN ratio, which XL_SetCharScale turns into 1.
    XL_SetCharScale(pdev, static_cast<FLOAT>(x), 1.0f);
  }
  if (kind != 0xFFFFFFFF) XL_SetCharAngle(pdev, CharAngle(m));
}

// The glyphs' positions as advances from each to the next; the last is 0.
void Advances(const GLYPHPOS* glyphs, ULONG count, std::vector<SHORT>& x, std::vector<SHORT>& y) {
  x.assign(count, 0);
  y.assign(count, 0);
  // Only count - 1 advances are real; the last stays 0. Example: x positions 100, 130, 170 give
  // 30, 40, 0.
  for (ULONG i = 0; i + 1 < count; ++i) {
    x[i] = XlShort(glyphs[i + 1].ptl.x - glyphs[i].ptl.x);
    y[i] = XlShort(glyphs[i + 1].ptl.y - glyphs[i].ptl.y);
  }
}

void WriteText(PDEV* pdev, FONTOBJ* pfo, const GLYPHPOS* glyphs, ULONG count, const std::vector<WORD>& codes,
               bool twoBytes, bool bitmapGlyphs) {
  XlStream* s = pdev->pStream;
  CharacterTransform(pdev, pfo, bitmapGlyphs);
  // Only the starting cursor carries the band offset; the advances are differences and need none.
  const LONG dy = RasterGraphics(pdev) ? BandOffset(pdev) : 0;
  HP_SetCursor(s, XlShort(glyphs[0].ptl.x), XlShort(glyphs[0].ptl.y + dy));
  std::vector<SHORT> x, y;
  Advances(glyphs, count, x, y);
  // Because the last y advance is always 0, the run counts as level only when no glyph moves
  // vertically and the angle is 0; then the x-only text form is enough.
  bool level = pdev->cache.charAngle == 0;
  for (ULONG i = 1; i < count; ++i) level = level && y[i] == y[0];
  if (twoBytes) {
    if (level) HP_Text_UInt16(s, codes.data(), x.data(), count);
    else HP_Text_UInt16XY(s, codes.data(), x.data(), y.data(), count);
    return;
  }
  // Without twoBytes each code is narrowed to a byte.
  std::vector<BYTE> bytes(codes.begin(), codes.end());
  if (level) HP_Text_UByte(s, bytes.data(), x.data(), count);
  else HP_Text_UByteXY(s, bytes.data(), x.data(), y.data(), count);
}

// The characters in the code page: one code each, double-byte characters
// of code page 932 as their two bytes in one 16-bit code.
std::vector<WORD> CodesOf(const char16_t* chars, ULONG count, UINT codePage, bool* twoBytes) {
  std::vector<WORD> codes;
  *twoBytes = false;
  for (ULONG i = 0; i < count; ++i) {
    char bytes[4] = {};
    // A missing character array gives a '?' for every glyph, so the code count still equals the
    // glyph count.
    WCHAR w = chars ? chars[i] : u'?';
    int n = WideCharToMultiByte(codePage, 0, &w, 1, bytes, sizeof bytes, nullptr, nullptr);
    if (n == 2) {
      // The lead byte goes high: bytes 0x82, 0xA0 become 0x82A0. One such character switches the
      // whole run to 16-bit codes, single-byte characters then keeping values below 256.
      codes.push_back(static_cast<WORD>(static_cast<BYTE>(bytes[0]) << 8 | static_cast<BYTE>(bytes[1])));
      *twoBytes = true;
    } else {
      // A character the code page cannot convert becomes '?'.
      codes.push_back(n == 1 ? static_cast<BYTE>(bytes[0]) : '?');
    }
  }
  return codes;
}

// One glyph's bits as a one-bit direct image (rows padded to 4 bytes).
BOOL SendGlyphImage(PDEV* pdev, const GLYPHBITS& bits) {
  // Example: a glyph 13 pixels wide has 2 bytes of bits per row, padded to a stride of 4.
  const size_t rowBytes = static_cast<size_t>((bits.sizlBitmap.cx + 7) / 8);
  const size_t stride = (rowBytes + 3) / 4 * 4;
  const LONG width = bits.sizlBitmap.cx, height = bits.sizlBitmap.cy;
  // Width and height must fit the 16-bit image size fields.
  if (width > 0xFFFF || height > 0xFFFF) return FALSE;
  std::vector<BYTE> rows(stride * static_cast<size_t>(height));
  for (LONG y = 0; y < height; ++y)
    std::copy_n(bits.aj + rowBytes * static_cast<size_t>(y), rowBytes, rows.begin() + static_cast<ptrdiff_t>(stride * y));
  const WORD w = static_cast<WORD>(width), h = static_cast<WORD>(height);
  HP_BeginImage(pdev->pStream, {XL_COLOR_MAPPING_DIRECT, XL_COLOR_DEPTH_1, w, h, w, h});
  HP_ReadImage(pdev->pStream, {0, h, 0, 4, rows.data(), static_cast<DWORD>(rows.size())});
  HP_EndImage(pdev->pStream);
  return TRUE;
}

}  // namespace

BOOL MakeDeviceFontEsc(PDEV* pdev, FONTOBJ* pfo, ULONG row) {
  // Both the name table and the row's facts must know the row; a missing one returns FALSE before
  // anything is sent.
  const XlDeviceFontName* name = XL_DeviceFontName(row);
  XlDeviceFontFacts facts{};
  if (!name || !XL_DeviceFontFacts(pdev, row, &facts)) return FALSE;
  // The resident name is always sent at its fixed length XL_PCL_FONT_NAME_CHARS.
  XL_SetFont(pdev, name->pclName, XL_PCL_FONT_NAME_CHARS, CharSizeOf(pdev, pdev->fonts.lPointSize), facts.symbolSet);
  XL_SetSimulations(pdev, pfo->flFontType);
  return TRUE;
}

BOOL DrawGlyphs(PDEV* pdev, FONTOBJ* pfo, const XlTextFont& font, const TTDownloadEntry* entry,
                const GLYPHPOS* glyphs, ULONG count, const char16_t* chars) {
  if (count == 0) return TRUE;
  std::vector<WORD> codes;
  bool twoBytes = false;
  if (font.kind == XlFontKind::Downloaded) {
    XL_SetWritingMode(pdev, Vertical(pfo) ? 1 : 0);
    // Without an entry the codes are sent as single bytes.
    twoBytes = entry && entry->cGlyphs >= 256;
    for (ULONG i = 0; i < count; ++i) {
      if (glyphs[i].hg == 0xFFFF) {
        // Glyphs after an 0xFFFF handle are dropped, not skipped; if the first glyph is one,
        // nothing is drawn and TRUE is returned.
        count = i;  // a glyph the font cannot give ends the text
        break;
      }
      codes.push_back(static_cast<WORD>(glyphs[i].hg));
    }
    if (count == 0) return TRUE;
  } else {
    codes = CodesOf(chars, count, font.kind == XlFontKind::Japanese ? kJapaneseCodePage : kWesternCodePage, &twoBytes);
  }
  // Only downloaded bitmap fonts skip the transform's scale and angle.
  WriteText(pdev, pfo, glyphs, count, codes, twoBytes, font.kind == XlFontKind::Downloaded && !font.outline);
  return TRUE;
}

BOOL DownloadTextAsGraphics(PDEV* pdev, FONTOBJ* pfo, STROBJ* pstro, BRUSHOBJ* pboFore) {
  ULONG color = pboFore ? BRUSHOBJ_ulGetBrushColor(pboFore) : BRUSHOBJ_NOT_SOLID;
  // A brush that is not a solid colour prints at gray 255.
  const int gray = color == BRUSHOBJ_NOT_SOLID ? 255 : GetGray(color);
  XL_SelectGrayColorSpace(pdev);
  if (pdev->cache.brushGray != gray) {
    HP_SetBrushSource_GrayLevel(pdev->pStream, static_cast<BYTE>(gray));
    pdev->cache.brushGray = gray;
  }
  XL_SetROP(pdev, kRopGlyphOverPage);
  const LONG dy = RasterGraphics(pdev) ? BandOffset(pdev) : 0;
  STROBJ_vEnumStart(pstro);
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  BOOL more;
  do {
    more = STROBJ_bEnum(pstro, &count, &glyphs);
    // STROBJ_bEnum hands out the glyphs in batches; each batch is drawn before asking for the
    // next.
    for (ULONG i = 0; glyphs && i < count; ++i) {
      HGLYPH hg = glyphs[i].hg;
      GLYPHDATA* data = nullptr;
      if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
          !data->gdf.pgb) {
        XlTrace("FONTOBJ_cGetGlyphs IN DownloadTextAsGraphics\n");
        // A glyph whose bits cannot be had ends this batch only; the enumeration goes on with the
        // next batch.
        break;
      }
      const GLYPHBITS& bits = *data->gdf.pgb;
      if (bits.sizlBitmap.cx <= 0 || bits.sizlBitmap.cy <= 0) continue;
      // The image's corner is the glyph position plus the bitmap's origin, shifted by the band
      // offset in raster mode.
      HP_SetCursor(pdev->pStream, XlShort(glyphs[i].ptl.x + bits.ptlOrigin.x),
                   XlShort(glyphs[i].ptl.y + bits.ptlOrigin.y + dy));
      if (!SendGlyphImage(pdev, bits)) return FALSE;
    }
  } while (more && count);
  return TRUE;
}
