// Building the font file: the table directory of "GT" counts its offsets
// from the directory's start; the tables it lists ("gdir" and any "glyf"
// or "loca" aside) are copied, "loca" is written in long offsets and the
// glyph count of "maxp" covers every downloaded index.
#include "tools/pclxl_render/truetype_sfnt.h"

#include <algorithm>
#include <vector>

#include "tools/pclxl_render/big_endian.h"
#include "tools/pclxl_render/render_error.h"

namespace k460::pclxl_render {
namespace {

// A table taken from "GT": its four-byte tag and its bytes. The tables are later laid out in the
// file in tag order.
struct Table {
  std::string tag;
  std::string data;
};

// Writes v big-endian into two bytes at `at`, which must already exist. The char casts drop any
// bits above the low 16.
void PutU16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v);
}
// Both appenders write big-endian, with the high half first. The comma operator makes the two
// calls run in that order.
void AppendU16(std::string& s, unsigned v) { s.append(2, '\0'), PutU16(s, s.size() - 2, v); }
void AppendU32(std::string& s, std::uint32_t v) { AppendU16(s, v >> 16), AppendU16(s, v & 0xFFFF); }

// Reads the segment's directory: a table count at byte 4, then 16-byte entries from byte 12 with
// the tag at +0, the offset at +8 and the length at +12. Offsets count from the segment's own
// start. "gdir", "glyf" and "loca" entries are dropped before their bounds are checked, so a bad
// offset in them is never reported.
std::vector<Table> ReadDirectory(std::string_view gt) {
  const unsigned count = ReadU16(gt, 4);
  // Checks that the whole directory is present; for example, 5 tables need 12 + 80 = 92 bytes.
  if (gt.size() < 12 + 16 * static_cast<std::size_t>(count)) {
    Fail(XlError::IllegalGlobalTrueTypeSegment, "a directory of " + std::to_string(count) + " tables in " +
                                                    std::to_string(gt.size()) + " bytes");
  }
  std::vector<Table> tables;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = 12 + 16 * static_cast<std::size_t>(i);
    std::string tag(gt.substr(entry, 4));
    const std::uint32_t offset = ReadU32(gt, entry + 8), length = ReadU32(gt, entry + 12);
    if (tag == "gdir" || tag == "glyf" || tag == "loca") continue;
    // Offset is checked first so that `gt.size() - offset` cannot wrap. The length test is then
    // free of overflow in offset + length.
    if (offset > gt.size() || length > gt.size() - offset) {
      Fail(XlError::IllegalGlobalTrueTypeSegment, "table \"" + tag + "\" lies past the segment's end");
    }
    tables.push_back({std::move(tag), std::string(gt.substr(offset, length))});
  }
  return tables;
}

// Points into the vector, so the pointer is valid only until the vector grows. BuildSfnt uses head
// and maxp before pushing glyf and loca.
Table* Find(std::vector<Table>& tables, std::string_view tag) {
  for (Table& t : tables)
    if (t.tag == tag) return &t;
  return nullptr;
}

}  // namespace

std::string BuildSfnt(std::string_view gt, const std::map<unsigned, std::string_view>& glyphs) {
  std::vector<Table> tables = ReadDirectory(gt);
  Table* head = Find(tables, "head");
  Table* maxp = Find(tables, "maxp");
  // "head" needs 54 bytes for the two-byte write at 50, and "maxp" needs 6 bytes for the glyph
  // count at 4.
  if (!head || head->data.size() < 54 || !maxp || maxp->data.size() < 6 || !Find(tables, "hhea")) {
    Fail(XlError::IllegalGlobalTrueTypeSegment, "\"GT\" lacks a whole \"head\", \"hhea\" or \"maxp\" table");
  }
  // The map is ordered, so rbegin is the highest downloaded index. An empty map gives 0, so count
  // is still at least 1.
  const unsigned lastId = glyphs.empty() ? 0 : glyphs.rbegin()->first;
  // The count covers both what "maxp" says and every downloaded index. Example: maxp says 10, the
  // highest glyph is 14, so count is 15.
  const unsigned count = std::max(ReadU16(maxp->data, 4), lastId + 1);
  // The count has to fit the 16-bit field of "maxp".
  if (count > 0xFFFF) Fail(XlError::IllegalCharacterData, "glyph index " + std::to_string(lastId));
  PutU16(maxp->data, 4, count);
  PutU16(head->data, 50, 1);  // long "loca" offsets
  Table glyf{"glyf", {}}, loca{"loca", {}};
  // loca gets count + 1 entries: each glyph's start, then the end. An index with no record starts
  // where the next one does, so it is empty. Example: glyph 0 is 10 bytes (padded to 12), glyph 1
  // is absent, glyph 2 is 8 bytes: loca 0, 12, 12, 20.
  for (unsigned id = 0; id < count; ++id) {
    AppendU32(loca.data, static_cast<std::uint32_t>(glyf.data.size()));
    if (auto g = glyphs.find(id); g != glyphs.end()) {
      glyf.data += g->second;
      // Padding each glyph to a multiple of 4 keeps every offset in loca 4-aligned.
      glyf.data.append((4 - glyf.data.size() % 4) % 4, '\0');
    }
  }
  AppendU32(loca.data, static_cast<std::uint32_t>(glyf.data.size()));
  tables.push_back(std::move(glyf));
  tables.push_back(std::move(loca));
  // Tags are sorted by byte order, the order a binary search over the directory expects.
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });

  std::string file;
  // Version 1.0, the sfnt header for TrueType outlines.
  AppendU32(file, 0x00010000);
  const unsigned n = static_cast<unsigned>(tables.size());
  // Finds the largest power of two not above n, and its log2. Example: n = 10 gives power 8 and
  // log2 3, so searchRange is 128 and rangeShift is 160 − 128 = 32.
  unsigned power = 1, log2 = 0;
  while (power * 2 <= n) power *= 2, ++log2;
  AppendU16(file, n), AppendU16(file, power * 16), AppendU16(file, log2), AppendU16(file, n * 16 - power * 16);
  // Table data starts after the 12-byte header and the 16-byte entries. Each offset advances by
  // the padded length, matching the padding the second loop appends.
  std::size_t offset = 12 + 16 * static_cast<std::size_t>(n);
  for (const Table& t : tables) {
    file += t.tag;
    AppendU32(file, 0);  // checksums are not checked by the reader
    AppendU32(file, static_cast<std::uint32_t>(offset));
    AppendU32(file, static_cast<std::uint32_t>(t.data.size()));
    offset += (t.data.size() + 3) / 4 * 4;
  }
  for (const Table& t : tables) {
    file += t.data;
    file.append((4 - t.data.size() % 4) % 4, '\0');
  }
  return file;
}

}  // namespace k460::pclxl_render
