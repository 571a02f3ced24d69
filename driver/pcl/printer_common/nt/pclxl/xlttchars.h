// The glyphs of a downloaded font, each sent once: an outline font's glyph
// as its TrueType outline record (with the components of a composite
// glyph), a bitmap font's glyph as the engine's bitmap of it. The glyphs
// of one call go in one character block (BeginChar ... EndChar).
#pragma once

#include <optional>

#include "driver/pcl/printer_common/nt/pclxl/xldevice.h"
#include "driver/pcl/printer_common/nt/pclxl/xlsfnt.h"

class GlyphSender {
 public:
  GlyphSender(PDEV* pdev, FONTOBJ* pfo, TTDownloadEntry* entry, bool outline);
  // Sends the glyph unless it was sent before; FALSE when its bits cannot be had.
  BOOL Send(HGLYPH hg);
  // Ends the character block, if one was opened.
  void Close();

 private:
  bool Defined(ULONG index) const;
  void MarkDefined(ULONG index);
  void Open();
  void SendOutline(ULONG index, int depth);
  BOOL SendBitmap(HGLYPH hg);

  PDEV* pdev_;
  FONTOBJ* pfo_;
  TTDownloadEntry* entry_;
  bool outline_;
  bool open_ = false;
  std::optional<SfntView> font_;
};

// The character record of an outline glyph: format 1, class 0, the record's
// length + 4, the glyph index, the TrueType glyph record.
std::vector<BYTE> OutlineCharRecord(WORD glyphIndex, const BYTE* record, DWORD length);
// The character record of a bitmap glyph: format 0, class 0, left and top
// offsets, width, height, then the rows of ceil(width / 8) bytes.
std::vector<BYTE> BitmapCharRecord(const GLYPHBITS& bits);
