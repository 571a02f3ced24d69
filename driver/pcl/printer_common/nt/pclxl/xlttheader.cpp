/*
 * Builds and sends the font headers of downloaded fonts. For an outline font OutlineFontHeader
 * copies the required TrueType tables found in the engine's font file into a new table directory,
 * behind a gdir entry, inside a GT block, and SendOutlineHeader wraps it in BeginFontHeader and
 * EndFontHeader under the entry's name. A bitmap font gets a short header with its glyph count and
 * the device resolution. Headers of 64 KB or more are sent in 32 KB pieces.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlttheader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xlsfnt.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr BYTE kFontFormat = 0;
constexpr const char* kRequiredTables[] = {"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"};
constexpr BYTE kClosingSegment[] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr size_t kOneBlock = 0x10000;  // data this long or longer goes in blocks
constexpr size_t kBlock = 0x8000;

void Put16(std::vector<BYTE>& out, unsigned v) {
  out.push_back(static_cast<BYTE>(v >> 8));
  out.push_back(static_cast<BYTE>(v));
}
void Put32(std::vector<BYTE>& out, std::uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}

void SendHeaderBytes(XlStream* s, const std::vector<BYTE>& bytes) {
  // Example: 70000 bytes go as 32768, 32768 and 4464.
  if (bytes.size() < kOneBlock) {
    HP_ReadFontHeader(s, bytes.data(), static_cast<DWORD>(bytes.size()));
    return;
  }
  for (size_t at = 0; at < bytes.size(); at += kBlock)
    HP_ReadFontHeader(s, bytes.data() + at, static_cast<DWORD>(std::min(kBlock, bytes.size() - at)));
}

const BYTE* NameBytes(const TTDownloadEntry* e) { return reinterpret_cast<const BYTE*>(e->szPclName); }
DWORD NameLength(const TTDownloadEntry* e) { return static_cast<DWORD>(strnlen(e->szPclName, sizeof e->szPclName)); }

// Where the table's bytes end in the file: at the next table's start, or
// for the file's last table at the end of the file when that lies further.
std::uint32_t ContributionEnd(const SfntView& font, const SfntTable& table) {
  // Padding up to the next table is kept, so each copied table stays as aligned as in the file.
  // Example: a table at 100 of length 50 with the next at 152 contributes 52 bytes.
  std::uint32_t end = table.offset + table.length;
  std::uint32_t next = 0xFFFFFFFF;
  for (const SfntTable& other : font.tables())
    if (other.offset > table.offset) next = std::min(next, other.offset);
  if (next != 0xFFFFFFFF) return std::max(next, end);
  return std::max<std::uint32_t>(static_cast<std::uint32_t>(font.size()), end);
}

}  // namespace

std::vector<BYTE> OutlineFontHeader(const BYTE* file, size_t size, ULONG face, WORD glyphCount) {
  auto font = SfntView::Open(file, size, face);
  if (!font) return {};
  std::vector<const SfntTable*> required;
  for (const char* tag : kRequiredTables)
    if (const SfntTable* t = font->Find(tag)) required.push_back(t);
  // Sorting by file offset makes the copied tables follow one another in the file's order.
  std::sort(required.begin(), required.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
  const std::uint32_t n = static_cast<std::uint32_t>(required.size());
  // 12 bytes of version and search fields plus 16 per directory entry, the gdir entry included: 12
  // + 16 x (n + 1). With all 7 tables that is 140.
  const std::uint32_t directory = 16 * n + 28;
  std::vector<std::uint32_t> lengths;
  std::uint32_t data = 0;
  for (const SfntTable* t : required) {
    lengths.push_back(ContributionEnd(*font, *t) - t->offset);
    data += lengths.back();
  }
  std::vector<BYTE> out = {0x00, 0x00, 0x00, 0x01, 0x01, 0x00};
  Put16(out, glyphCount);
  out.push_back('G');
  out.push_back('T');
  Put32(out, directory + data);
  Put32(out, font->version());
  Put16(out, n + 1);
  Put16(out, font->searchRange());
  Put16(out, font->entrySelector());
  Put16(out, font->rangeShift());
  for (char c : {'g', 'd', 'i', 'r'}) out.push_back(static_cast<BYTE>(c));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  std::uint32_t offset = directory;
  for (size_t i = 0; i < required.size(); ++i) {
    Put32(out, required[i]->tag);
    Put32(out, required[i]->checksum);
    Put32(out, offset);
    // The directory keeps the table's own length, while the offsets advance by the padded
    // contribution.
    Put32(out, required[i]->length);
    offset += lengths[i];
  }
  for (size_t i = 0; i < required.size(); ++i)
    out.insert(out.end(), file + required[i]->offset, file + required[i]->offset + lengths[i]);
  out.insert(out.end(), std::begin(kClosingSegment), std::end(kClosingSegment));
  return out;
}

BOOL SendOutlineHeader(PDEV* pdev, FONTOBJ* pfo, TTDownloadEntry* e) {
  ULONG cbFile = 0;
  const BYTE* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(pfo, &cbFile));
  if (!file || cbFile == 0) {
    XlTrace("FONTOBJ_pvTrueTypeFontFile error\n");
    return FALSE;
  }
  std::vector<BYTE> header = OutlineFontHeader(file, cbFile, 0, static_cast<WORD>(e->cGlyphs));
  if (header.empty()) return FALSE;
  // The cmap is checked on a second view of the same file; a font without a format 4 cmap keeps
  // kind 0.
  if (auto font = SfntView::Open(file, cbFile, 0)) {
    e->dwCmapKind = font->HasFormat4Cmap() ? 4 : 0;
    if (!e->dwCmapKind) XlTrace("Warning: MapCharCodesToGlyphIndex failed\n");
  }
  XlStream* s = pdev->pStream;
  HP_BeginFontHeader(s, NameBytes(e), NameLength(e), kFontFormat);
  SendHeaderBytes(s, header);
  HP_EndFontHeader(s);
  return TRUE;
}

void SendBitmapHeader(PDEV* pdev, const TTDownloadEntry* e) {
  XlStream* s = pdev->pStream;
  std::vector<BYTE> head = {0x00, 0x00, 0x00, 0x02, 0xFE, 0x00};
  Put16(head, e->cGlyphs);
  std::vector<BYTE> resolution = {'B', 'R', 0x00, 0x00, 0x00, 0x04};
  // The device resolution is written twice, once per axis.
  Put16(resolution, static_cast<unsigned>(pdev->resolution));
  Put16(resolution, static_cast<unsigned>(pdev->resolution));
  HP_BeginFontHeader(s, NameBytes(e), NameLength(e), kFontFormat);
  HP_ReadFontHeader(s, head.data(), static_cast<DWORD>(head.size()));
  HP_ReadFontHeader(s, resolution.data(), static_cast<DWORD>(resolution.size()));
  HP_ReadFontHeader(s, kClosingSegment, sizeof kClosingSegment);
  HP_EndFontHeader(s);
}
