#include "driver/pcl/printer_common/nt/pclxl/xltextkind.h"

#include <cmath>
#include <string>

#include "driver/pcl/printer_common/nt/pclxl/xldevicefonts.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

enum : DWORD { kTrueTypeAutomatic = 0, kTrueTypeOutline = 1, kTrueTypeBitmap = 2, kTrueTypeGraphics = 3 };
constexpr UINT kJapaneseCodePage = 932;

// The Japanese faces by their names in Latin letters and in Japanese.
struct JapaneseFace {
  const char16_t* latin;
  const char16_t* japanese;
  ULONG row;
};
constexpr JapaneseFace kJapaneseFaces[] = {
    {u"MS Mincho", u"\uFF2D\uFF33 \u660E\u671D", 79},
    {u"MS Gothic", u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", 80},
    {u"MS PMincho", u"\uFF2D\uFF33 \uFF30\u660E\u671D", 81},
    {u"MS PGothic", u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 82},
};

bool PageScaled(const PDEV* pdev) {
  const auto& pv = pdev->settings.pv;
  return pv.pvPagesPerSheet != 1 || pv.pvZoom != 100 || (pv.pvPrintToPaper != 0 && pv.pvFitToPaper != 0);
}

std::u16string FaceOf(FONTOBJ* pfo) {
  IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
  if (!ifi || ifi->dpwszFaceName <= 0 || static_cast<ULONG>(ifi->dpwszFaceName) >= ifi->cjThis) return {};
  const auto* face = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  std::u16string name;
  for (size_t i = 0; (ifi->dpwszFaceName + 2 * (i + 1)) <= ifi->cjThis && face[i]; ++i) name.push_back(face[i]);
  if (!name.empty() && name[0] == u'@') name.erase(0, 1);
  return name;
}

// The string's characters as the engine gave them.
std::u16string StringOf(STROBJ* pstro) {
  if (!pstro->pwszOrg) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(pstro->pwszOrg), pstro->cGlyphs);
}

// Whether some glyph handle of the string is its character: the engine
// then delivers characters, which a resident face cannot stand in for.
bool HandlesAreCharacters(const std::vector<GLYPHPOS>& glyphs, const std::u16string& text) {
  for (size_t i = 0; i < glyphs.size() && i < text.size(); ++i)
    if (glyphs[i].hg == text[i]) return true;
  return false;
}

// A character that code page 932 can only show as "?".
bool LostIn932(const std::u16string& text) {
  for (char16_t c : text) {
    if (c == u'?') continue;
    char bytes[4] = {};
    WCHAR w = c;
    int n = WideCharToMultiByte(kJapaneseCodePage, 0, &w, 1, bytes, sizeof bytes, nullptr, nullptr);
    if (n == 1 && bytes[0] == '?') return true;
  }
  return false;
}

// The first resident row of the face that holds every character and has a
// character set the printer's resident fonts use.
ULONG ResidentRow(const PDEV* pdev, const std::u16string& face, const std::u16string& text) {
  for (ULONG row = 1; row < XL_FIRST_JAPANESE_FONT; ++row) {
    const XlDeviceFontName* name = XL_DeviceFontName(row);
    XlDeviceFontFacts facts{};
    if (!name || face != name->face || !XL_DeviceFontFacts(pdev, row, &facts)) continue;
    if (facts.charSet != 0 && facts.charSet != 255 && facts.charSet != 2) continue;
    bool covered = true;
    for (char16_t c : text) covered = covered && c >= facts.firstChar && c <= facts.lastChar;
    if (covered) return row;
  }
  return 0;
}

}  // namespace

XlTextFont DecideFontKind(PDEV* pdev, FONTOBJ* pfo, STROBJ* pstro, const std::vector<GLYPHPOS>& glyphs) {
  const DWORD mode = pdev->settings.pv.pvTrueTypeMode;
  XlTextFont font;
  if ((pfo->flFontType & FO_TYPE_DEVICE) && mode == kTrueTypeAutomatic) {
    font.kind = XlFontKind::Device;
    font.row = pfo->iFace;
    return font;
  }
  font.outline = mode == kTrueTypeAutomatic || mode == kTrueTypeOutline || PageScaled(pdev);
  XlTrace(font.outline ? "TrueTypeMode - Outline\n" : "TrueTypeMode - Bitmap\n");
  if (!(pfo->flFontType & FO_TYPE_TRUETYPE)) {
    font.outline = false;  // raster and other outline fonts go as bitmaps
    return font;
  }
  const std::u16string text = StringOf(pstro);
  if (mode != kTrueTypeAutomatic || HandlesAreCharacters(glyphs, text)) return font;
  const std::u16string face = FaceOf(pfo);
  for (const JapaneseFace& j : kJapaneseFaces) {
    if (face != j.latin && face != j.japanese) continue;
    if (LostIn932(text)) return font;  // downloaded after all, without resident substitution
    font.kind = XlFontKind::Japanese;
    font.row = j.row;
    return font;
  }
  if (pdev->settings.pv.pvDeviceFontSubstitution == 1) {
    if (ULONG row = ResidentRow(pdev, face, text)) {
      XlTrace("Select Font - Device font over \n");
      font.kind = XlFontKind::Device;
      font.row = row;
    }
  }
  return font;
}

bool TextAsGraphics(const PDEV* pdev, const XlTextFont& font) {
  return font.kind == XlFontKind::Downloaded && !font.outline && pdev->settings.pv.pvTrueTypeMode == kTrueTypeGraphics;
}

bool TransformExpressible(FONTOBJ* pfo) {
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  XFORML m{};
  if (!pxo || XFORMOBJ_iGetXform(pxo, &m) == 0xFFFFFFFF) return true;
  // Where the em's baseline and its height go on the page (y down).
  const double bx = m.eM11, by = m.eM12, ux = m.eM21, uy = m.eM22;
  const double baseline = std::hypot(bx, by), height = std::hypot(ux, uy);
  if (baseline == 0 || height == 0) return false;
  const double cosine = (bx * ux + by * uy) / (baseline * height);  // 0: at right angles, not slanted
  const double turn = bx * uy - by * ux;  // negative: the height a quarter turn anticlockwise, not mirrored
  return std::fabs(cosine) < 1e-3 && turn < 0;
}

bool GlyphsAsImages(FONTOBJ* pfo, const XlTextFont& font) {
  if (pfo->flFontType & FO_TYPE_DEVICE) return false;
  if (font.kind == XlFontKind::Downloaded && !font.outline) return false;
  return !TransformExpressible(pfo);
}
