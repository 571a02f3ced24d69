/*
 * Builds, on first request, a row's IFIMETRICS and kerning pairs from its metrics resource,
 * allocating each from the PDEV's pool and storing the pointer in the row, so later calls return
 * the same block. Only rows from 1 up to the loaded count and below the Japanese rows are served.
 * Other rows, or metrics that fail to read, give null. The IFIMETRICS block carries its strings
 * behind the record: the face name as family, face and unique name, plus a style name from weight
 * and italic flag. Bytes become Unicode through code page 1252, or U+F0xx for symbol faces in the
 * kerning list.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlfontmetrics.h"

#include <cmath>
#include <cstring>

#include "driver/pcl/printer_common/nt/pclxl/xldevicefonts.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpfm.h"
#include "driver/pcl/printer_common/nt/pclxl/xlpool.h"

namespace {

// Pitch bits for the low nibble of jWinPitchAndFamily, fsSelection bits, and the PANOSE family and
// proportion values used below.
constexpr BYTE kFixedPitch = 1, kVariablePitch = 2;  // as LOGFONT's pitch
constexpr USHORT kSelItalic = 0x0001, kSelBold = 0x0020, kSelRegular = 0x0040;
constexpr BYTE kPanoseLatinText = 2, kPanoseScript = 3, kPanosePictorial = 5, kPanoseMonospaced = 9;
constexpr BYTE kFamilyScript = 0x40;
constexpr double kPi = 3.14159265358979323846;

// The metrics are parsed on every call, so even a row with a cached block needs readable metrics
// to be served.
DeviceFontRow* Row(PDEV* pdev, ULONG row, XlPfm* pfm) {
  XlFontState& f = pdev->fonts;
  if (row == 0 || row > f.cLoadedFonts || row >= XL_FIRST_JAPANESE_FONT || !f.pFontTable) return nullptr;
  DeviceFontRow& r = f.pFontTable[row];
  return XL_ReadPfm(r.pMetrics, r.cbMetrics, pfm) ? &r : nullptr;
}

const char16_t* StyleName(const XlPfm& pfm) {
  // Weight 600 is the bold threshold here and in fsSelection: 700 gives Bold, 400 Regular.
  bool bold = pfm.weight >= 600;
  if (bold && pfm.bItalic) return u"Bold Italic";
  if (bold) return u"Bold";
  return pfm.bItalic ? u"Italic" : u"Regular";
}

size_t Length(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Appends a string behind the record and returns its offset.
PTRDIFF Put(BYTE* base, size_t& at, const char16_t* s) {
  size_t bytes = (Length(s) + 1) * sizeof(char16_t);
  std::memcpy(base + at, s, bytes);
  PTRDIFF offset = static_cast<PTRDIFF>(at);
  at += bytes;
  return offset;
}

// Each byte is widened as unsigned, so bytes from 0x80 become U+0080 .. U+00FF instead of being
// sign-extended. The name is cut at XL_FACE_NAME_CHARS - 1 characters and always terminated.
void FillNames(const XlPfm& pfm, WCHAR* face) {
  int i = 0;
  for (; i < XL_FACE_NAME_CHARS - 1 && pfm.faceName[i]; ++i) face[i] = static_cast<unsigned char>(pfm.faceName[i]);
  face[i] = 0;
}

void FillCharacters(const XlPfm& pfm, IFIMETRICS* ifi) {
  ifi->chFirstChar = pfm.firstChar;
  ifi->chLastChar = pfm.lastChar;
  ifi->chDefaultChar = pfm.defaultChar;
  ifi->chBreakChar = pfm.breakChar;
  XL_DeviceFontCharRange(pfm.charSet, pfm.firstChar, pfm.lastChar, &ifi->wcFirstChar, &ifi->wcLastChar);
  // Bytes that code page 1252 cannot convert fall back to '?' for the default and a space for the
  // break character.
  char def = static_cast<char>(pfm.defaultChar), brk = static_cast<char>(pfm.breakChar);
  if (MultiByteToWideChar(1252, 0, &def, 1, &ifi->wcDefaultChar, 1) != 1) ifi->wcDefaultChar = u'?';
  if (MultiByteToWideChar(1252, 0, &brk, 1, &ifi->wcBreakChar, 1) != 1) ifi->wcBreakChar = u' ';
}

void FillLines(const XlPfm& pfm, IFIMETRICS* ifi) {
  // The Windows descender is a positive distance, while the Mac and typographic descenders, like
  // the sub- and superscript offsets and the underline position, take the opposite sign.
  const FWORD ascent = static_cast<FWORD>(pfm.ascent), descent = static_cast<FWORD>(XL_PfmDescent(pfm));
  ifi->fwdUnitsPerEm = static_cast<FWORD>(pfm.emUnits);
  ifi->fwdLowestPPEm = 1;
  ifi->fwdWinAscender = ifi->fwdMacAscender = ifi->fwdTypoAscender = ascent;
  ifi->fwdWinDescender = descent;
  ifi->fwdMacDescender = ifi->fwdTypoDescender = static_cast<FWORD>(-descent);
  ifi->fwdMacLineGap = ifi->fwdTypoLineGap = static_cast<FWORD>(pfm.externalLeading);
  ifi->fwdAveCharWidth = static_cast<FWORD>(pfm.avgWidth);
  ifi->fwdMaxCharInc = static_cast<FWORD>(pfm.maxWidth);
  ifi->fwdCapHeight = pfm.capHeight;
  ifi->fwdXHeight = pfm.xHeight;
  ifi->fwdSubscriptXSize = ifi->fwdSubscriptYSize = pfm.subscriptSize;
  ifi->fwdSubscriptYOffset = static_cast<FWORD>(-pfm.subscriptOffset);
  ifi->fwdSuperscriptXSize = ifi->fwdSuperscriptYSize = pfm.superscriptSize;
  ifi->fwdSuperscriptYOffset = static_cast<FWORD>(-pfm.superscriptOffset);
  ifi->fwdUnderscoreSize = pfm.underlineWidth;
  ifi->fwdUnderscorePosition = static_cast<FWORD>(-pfm.underlineOffset);
  ifi->fwdStrikeoutSize = pfm.strikeoutWidth;
  ifi->fwdStrikeoutPosition = pfm.strikeoutOffset;
  ifi->rclFontBox = {0, ascent, static_cast<LONG>(pfm.maxWidth), -descent};
}

void FillStyle(const XlPfm& pfm, LONG resolution, IFIMETRICS* ifi) {
  const bool fixed = XL_PfmFixedPitch(pfm);
  ifi->jWinCharSet = pfm.charSet;
  // The family comes from the upper nibble of the metrics; the pitch comes from the fixed-pitch
  // test, not the stored low bits.
  ifi->jWinPitchAndFamily = static_cast<BYTE>((pfm.pitchAndFamily & 0xF0) | (fixed ? kFixedPitch : kVariablePitch));
  ifi->usWinWeight = pfm.weight;
  ifi->flInfo = FM_INFO_TECH_OUTLINE_NOT_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_1BPP | FM_INFO_INTEGER_WIDTH |
                FM_INFO_RIGHT_HANDED | FM_INFO_90DEGREE_ROTATIONS | (fixed ? FM_INFO_CONSTANT_WIDTH : 0);
  ifi->fsSelection = static_cast<USHORT>((pfm.bItalic ? kSelItalic : 0) | (pfm.weight >= 600 ? kSelBold : 0));
  if (!ifi->fsSelection) ifi->fsSelection = kSelRegular;
  ifi->lItalicAngle = pfm.slant;
  ifi->ptlBaseline = {1, 0};
  ifi->ptlAspect = {resolution, resolution};
  // The caret leans with the slant.
  ifi->ptlCaret = {static_cast<LONG>(std::lround(-std::tan(pfm.slant / 10.0 * kPi / 180) * 1000)), 1000};
  std::memcpy(ifi->achVendId, "Unkn", 4);
  ifi->cKerningPairs = pfm.cKernPairs;
  // Symbol faces are pictorial, a script family is script, and anything else is Latin text.
  BYTE family = pfm.charSet == XL_SYMBOL_CHARSET ? kPanosePictorial
                : (pfm.pitchAndFamily & 0xF0) == kFamilyScript ? kPanoseScript
                                                               : kPanoseLatinText;
  ifi->panose.bFamilyType = family;
  ifi->panose.bProportion = fixed ? kPanoseMonospaced : 0;
}

}  // namespace

IFIMETRICS* XL_DeviceFontIfiMetrics(PDEV* pdev, ULONG row) {
  XlPfm pfm;
  DeviceFontRow* r = Row(pdev, row, &pfm);
  if (!r) return nullptr;
  if (r->pIfi) return r->pIfi;
  // The face name is written into the row first, because its length is measured on the next lines.
  FillNames(pfm, r->pFaceName);
  const char16_t* face = reinterpret_cast<const char16_t*>(r->pFaceName);
  const char16_t* style = StyleName(pfm);
  // The face name appears three times and the style once, each with its terminator. For example, a
  // 9-character face with "Bold" needs (3 × 10 + 5) × 2 = 70 bytes, and the total is rounded up to
  // a multiple of 8.
  size_t strings = (3 * (Length(face) + 1) + Length(style) + 1) * sizeof(char16_t);
  size_t total = (sizeof(IFIMETRICS) + strings + 7) / 8 * 8;
  auto* base = static_cast<BYTE*>(HEAPALLOC(pdev->pPool, total));
  if (!base) return nullptr;
  // Zero-filled, so every field the Fill functions leave alone reads 0.
  std::memset(base, 0, total);
  auto* ifi = reinterpret_cast<IFIMETRICS*>(base);
  ifi->cjThis = static_cast<ULONG>(total);
  size_t at = sizeof(IFIMETRICS);
  ifi->dpwszFamilyName = Put(base, at, face);
  ifi->dpwszStyleName = Put(base, at, style);
  ifi->dpwszFaceName = Put(base, at, face);
  ifi->dpwszUniqueName = Put(base, at, face);
  FillStyle(pfm, pdev->resolution, ifi);
  FillLines(pfm, ifi);
  FillCharacters(pfm, ifi);
  // Cached in the row and owned by the pool; later calls return this block unchanged.
  r->pIfi = ifi;
  return ifi;
}

FD_KERNINGPAIR* XL_DeviceFontKerning(PDEV* pdev, ULONG row) {
  XlPfm pfm;
  DeviceFontRow* r = Row(pdev, row, &pfm);
  if (!r) return nullptr;
  if (r->pKerning) return r->pKerning;
  // One slot more than the pairs for the all-zero terminator. Skipped pairs move the terminator
  // earlier and leave the trailing slots unused.
  auto* pairs = static_cast<FD_KERNINGPAIR*>(HEAPALLOC(pdev->pPool, sizeof(FD_KERNINGPAIR) * (pfm.cKernPairs + 1)));
  if (!pairs) return nullptr;
  DWORD n = 0;
  for (DWORD i = 0; i < pfm.cKernPairs; ++i) {
    XlPfmKernPair pair = XL_PfmKernPair(pfm, i);
    char bytes[2] = {static_cast<char>(pair.first), static_cast<char>(pair.second)};
    WCHAR wc[2] = {};
    // Symbol codes go to U+F000 plus the byte, as XL_DeviceFontCode accepts for symbol faces. For
    // other faces, a byte that code page 1252 leaves undefined drops the whole pair.
    if (pfm.charSet == XL_SYMBOL_CHARSET) {
      wc[0] = static_cast<WCHAR>(0xF000 | pair.first);
      wc[1] = static_cast<WCHAR>(0xF000 | pair.second);
    } else if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, bytes, 2, wc, 2) != 2) {
      continue;
    }
    pairs[n++] = {wc[0], wc[1], pair.amount};
  }
  pairs[n] = {0, 0, 0};
  r->pKerning = pairs;
  return pairs;
}
