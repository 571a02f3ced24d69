// The watermark: the job's line of text across the page in a resident face
// of the printer (never a downloaded one), turned by its angle, in its gray,
// centred on the page or moved by its offsets.
#include "driver/pcl/printer_common/nt/pclxl/xlwatermark.h"

#include <bit>
#include <cmath>
#include <string_view>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlclip.h"
#include "driver/pcl/printer_common/nt/pclxl/xldevicefonts.h"
#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlgstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpaper.h"
#include "driver/pcl/printer_common/nt/pclxl/xltextstate.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr BYTE kRopUnderContent = 0xA8;
constexpr BYTE kRopOverContent = 0xFC;
constexpr UINT kJapaneseCodePage = 932;
constexpr LONG kCentred = 1;
const FLOAT kWatermarkItalicShear = std::bit_cast<FLOAT>(0x3E221965u);  // 0.1583

// The face FindFont matched: its table row, whether it came from the Japanese rows, and the facts
// that layout and font selection read.
struct WatermarkFont {
  ULONG row = 0;
  bool japanese = false;
  XlDeviceFontFacts facts{};
};

// Length runs to the first NUL or to room, whichever comes first, so a full buffer with no
// terminator stays in bounds.
std::u16string_view Text16(const WCHAR* text, size_t room) {
  size_t n = 0;
  while (n < room && text[n]) ++n;
  return {reinterpret_cast<const char16_t*>(text), n};
}

// The face among the Japanese faces (unless skipped), then the resident ones.
bool FindFont(const PDEV* pdev, std::u16string_view face, WatermarkFont* font) {
  // A row matches only when its face name equals the text and its facts can be had; otherwise the
  // search moves on.
  auto match = [&](ULONG row) {
    const XlDeviceFontName* name = XL_DeviceFontName(row);
    return name && face == name->face && XL_DeviceFontFacts(pdev, row, &font->facts);
  };
  // A setting of 1 skips the Japanese rows, XL_FIRST_JAPANESE_FONT through XL_FONT_ROWS; resident
  // rows start at 1, so row 0 is never tried.
  if (pdev->settings.pv.pvWatermarkSkipJapaneseFaces != 1) {
    for (ULONG row = XL_FIRST_JAPANESE_FONT; row <= XL_FONT_ROWS; ++row) {
      if (match(row)) {
        font->row = row;
        font->japanese = true;
        return true;
      }
    }
  }
  for (ULONG row = 1; row < XL_FIRST_JAPANESE_FONT; ++row) {
    if (match(row)) {
      font->row = row;
      return true;
    }
  }
  return false;
}

// The style a resident face has already, from its PCL XL name.
bool NameHas(ULONG row, std::string_view part) {
  const XlDeviceFontName* name = XL_DeviceFontName(row);
  return name && std::string_view(name->pclName).find(part) != std::string_view::npos;
}
// A part found anywhere in the name counts, so a face already bold or italic is not simulated
// again in SelectWatermarkFont.
bool ResidentBold(ULONG row) { return NameHas(row, "Bd") || NameHas(row, "Db") || NameHas(row, "Xb") || NameHas(row, "Hlb"); }
bool ResidentItalic(ULONG row) { return NameHas(row, "It") || NameHas(row, "Ob") || NameHas(row, "Krsv"); }

// The printable page of the job's paper as it lies, at the device's resolution.
void PageExtent(const PDEV* pdev, LONG* width, LONG* height) {
  int index = FindPaperListIndex(LeGet(pdev->settings.dm.dmPaperSize));
  PaperRow row = DevicePaperRow(pdev, index >= 0 ? index : kCustomPaperRow);
  LONG w = row.printableWidth, h = row.printableHeight;
  if (LeGet(pdev->settings.dm.dmOrientation) == DMORIENT_LANDSCAPE) std::swap(w, h);
  // At 300 dpi the row's extent is halved, e.g. 4800 by 6600 becomes 2400 by 3300.
  if (pdev->resolution == 300) w /= 2, h /= 2;
  *width = w;
  *height = h;
}

// The text's character codes (code page 932, two-byte codes high byte
// first) and each character's advance turned by the angle; the sum of the
// advances is the text's length.
struct WatermarkRun {
  std::vector<WORD> codes;
  std::vector<SHORT> xs, ys;
  double length = 0;
};

WatermarkRun LayOut(const PDEV* pdev, const WatermarkRecord& wm, std::u16string_view text, const WatermarkFont& font,
                    double size, double c, double sn) {
  WatermarkRun run;
  for (size_t i = 0; i < text.size(); ++i) {
    double a = font.japanese ? double(i < std::size(wm.alAdvance) ? LONG(wm.alAdvance[i]) : 0)
                             : double(XL_DeviceFontAdvance(pdev, font.row, text[i])) * size / font.facts.emHeight;
    // Each advance is split into x and y steps by the angle, truncated toward zero; the y step
    // carries the negated sine.
    run.xs.push_back(static_cast<SHORT>(std::trunc(a * c)));
    run.ys.push_back(static_cast<SHORT>(-std::trunc(a * sn)));
    run.length += a;
    char bytes[4] = {};
    WCHAR w = text[i];
    int n = WideCharToMultiByte(kJapaneseCodePage, 0, &w, 1, bytes, sizeof bytes, nullptr, nullptr);
    // A two-byte result packs the lead byte high, a one-byte result stays as is, and anything
    // else, including a failed conversion returning 0, becomes '?'.
    run.codes.push_back(n == 2 ? static_cast<WORD>(static_cast<BYTE>(bytes[0]) << 8 | static_cast<BYTE>(bytes[1]))
                               : static_cast<WORD>(n == 1 ? static_cast<BYTE>(bytes[0]) : '?'));
  }
  return run;
}

// The character state of the watermark: style, angle, gray and font.
void SelectWatermarkFont(PDEV* pdev, const WatermarkRecord& wm, const WatermarkFont& font, double size, LONG angle) {
  XlStream* s = pdev->pStream;
  // Bold and italic are simulated only when asked for and the face lacks them; Japanese faces are
  // always simulated.
  if (wm.lBold != 0 && (font.japanese || !ResidentBold(font.row))) XL_SetCharBoldValue(pdev, XL_SIMULATED_BOLD);
  if (wm.bItalic != 0 && (font.japanese || !ResidentItalic(font.row)))
    XL_SetCharShear(pdev, kWatermarkItalicShear, 0.0f);
  XL_SetCharAngle(pdev, static_cast<SHORT>(angle));
  HP_SetColorSpace(s, XL_COLOR_SPACE_GRAY);
  pdev->cache.colorSpace = XL_COLOR_SPACE_GRAY;
  pdev->cache.bPalette = FALSE;
  // Only the low byte of the gray level is used, e.g. 300 becomes 44; the brush is resent only
  // when it differs from the cache.
  const int gray = static_cast<int>(LONG(wm.lGrayLevel) & 0xFF);
  if (pdev->cache.brushGray != gray) {
    HP_SetBrushSource_GrayLevel(s, static_cast<BYTE>(gray));
    pdev->cache.brushGray = gray;
  }
  const XlDeviceFontName* name = XL_DeviceFontName(font.row);
  XL_SetFont(pdev, name->pclName, XL_PCL_FONT_NAME_CHARS, static_cast<FLOAT>(size), font.facts.symbolSet);
  if (pdev->cache.writingMode == 1) XL_SetWritingMode(pdev, 0);
  XL_SetCharScale(pdev, 1.0f, 1.0f);
}

}  // namespace

BOOL DrawWatermark(PDEV* pdev) {
  const PrivateSettings& pv = pdev->settings.pv;
  const WatermarkRecord& wm = pv.pvWatermark;
  const std::u16string_view text = Text16(wm.szText, std::size(wm.szText));
  WatermarkFont font;
  // Empty text or an unknown face draws nothing yet still reports success.
  if (text.empty() || !FindFont(pdev, Text16(wm.szFaceName, std::size(wm.szFaceName)), &font)) return TRUE;
  XlStream* s = pdev->pStream;
  XL_SetROP(pdev, pv.pvWatermarkLayer != 0 ? kRopUnderContent : kRopOverContent);
  // Points to device dots at 72 points an inch, e.g. 48 pt at 600 dpi gives 400.
  const double size = static_cast<double>(wm.lFontSize) * pdev->resolution / 72.0;
  LONG W = 0, H = 0;
  PageExtent(pdev, &W, &H);
  // A diagonal follows the page, rounded to whole degrees: W 2400, H 3300 gives about 53.97, so
  // 54; zero width falls back to lAngle.
  const LONG angle = wm.lDiagonal != 0 && W > 0
                         ? static_cast<LONG>(std::floor(std::atan(double(H) / W) * 180 / 3.1415926535 + 0.5))
                         : static_cast<LONG>(wm.lAngle);
  // The advances turn by the angle in radians of a coarser pi.
  const double radians = angle * 3.142857 / 180;
  const double c = std::cos(radians), sn = std::sin(radians);
  const WatermarkRun run = LayOut(pdev, wm, text, font, size, c, sn);

  pdev->cache.clipKind = XL_STATE_UNKNOWN;
  XL_SetClipToPage(pdev);
  // The cursor is set at the page centre before the CTM reset and origin move; the text is then
  // placed relative to it.
  HP_SetCursor(s, XlShort(W / 2), XlShort(H / 2));
  const PagePlacement& p = pdev->placement;
  HP_SetPageDefaultCTM(s);
  HP_SetPageOrigin(s, XlShort((p.rclPage.left + p.rclPage.right) / 2), XlShort((p.rclPage.top + p.rclPage.bottom) / 2));
  XL_SetCharShear(pdev, 0.0f, 0.0f);
  HP_SetPageScale(s, p.scaleX, p.scaleY);
  SelectWatermarkFont(pdev, wm, font, size, angle);
  // X and Y span the turned text box, its length along the baseline and the size across it; at
  // angle 0, X is the length and Y the size.
  const LONG X = static_cast<LONG>(std::trunc(run.length * c - size * sn));
  const LONG Y = static_cast<LONG>(std::trunc(size * c + run.length * sn));
  // Centred shifts by -X/2 and +Y/2; otherwise offsets are percents of half the page, e.g.
  // lOffsetX 50 on W 2400 adds 600.
  if (wm.lPosition == kCentred) {
    HP_SetCursorRel(s, XlShort(-X / 2), XlShort(Y / 2));
  } else {
    HP_SetCursorRel(s, XlShort(W * LONG(wm.lOffsetX) / 200 - X / 2), XlShort(Y / 2 - H * LONG(wm.lOffsetY) / 200));
  }
  HP_Text_UInt16XY(s, run.codes.data(), run.xs.data(), run.ys.data(), static_cast<DWORD>(run.codes.size()));
  // The default CTM and the placement origin are restored so drawing after the watermark uses the
  // normal page frame.
  HP_SetPageDefaultCTM(s);
  HP_SetPageOrigin(s, XlShort(p.ptlOrigin.x), XlShort(p.ptlOrigin.y));
  return TRUE;
}
