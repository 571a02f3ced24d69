/*
 * Answers questions about the printer's resident fonts by 1-based table row: names from a fixed
 * table, the selection string, symbol set, character range, pitch and widths. Rows below
 * XL_FIRST_JAPANESE_FONT read the metrics record loaded at enabling through XL_ReadPfm. Rows from
 * XL_FIRST_JAPANESE_FONT to XL_FONT_ROWS are answered from kJapanese alone. Row 0 is never valid.
 * Characters map to single-byte codes through code page 1252, and symbol faces also take
 * private-use codes.
 */
#include "driver/pcl/printer_common/nt/pclxl/xldevicefonts.h"

#include "driver/pcl/printer_common/nt/pclxl/xlpfm.h"

namespace {

// Indexed by row minus 1, so row 1 is the first entry; each second name is padded with spaces to
// 16 characters.
constexpr XlDeviceFontName kNames[XL_FONT_ROWS] = {
    {u"Coronet", "Coronet         "},
    {u"Antique Olive", "AntiqOlive      "},
    {u"Albertus Extra Bold", "Albertus      Xb"},
    {u"Albertus Medium", "Albertus      Md"},
    {u"Antique Olive Bold", "AntiqOlive    Bd"},
    {u"Antique Olive Italic", "AntiqOlive    It"},
    {u"Arial", "Arial           "},
    {u"Arial Bold", "Arial         Bd"},
    {u"Arial Bold Italic", "Arial       BdIt"},
    {u"Arial Italic", "Arial         It"},
    {u"AvantGarde-Book", "ITCAvantGard  Bk"},
    {u"AvantGarde-BookOblique", "ITCAvantGardBkOb"},
    {u"AvantGarde-Demi", "ITCAvantGard  Db"},
    {u"AvantGarde-DemiOblique", "ITCAvantGardDbOb"},
    {u"Bookman-Demi", "ITCBookman    Db"},
    {u"Bookman-DemiItalic", "ITCBookman  DbIt"},
    {u"Bookman-Light", "ITCBookman    Lt"},
    {u"Bookman-LightItalic", "ITCBookman  LtIt"},
    {u"CG Omega", "CG Omega        "},
    {u"CG Omega Bold", "CG Omega      Bd"},
    {u"CG Omega Bold Italic", "CG Omega    BdIt"},
    {u"CG Omega Italic", "CG Omega      It"},
    {u"CG Times", "CG Times        "},
    {u"CG Times Bold", "CG Times      Bd"},
    {u"CG Times Bold Italic", "CG Times    BdIt"},
    {u"CG Times Italic", "CG Times      It"},
    {u"Clarendon Condensed Bold", "Clarendon   CdBd"},
    {u"Courier", "Courier         "},
    {u"Courier Bold", "Courier       Bd"},
    {u"Courier Bold Italic", "Courier     BdIt"},
    {u"Courier Italic", "Courier       It"},
    {u"Courier-Bold", "CourierPS     Bd"},
    {u"Courier-BoldOblique", "CourierPS   BdOb"},
    {u"Courier-Oblique", "CourierPS     Ob"},
    {u"Garamond Antiqua", "Garamond Antiqua"},
    {u"Garamond Halbfett", "Garamond     Hlb"},
    {u"Garamond Kursiv", "Garamond    Krsv"},
    {u"Garamond Kursiv Halbfett", "Garamond KrsvHlb"},
    {u"Helvetica", "Helvetica       "},
    {u"Helvetica-Bold", "Helvetica     Bd"},
    {u"Helvetica-BoldOblique", "Helvetica   BdOb"},
    {u"Helvetica-Narrow", "Helvetica     Nr"},
    {u"Helvetica-Narrow-Bold", "Helvetica   NrBd"},
    {u"Helvetica-Narrow-BoldOblique", "Helvetica NrBdOb"},
    {u"Helvetica-Narrow-Oblique", "Helvetica   NrOb"},
    {u"Helvetica-Oblique", "Helvetica     Ob"},
    {u"Letter Gothic", "LetterGothic    "},
    {u"Letter Gothic Bold", "LetterGothic  Bd"},
    {u"Letter Gothic Italic", "LetterGothic  It"},
    {u"Marigold", "Marigold        "},
    {u"NewCenturySchlbk-Bold", "NwCentSchlbk  Bd"},
    {u"NewCenturySchlbk-BoldItalic", "NwCentSchlbkBdIt"},
    {u"NewCenturySchlbk-Italic", "NwCentSchlbk  It"},
    {u"NewCenturySchlbk-Roman", "NwCentSchlbk Rmn"},
    {u"Palatino-Bold", "Palatino      Bd"},
    {u"Palatino-BoldItalic", "Palatino    BdIt"},
    {u"Palatino-Italic", "Palatino      It"},
    {u"Palatino-Roman", "Palatino     Rmn"},
    {u"Symbol", "Symbol          "},
    {u"Times New Roman", "TimesNewRmn     "},
    {u"Times New Roman Bold", "TimesNewRmn   Bd"},
    {u"Times New Roman Bold Italic", "TimesNewRmn BdIt"},
    {u"Times New Roman Italic", "TimesNewRmn   It"},
    {u"Times-Bold", "Times         Bd"},
    {u"Times-BoldItalic", "Times       BdIt"},
    {u"Times-Italic", "Times         It"},
    {u"Times-Roman", "Times        Rmn"},
    {u"Univers Bold", "Univers       Bd"},
    {u"Univers Bold Italic", "Univers     BdIt"},
    {u"Univers Condensed Bold", "Univers     CdBd"},
    {u"Univers Condensed Bold Italic", "Univers   CdBdIt"},
    {u"Univers Condensed Medium", "Univers     CdMd"},
    {u"Univers Condensed Medium Italic", "Univers   CdMdIt"},
    {u"Univers Medium", "Univers       Md"},
    {u"Univers Medium Italic", "Univers     MdIt"},
    {u"Wingdings", "Wingdings       "},
    {u"ZapfChancery-MediumItalic", "ZapfChanceryMdIt"},
    {u"ZapfDingbats", "ZapfDingbats    "},
    {u"MS Mincho", "MS Mincho       "},
    {u"MS Gothic", "MS Gothic       "},
    {u"MS PMincho", "MS PMincho      "},
    {u"MS PGothic", "MS PGothic      "},
};

constexpr BYTE kShiftJisCharSet = 128;
// The em of the Japanese faces' fixed facts; half of it, 1024, is their average width.
constexpr LONG kMetricEm = 2048;

// The Japanese faces have no metrics resource: Shift-JIS text in the
// printer's Shift-JIS symbol set 19K, the single-byte characters half an em
// wide. (The resident faces take Windows Latin 1, 19U, from their metrics.)
struct JapaneseFace {
  const char* selection;
  BOOL bFixedPitch;
};
constexpr JapaneseFace kJapanese[] = {
    {"\x1B(19K\x1B(s0p0s0b28752T", TRUE},   // MS Mincho
    {"\x1B(19K\x1B(s0p0s0b28825T", TRUE},   // MS Gothic
    {"\x1B(19K\x1B(s1p0s0b28752T", FALSE},  // MS PMincho
    {"\x1B(19K\x1B(s1p0s0b28825T", FALSE},  // MS PGothic
};
constexpr WCHAR kJapaneseFirst = 0x0020, kJapaneseLast = 0xFFE5;

// The metrics record of row 1 .. 78, as loaded at enabling.
BOOL RowMetrics(const PDEV* pdev, ULONG row, XlPfm* pfm) {
  // Row 0 and the Japanese rows have no metrics; a row beyond the loaded count is refused before
  // pFontTable is indexed.
  if (!pdev || row == 0 || row >= XL_FIRST_JAPANESE_FONT || row > pdev->fonts.cLoadedFonts) return FALSE;
  if (!pdev->fonts.pFontTable) return FALSE;
  const DeviceFontRow& r = pdev->fonts.pFontTable[row];
  return XL_ReadPfm(r.pMetrics, r.cbMetrics, pfm);
}

}  // namespace

// The symbol test comes before the NUL test, so a symbol face's private-use code maps to its low
// byte, for example 0xF041 to 0x41. Any other character must convert to exactly one byte of code
// page 1252, or the result is FALSE and code is left unset.
BOOL XL_DeviceFontCode(WCHAR ch, BYTE charSet, BYTE* code) {
  if (!code) return FALSE;
  // Symbol faces also take the private-use codes that symbol fonts are written in.
  if (charSet == XL_SYMBOL_CHARSET && ch >= 0xF020 && ch <= 0xF0FF) {
    *code = static_cast<BYTE>(ch & 0xFF);
    return TRUE;
  }
  if (ch == 0) return FALSE;
  char byte = 0;
  BOOL usedDefault = FALSE;
  // usedDefault catches a character that would have been replaced by the default character, and
  // WC_NO_BEST_FIT_CHARS stops a look-alike substitute.
  if (WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &ch, 1, &byte, 1, nullptr, &usedDefault) != 1 || usedDefault) {
    return FALSE;
  }
  *code = static_cast<BYTE>(byte);
  return TRUE;
}

void XL_DeviceFontCharRange(BYTE charSet, BYTE firstCode, BYTE lastCode, WCHAR* first, WCHAR* last) {
  WCHAR low = 0xFFFF, high = 0;
  // The counter is unsigned and wider than a byte, so a lastCode of 255 still ends the loop;
  // firstCode above lastCode gives no pass.
  for (unsigned code = firstCode; code <= lastCode; ++code) {
    char byte = static_cast<char>(code);
    WCHAR wc = 0;
    // Bytes that code page 1252 cannot convert are skipped and do not widen the range.
    if (MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, &byte, 1, &wc, 1) != 1) continue;
    if (wc < low) low = wc;
    if (wc > high) high = wc;
  }
  // For symbol faces the upper end moves to the private-use code, for example 0xF0FF when lastCode
  // is 255.
  if (charSet == XL_SYMBOL_CHARSET) high = static_cast<WCHAR>(0xF000 | lastCode);
  *first = low <= high ? low : 0;
  *last = high;
}

const XlDeviceFontName* XL_DeviceFontName(ULONG row) {
  // Rows 0 and past XL_FONT_ROWS give null.
  if (row == 0 || row > XL_FONT_ROWS) return nullptr;
  return &kNames[row - 1];
}

WORD XL_SymbolSetOf(const char* selection) {
  // Parses ESC, '(', digits and a capital letter into number*32 + (letter - 64); for example 10U
  // gives 10*32 + 21 = 341.
  if (!selection || selection[0] != '\x1B' || selection[1] != '(') return 0;
  unsigned number = 0;
  const char* p = selection + 2;
  if (*p < '0' || *p > '9') return 0;
  for (; *p >= '0' && *p <= '9'; ++p) number = number * 10 + unsigned(*p - '0');
  // A missing prefix, no digits, a non-capital letter or a number over 2047 gives 0; the limit
  // keeps the result within a WORD (2047*32+26 = 65530).
  if (*p < 'A' || *p > 'Z' || number > 2047) return 0;
  return static_cast<WORD>(number * 32 + unsigned(*p - 64));
}

const char* XL_DeviceFontSelection(const PDEV* pdev, ULONG row) {
  // Japanese rows answer from kJapanese; other rows need readable metrics, or the result is null.
  if (row >= XL_FIRST_JAPANESE_FONT && row <= XL_FONT_ROWS) return kJapanese[row - XL_FIRST_JAPANESE_FONT].selection;
  XlPfm pfm;
  return RowMetrics(pdev, row, &pfm) ? pfm.selection : nullptr;
}

BOOL XL_DeviceFontFacts(const PDEV* pdev, ULONG row, XlDeviceFontFacts* pFacts) {
  if (!pFacts) return FALSE;
  if (row >= XL_FIRST_JAPANESE_FONT && row <= XL_FONT_ROWS) {
    const JapaneseFace& face = kJapanese[row - XL_FIRST_JAPANESE_FONT];
    *pFacts = {XL_SymbolSetOf(face.selection), kShiftJisCharSet, kJapaneseFirst, kJapaneseLast, face.bFixedPitch,
               kMetricEm / 2, kMetricEm};
    return TRUE;
  }
  XlPfm pfm;
  if (!RowMetrics(pdev, row, &pfm)) return FALSE;
  WCHAR first = 0, last = 0;
  // The Unicode range is derived from the metrics' first and last byte codes through
  // XL_DeviceFontCharRange.
  XL_DeviceFontCharRange(pfm.charSet, pfm.firstChar, pfm.lastChar, &first, &last);
  *pFacts = {XL_SymbolSetOf(pfm.selection), pfm.charSet, first, last, XL_PfmFixedPitch(pfm), pfm.avgWidth,
             static_cast<LONG>(pfm.emUnits)};
  return TRUE;
}

LONG XL_DeviceFontAdvance(const PDEV* pdev, ULONG row, WCHAR ch) {
  XlPfm pfm;
  // Rows without metrics, the Japanese rows included, give 0.
  if (!RowMetrics(pdev, row, &pfm)) return 0;
  BYTE code = 0;
  // A character with no code in the face, or with a zero width, falls back to the face's average
  // width.
  WORD width = XL_DeviceFontCode(ch, pfm.charSet, &code) ? XL_PfmWidth(pfm, code) : 0;
  return width ? width : pfm.avgWidth;
}
