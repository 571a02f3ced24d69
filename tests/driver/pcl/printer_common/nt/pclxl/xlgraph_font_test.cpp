// The downloaded fonts' records byte by byte: names, the outline font
// header built from a real TrueType file, and the character records.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/pcl/printer_common/nt/pclxl/xlttchars.h"
#include "driver/pcl/printer_common/nt/pclxl/xlttdownload.h"
#include "driver/pcl/printer_common/nt/pclxl/xlttheader.h"

namespace xltest {
namespace {

// Checks the byte records built for downloaded fonts: the name each downloaded font is given, the
// outline font header assembled from a TrueType file on disk, and the outline and bitmap character
// records. The two helpers read big-endian 32- and 16-bit values, the byte order of the header,
// its table directory and the TrueType file itself. The header test walks the generated directory
// with them and compares each listed table with the table of the same tag, found through the
// file's own directory. Each test calls one builder and compares its output byte for byte.
std::uint32_t Be32(const BYTE* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
unsigned Be16(const BYTE* p) { return p[0] << 8 | p[1]; }

// Only the simulation flags and the outline choice vary. The name is the kind prefix, iUniq in
// lower-case hex (0x1a2b gives 1a2b), the face, and b, i, bi or n for the flags.
TEST(XlFontRecords, DownloadedFontNamesCarryKindNumberFaceAndStyle) {
  struct Case {
    FLONG flags;
    bool outline;
    const char* name;
  } cases[] = {
      {FO_SIM_BOLD, true, "OT:1a2b:Arial:b"},
      {FO_SIM_ITALIC, true, "OT:1a2b:Arial:i"},
      {FO_SIM_BOLD | FO_SIM_ITALIC, false, "BM:1a2b:Arial:bi"},
      {0, false, "BM:1a2b:Arial:n"},
  };
  for (const Case& c : cases) {
    TTDownloadEntry entry{};
    entry.iUniq = 0x1a2b;
    entry.flFlags = c.flags;
    std::strcpy(entry.szFaceName, "Arial");
    ConstructTTFName(&entry, c.outline);
    EXPECT_STREQ(entry.szPclName, c.name);
  }
}

// The header of DejaVu Sans: the font header, a "GT" segment whose table
// directory lists the required tables the file has (and "gdir"), each
// table's bytes as in the file, and the closing segment.
TEST(XlFontRecords, TheOutlineHeaderCarriesTheRequiredTablesOfTheFile) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  ASSERT_TRUE(in) << "fonts-dejavu-core is installed by scripts/setup";
  std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<BYTE> h = OutlineFontHeader(file.data(), file.size(), 0, 1234);
  // The checks below index into the first 14 bytes (font header, tag and segment length) and the
  // next 28 (a 12-byte directory header and the 16-byte gdir entry).
  ASSERT_GT(h.size(), 14u + 28u);
  EXPECT_EQ(std::vector<BYTE>(h.begin(), h.begin() + 8), (std::vector<BYTE>{0, 0, 0, 1, 1, 0, 0x04, 0xD2}));
  EXPECT_EQ(h[8], 'G');
  EXPECT_EQ(h[9], 'T');
  const std::uint32_t segment = Be32(&h[10]);
  // The segment length counts only the bytes after its own 4-byte field, so the whole header is 14
  // + segment + the 6-byte closing segment.
  ASSERT_EQ(14u + segment + 6u, h.size());
  EXPECT_EQ(std::vector<BYTE>(h.end() - 6, h.end()), (std::vector<BYTE>{0xFF, 0xFF, 0, 0, 0, 0}));
  const BYTE* dir = &h[14];
  const unsigned tables = Be16(dir + 4) - 1;  // without "gdir"
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dir + 12), 4), "gdir");
  EXPECT_EQ(Be32(dir + 12 + 4) | Be32(dir + 12 + 8) | Be32(dir + 12 + 12), 0u);
  std::vector<std::string> tags;
  // The first table starts right after the directory: 12 header bytes, 16 for gdir and 16 per
  // listed table, so seven tables give 7 × 16 + 28 = 140.
  std::uint32_t expectedOffset = 16 * tables + 28;
  for (unsigned i = 0; i < tables; ++i) {
    const BYTE* e = dir + 28 + 16 * i;
    tags.emplace_back(reinterpret_cast<const char*>(e), 4);
    EXPECT_EQ(Be32(e + 8), expectedOffset) << tags.back();
    // The table's bytes are those of the file.
    const std::uint32_t length = Be32(e + 12);
    const BYTE* fileTable = nullptr;
    for (unsigned k = 0; k < Be16(&file[4]); ++k) {
      const BYTE* f = &file[12 + 16 * k];
      if (std::memcmp(f, e, 4) == 0) fileTable = &file[Be32(f + 8)];
    }
    ASSERT_NE(fileTable, nullptr) << tags.back();
    EXPECT_EQ(std::memcmp(dir + Be32(e + 8), fileTable, length), 0) << tags.back();
    // Table offsets count from the directory start, so the last table may run up to the segment's
    // end.
    std::uint32_t next = i + 1 < tables ? Be32(dir + 28 + 16 * (i + 1) + 8) : segment;
    EXPECT_GE(next - Be32(e + 8), length) << "each table's bytes up to where the next one starts in the file";
    expectedOffset = next;
  }
  // Sorted so that only the set of tags is compared, not their order in the directory.
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (std::vector<std::string>{"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"}));
}

TEST(XlFontRecords, CharacterRecordsHaveTheirFormatClassAndSizes) {
  const BYTE outline[] = {0xAA, 0xBB, 0xCC};
  // The size field 7 is the record's nine bytes less the two leading ones; the code 0x0102 follows
  // it as two big-endian bytes.
  EXPECT_EQ(OutlineCharRecord(0x0102, outline, 3), (std::vector<BYTE>{1, 0, 0, 7, 1, 2, 0xAA, 0xBB, 0xCC}));
  struct {
    GLYPHBITS bits;
    BYTE more[3];
  } glyph{};
  glyph.bits.ptlOrigin = {-2, -9};
  glyph.bits.sizlBitmap = {10, 2};
  const BYTE rows[] = {0xFF, 0xC0, 0x80, 0x40};
  std::memcpy(glyph.bits.aj, rows, sizeof rows);
  // The left offset -2 goes as 0xFFFE and the top as 9, the negated origin y, then width 10 and
  // height 2. A 10-pixel row takes two bytes, so two rows take four.
  EXPECT_EQ(BitmapCharRecord(glyph.bits),
            (std::vector<BYTE>{0, 0, 0xFF, 0xFE, 0, 9, 0, 10, 0, 2, 0xFF, 0xC0, 0x80, 0x40}));
}

}  // namespace
}  // namespace xltest
