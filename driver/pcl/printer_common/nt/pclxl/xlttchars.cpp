/*
 * Sends the glyphs of a downloaded font to the printer, each at most once per entry. GlyphSender
 * keeps a bit per glyph in the entry's DefinedGlyphs, opens a character block on the first glyph
 * it actually sends and closes it on Close, so a call whose glyphs are all known sends no block.
 * Outline glyphs are taken from the engine's TrueType file, with composite components sent as
 * well; bitmap glyphs come from the engine's rendered bits.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlttchars.h"

#include <cstring>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlemit.h"
#include "driver/pcl/printer_common/nt/pclxl/xltrace.h"

namespace {

constexpr DWORD kNoOutline = 0xFFFF;
constexpr int kMaxComponentDepth = 8;  // composites of composites, as fonts nest them at most

void Put16(std::vector<BYTE>& out, unsigned v) {
  out.push_back(static_cast<BYTE>(v >> 8));
  out.push_back(static_cast<BYTE>(v));
}

const BYTE* NameBytes(const TTDownloadEntry* e) { return reinterpret_cast<const BYTE*>(e->szPclName); }
DWORD NameLength(const TTDownloadEntry* e) { return static_cast<DWORD>(strnlen(e->szPclName, sizeof e->szPclName)); }

}  // namespace

std::vector<BYTE> OutlineCharRecord(WORD glyphIndex, const BYTE* record, DWORD length) {
  std::vector<BYTE> out = {0x01, 0x00};
  // The length field counts the glyph index and the length field itself: a 100-byte record gives
  // 104.
  Put16(out, length + 4);
  Put16(out, glyphIndex);
  out.insert(out.end(), record, record + length);
  return out;
}

std::vector<BYTE> BitmapCharRecord(const GLYPHBITS& bits) {
  std::vector<BYTE> out = {0x00, 0x00};
  Put16(out, static_cast<unsigned>(bits.ptlOrigin.x) & 0xFFFF);
  // The top offset is the negated origin y: an origin y of -12 is written as 12; negative values
  // keep their low 16 bits, so a left offset of -2 is written 0xFFFE.
  Put16(out, static_cast<unsigned>(-bits.ptlOrigin.y) & 0xFFFF);
  Put16(out, static_cast<unsigned>(bits.sizlBitmap.cx));
  Put16(out, static_cast<unsigned>(bits.sizlBitmap.cy));
  // Rows are taken from aj unpadded, ceil(width / 8) bytes each: 13 x 20 pixels give 2 x 20 = 40
  // bytes.
  const size_t rows = static_cast<size_t>((bits.sizlBitmap.cx + 7) / 8) * static_cast<size_t>(bits.sizlBitmap.cy);
  out.insert(out.end(), bits.aj, bits.aj + rows);
  return out;
}

GlyphSender::GlyphSender(PDEV* pdev, FONTOBJ* pfo, TTDownloadEntry* entry, bool outline)
    : pdev_(pdev), pfo_(pfo), entry_(entry), outline_(outline) {
  if (!outline) return;
  ULONG cbFile = 0;
  const BYTE* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(pfo, &cbFile));
  // Only face 0 of the file is opened; when no file or view is had, each glyph is marked without
  // outline.
  if (file) font_ = SfntView::Open(file, cbFile, 0);
}

// One bit per glyph, low bit first: glyph 10 is bit 2 of byte 1.
bool GlyphSender::Defined(ULONG index) const { return (entry_->DefinedGlyphs[index / 8] >> (index % 8)) & 1; }
void GlyphSender::MarkDefined(ULONG index) { entry_->DefinedGlyphs[index / 8] |= static_cast<BYTE>(1u << (index % 8)); }

void GlyphSender::Open() {
  if (open_) return;
  HP_BeginChar(pdev_->pStream, NameBytes(entry_), NameLength(entry_));
  open_ = true;
}

void GlyphSender::Close() {
  if (open_) HP_EndChar(pdev_->pStream);
  open_ = false;
}

BOOL GlyphSender::Send(HGLYPH hg) {
  // Handles beyond the entry's glyph count are ignored with success.
  if (hg >= entry_->cGlyphs || Defined(hg)) return TRUE;  // a handle the font does not have draws nothing
  // The glyph is marked before sending, so one that cannot be sent is not tried again.
  MarkDefined(hg);
  if (!outline_) return SendBitmap(hg);
  SendOutline(hg, 0);
  return TRUE;
}

// The glyph's outline record (glyph index = its handle), and the
// components it is made of; a glyph without outline is marked and not sent.
void GlyphSender::SendOutline(ULONG index, int depth) {
  const BYTE* record = nullptr;
  std::uint32_t length = 0;
  // The length limit keeps length + 4 within the 16-bit length field of the record.
  if (!font_ || !font_->GlyphRecord(index, &record, &length) || length == 0 || length > 0xFFFF - 4) {
    entry_->adwMappedIndex[index] = kNoOutline;
    return;
  }
  Open();
  std::vector<BYTE> data = OutlineCharRecord(static_cast<WORD>(index), record, length);
  HP_ReadChar(pdev_->pStream, static_cast<WORD>(index), data.data(), static_cast<DWORD>(data.size()));
  // Components below the depth limit are neither sent nor marked.
  if (depth >= kMaxComponentDepth) return;
  for (std::uint16_t component : CompositeComponents(record, length)) {
    // Marking before recursing stops a component that refers back to a glyph being sent.
    if (component >= entry_->cGlyphs || Defined(component)) continue;
    MarkDefined(component);
    SendOutline(component, depth + 1);
  }
}

BOOL GlyphSender::SendBitmap(HGLYPH hg) {
  GLYPHDATA* glyph = nullptr;
  if (FONTOBJ_cGetGlyphs(pfo_, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&glyph)) != 1 || !glyph ||
      !glyph->gdf.pgb) {
    // A glyph without bits (a space) has nothing to send.
    return TRUE;
  }
  const GLYPHBITS& bits = *glyph->gdf.pgb;
  if (bits.sizlBitmap.cx <= 0 || bits.sizlBitmap.cy <= 0) return TRUE;
  Open();
  std::vector<BYTE> data = BitmapCharRecord(bits);
  HP_ReadChar(pdev_->pStream, static_cast<WORD>(hg), data.data(), static_cast<DWORD>(data.size()));
  return TRUE;
}
