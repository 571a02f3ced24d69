// Font downloads written by the tests themselves: bitmap fonts from bit
// rows, and TrueType fonts taken from a real font file (its global tables
// into the "GT" segment, each glyph's "glyf" record into a character).
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/pclxl_render/xl_test_writer.h"

namespace k460::testing::xl {

// Writes the low `bytes` bytes of v, most significant first, so font data is big-endian while the
// Writer's own values are low byte first; for example v = 0x0102 with bytes = 2 gives 0x01, 0x02,
// and any higher bytes of v are dropped.
inline void PutBig(std::string& s, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Builds a segment as the two-character id, a 4-byte big-endian length, then the data; for example
// "BR" with 4 data bytes gives 10 bytes in all. Only the first two characters of id are read.
inline std::string Segment(const char* id, const std::string& data) {
  std::string s(id, 2);
  PutBig(s, static_cast<std::uint32_t>(data.size()), 4);
  return s + data;
}

// The explicit length of 6 is needed because the literal holds zero bytes, where the char*
// constructor would stop. This is the 0xFFFF id with length 0, appended after the last segment of
// both headers.
inline const std::string kNullSegment("\xFF\xFF\0\0\0\0", 6);

// The fixed part: format 0, orientation 0, symbol set, technology, variety 0, characters.
inline std::string FixedPart(std::uint16_t symbolSet, std::uint8_t technology, std::uint16_t chars) {
  // The two zero bytes are the format and the orientation. The fixed part is 8 bytes in all: those
  // two, the symbol set, one technology byte, one zero variety byte and the character count.
  std::string s(2, '\0');
  PutBig(s, symbolSet, 2);
  s += static_cast<char>(technology);
  s += '\0';
  PutBig(s, chars, 2);
  return s;
}

// The same resolution goes twice into the "BR" segment; the bitmap test shows the effect: at 200,
// the 4 × 4 bits of B come out as 2 × 2 pixels on a 100-dpi page.
inline std::string BitmapFontHeader(std::uint16_t resolution) {
  std::string res;
  PutBig(res, resolution, 2);
  PutBig(res, resolution, 2);
  return FixedPart(2, 254, 1) + Segment("BR", res) + kNullSegment;
}

// Rows as strings of '#' and '.', all of one width.
inline std::string BitmapCharData(int left, int top, const std::vector<std::string>& rows) {
  // rows.at(0) throws std::out_of_range on an empty list; every row is read up to the first row's
  // width.
  const std::size_t width = rows.at(0).size();
  // Two zero bytes come first, then left, top, width and height, each as 2 big-endian bytes; a
  // negative left or top goes in as its 16-bit two's complement.
  std::string s(2, '\0');
  PutBig(s, static_cast<std::uint16_t>(left), 2);
  PutBig(s, static_cast<std::uint16_t>(top), 2);
  PutBig(s, static_cast<std::uint32_t>(width), 2);
  PutBig(s, static_cast<std::uint32_t>(rows.size()), 2);
  for (const std::string& row : rows) {
    // Each row is padded to whole bytes, so a width of 6 or 8 takes 1 byte and a width of 9 takes
    // 2. Column x sets bit 0x80 >> (x % 8) of byte x / 8, leftmost pixel in the high bit; for
    // example "#.#.#.#." becomes 0xAA.
    std::string bytes((width + 7) / 8, '\0');
    for (std::size_t x = 0; x < width; ++x)
      if (row[x] == '#') bytes[x / 8] = static_cast<char>(bytes[x / 8] | (0x80 >> (x % 8)));
    s += bytes;
  }
  return s;
}

// Downloads a whole font: BeginFontHeader, the header in blocks of at most
// `block` bytes, EndFontHeader.
inline void DownloadHeader(Writer& w, const std::string& name, const std::string& header, std::size_t block = 0x8000) {
  w.UByteArray({name.begin(), name.end()}).Attr(at::FontName).UByte(0).Attr(at::FontFormat).Op(op::BeginFontHeader);
  // Splits the header into pieces of at most `block` bytes, each sent with its own length and
  // data. For example, a 10000-byte header with block 4000 goes as 4000, 4000 and 2000; an empty
  // header sends no ReadFontHeader.
  for (std::size_t at = 0; at < header.size(); at += block) {
    const std::string part = header.substr(at, block);
    // The length is cast to 16 bits, so `block` must stay within 65535; the default 0x8000 does.
    w.UInt16(static_cast<std::uint16_t>(part.size())).Attr(at::FontHeaderLength).Op(op::ReadFontHeader).Data(part);
  }
  w.Op(op::EndFontHeader);
}

inline void DownloadChars(Writer& w, const std::string& name, const std::map<std::uint16_t, std::string>& chars) {
  // All characters go inside one BeginChar/EndChar pair, and std::map sends them in ascending code
  // order.
  w.UByteArray({name.begin(), name.end()}).Attr(at::FontName).Op(op::BeginChar);
  for (const auto& [code, data] : chars) {
    w.UInt16(code).Attr(at::CharCode).UInt16(static_cast<std::uint16_t>(data.size())).Attr(at::CharDataSize);
    w.Op(op::ReadChar).Data(data);
  }
  w.Op(op::EndChar);
}

inline void SelectFont(Writer& w, const std::string& name, float size, std::uint16_t symbolSet) {
  // The name goes out byte for byte; the resident-font tests pad their names with spaces to 16
  // characters.
  w.UByteArray({name.begin(), name.end()}).Attr(at::FontName).Real32(size).Attr(at::CharSize);
  w.UInt16(symbolSet).Attr(at::SymbolSet).Op(op::SetFont);
}

// A TrueType font file read with the tests' own table reader.
class TrueTypeFile {
 public:
  // Reads the whole file; if it cannot be opened the string stays empty, tables_ stays empty, and
  // Ok() is false. The table count is at offset 4, and each 16-byte record from offset 12 holds
  // the tag, a checksum, the offset at +8 and the length at +12.
  explicit TrueTypeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    file_ = std::move(bytes).str();
    if (file_.size() < 12) return;
    for (unsigned i = 0; i < U16(4); ++i) {
      const std::size_t entry = 12 + 16 * i;
      // Maps each tag to its offset and length; if a tag appears twice, the later record wins.
      tables_[file_.substr(entry, 4)] = {U32(entry + 8), U32(entry + 12)};
    }
  }
  // These three tables are the ones Glyph reads.
  bool Ok() const { return tables_.count("glyf") && tables_.count("loca") && tables_.count("head"); }

  // "GT": a directory of the global tables (and "gdir"), offsets counted
  // from the directory's start, then the tables.
  std::string GlobalSegment() const {
    std::vector<std::string> tags;
    // Only the tables in this list that the file has are copied, and always in this order.
    for (const char* tag : {"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"})
      if (tables_.count(tag)) tags.push_back(tag);
    // The count includes the extra "gdir" record.
    const std::size_t n = tags.size() + 1;
    // Copies the file's first 4 bytes, then writes the count and six zero bytes, giving a 12-byte
    // header like the file's own.
    std::string dir = file_.substr(0, 4);
    PutBig(dir, static_cast<std::uint32_t>(n), 2);
    dir += std::string(6, '\0');
    std::string data;
    // Table data starts after the header and the n 16-byte records; with all seven tables, n = 8
    // and the first table sits at 12 + 128 = 140.
    std::size_t offset = 12 + 16 * n;
    // The "gdir" record has a zero checksum, a zero offset and a zero length, and no data of its
    // own.
    dir += "gdir" + std::string(12, '\0');
    for (const std::string& tag : tags) {
      const auto [at, length] = tables_.at(tag);
      dir += tag;
      PutBig(dir, 0, 4);
      PutBig(dir, static_cast<std::uint32_t>(offset + data.size()), 4);
      PutBig(dir, length, 4);
      data += file_.substr(at, length);
      // Pads each table to a multiple of 4 bytes so that the next offset is aligned: a 54-byte
      // table gets 2 zero bytes. The record keeps the unpadded length.
      data.append((4 - data.size() % 4) % 4, '\0');
    }
    return dir + data;
  }

  std::string Header() const { return FixedPart(1, 1, 256) + Segment("GT", GlobalSegment()) + kNullSegment; }

  std::string Glyph(unsigned id) const {
    const auto [loca, locaLength] = tables_.at("loca");
    // Reads the loca format as a signed 16-bit value at offset 50 of "head". A value of 1 means
    // 32-bit offsets; any other value means 16-bit entries that hold half the offset and are
    // doubled here.
    const bool longOffsets = S16(tables_.at("head").first + 50) == 1;
    const std::size_t start = longOffsets ? U32(loca + 4 * id) : 2 * U16(loca + 2 * id);
    const std::size_t end = longOffsets ? U32(loca + 4 * id + 4) : 2 * U16(loca + 2 * id + 2);
    // A glyph's bytes run from its loca entry to the next one, so a glyph with no outline, such as
    // a space, gives an empty string.
    return file_.substr(tables_.at("glyf").first + start, end - start);
  }

  // A character of class 0, or of class 1 with its own advance.
  std::string CharData(unsigned id, int advance = -1) const {
    const std::string glyph = Glyph(id);
    std::string s("\x01", 1);
    // The first byte is 1 and the second is the class: 0 without an advance, 1 with one.
    s += static_cast<char>(advance < 0 ? 0 : 1);
    const std::size_t metrics = advance < 0 ? 0 : 4;
    // The 16-bit size is the glyph length plus 4, plus 4 more for class 1; for example, a 100-byte
    // glyph in class 1 gives 108.
    PutBig(s, static_cast<std::uint32_t>(glyph.size() + 4 + metrics), 2);
    // Class 1 adds two zero bytes and then the advance in font units; the TrueType test passes the
    // font's advance times 1.5 here.
    if (advance >= 0) PutBig(s, 0, 2), PutBig(s, static_cast<std::uint32_t>(advance), 2);
    PutBig(s, id, 2);
    return s + glyph;
  }

 private:
  // Reads two bytes big-endian, the byte order of the font file.
  unsigned U16(std::size_t at) const {
    return static_cast<unsigned>(static_cast<std::uint8_t>(file_[at]) << 8 | static_cast<std::uint8_t>(file_[at + 1]));
  }
  int S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  // Combines two big-endian halves, high half first.
  std::uint32_t U32(std::size_t at) const { return static_cast<std::uint32_t>(U16(at)) << 16 | U16(at + 2); }

  std::string file_;
  // Maps each table tag to its (offset, length) in file_.
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> tables_;
};

}  // namespace k460::testing::xl
