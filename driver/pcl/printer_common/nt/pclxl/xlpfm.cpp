/*
 * Reads a printer-font-metrics record in place. XL_ReadPfm checks the version word and the sizes,
 * copies the header and extended text metrics into an XlPfm, and keeps pointers into the caller's
 * data for the face name, the selection string, the width table and the kerning pairs. XL_PfmWidth
 * and XL_PfmKernPair then read those tables within the bounds XL_ReadPfm checked, so the data must
 * outlive the XlPfm. All numbers are little-endian.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlpfm.h"

#include <cstring>

namespace {

constexpr DWORD kHeaderSize = 117;
constexpr DWORD kExtensionSize = 30;
constexpr DWORD kExtTextMetricSize = 52;
constexpr DWORD kDriverInfoSize = 30;
constexpr DWORD kSelectionAt = 20;  // within the driver information
constexpr WORD kVersion = 0x0100;

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
SHORT Short(const BYTE* p) { return static_cast<SHORT>(Word(p)); }
DWORD Dword(const BYTE* p) { return Word(p) | (DWORD(Word(p + 2)) << 16); }

// A zero-terminated string at `offset` that ends within the record; else null.
const char* String(const BYTE* data, DWORD size, DWORD offset) {
  // Offset 0 means no string; memchr searches only up to the record's last byte, so a string
  // without a terminator inside the record gives null.
  if (offset == 0 || offset >= size) return nullptr;
  const void* end = std::memchr(data + offset, 0, size - offset);
  return end ? reinterpret_cast<const char*>(data + offset) : nullptr;
}

// Uses a subtraction so that offset + length cannot overflow a DWORD.
bool Fits(DWORD offset, DWORD length, DWORD size) { return offset <= size && length <= size - offset; }

void ReadHeader(const BYTE* d, XlPfm* p) {
  p->ascent = Word(d + 74);
  p->internalLeading = Word(d + 76);
  p->externalLeading = Word(d + 78);
  p->bItalic = d[80] != 0;
  p->weight = Word(d + 83);
  p->charSet = d[85];
  p->pixWidth = Word(d + 86);
  p->pixHeight = Word(d + 88);
  p->pitchAndFamily = d[90];
  p->avgWidth = Word(d + 91);
  p->maxWidth = Word(d + 93);
  p->firstChar = d[95];
  p->lastChar = d[96];
  // The header stores the default and break characters relative to firstChar, and the sum wraps
  // within a byte: firstChar 32 and a stored 95 give 127.
  p->defaultChar = static_cast<BYTE>(d[95] + d[97]);
  p->breakChar = static_cast<BYTE>(d[95] + d[98]);
}

void ReadExtTextMetric(const BYTE* e, XlPfm* p) {
  p->emUnits = Word(e + 12);
  p->capHeight = Short(e + 14);
  p->xHeight = Short(e + 16);
  p->slant = Short(e + 22);
  p->superscriptOffset = Short(e + 24);
  p->subscriptOffset = Short(e + 26);
  p->superscriptSize = Short(e + 28);
  p->subscriptSize = Short(e + 30);
  p->underlineOffset = Short(e + 32);
  p->underlineWidth = Short(e + 34);
  p->strikeoutOffset = Short(e + 44);
  p->strikeoutWidth = Short(e + 46);
  p->cKernPairs = Word(e + 48);
}

}  // namespace

BOOL XL_ReadPfm(const BYTE* data, DWORD size, XlPfm* pfm) {
  if (!data || !pfm || size < kHeaderSize + kExtensionSize || Word(data) != kVersion) return FALSE;
  // Filled in a local and copied out only on success, so a failed read leaves *pfm unchanged.
  XlPfm p{};
  p.data = data;
  p.size = size;
  ReadHeader(data, &p);
  if (p.lastChar < p.firstChar) return FALSE;
  p.faceName = String(data, size, Dword(data + 105));
  const BYTE* ext = data + kHeaderSize;
  DWORD etm = Dword(ext + 2), extent = Dword(ext + 6), pairs = Dword(ext + 14), info = Dword(ext + 22);
  if (!p.faceName || !Fits(etm, kExtTextMetricSize, size)) return FALSE;
  ReadExtTextMetric(data + etm, &p);
  if (p.emUnits == 0) return FALSE;
  // A missing or out-of-range width table is not an error: widths stays null and XL_PfmWidth
  // answers 0. For codes 32 to 255 the table needs 2 * 224 = 448 bytes.
  if (extent && Fits(extent, 2 * (DWORD(p.lastChar - p.firstChar) + 1), size)) p.widths = data + extent;
  if (pairs && Fits(pairs, 4 * p.cKernPairs, size)) {
    p.kernPairs = data + pairs;
  } else {
    p.cKernPairs = 0;
  }
  if (info && Fits(info, kDriverInfoSize, size)) p.selection = String(data, size, Dword(data + info + kSelectionAt));
  *pfm = p;
  return TRUE;
}

WORD XL_PfmWidth(const XlPfm& pfm, BYTE code) {
  if (!pfm.widths || code < pfm.firstChar || code > pfm.lastChar) return 0;
  // Code 65 with firstChar 32 reads the word at byte 2 * 33 = 66 of the table.
  return Word(pfm.widths + 2 * (code - pfm.firstChar));
}

XlPfmKernPair XL_PfmKernPair(const XlPfm& pfm, DWORD index) {
  if (!pfm.kernPairs || index >= pfm.cKernPairs) return {0, 0, 0};
  const BYTE* r = pfm.kernPairs + 4 * index;
  return {r[0], r[1], Short(r + 2)};
}
