/*
 * Pins the byte layout of page records: PageInfo and PageHeader load and store at fixed
 * little-endian offsets, a short header is a prefix of the full one, and the 62-byte bitmap header
 * block is built and checked against a page header. It also covers how DetectRecordForm tells the
 * two record forms apart, how DevIds map to page kinds, and the keyword tables of page_codes. Each
 * load test is paired with a store of the same fields, so the round trip must give back every
 * byte, not only those checked.
 */
#include "formats/page_stream/page_records.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "formats/page_stream/page_codes.h"

namespace k460::pagestream {
namespace {

// A buffer whose byte i holds i mod 256: a field loaded from it shows at once
// whether its offset, width and byte order are right.
template <std::size_t N>
std::array<std::uint8_t, N> Ramp() {
  std::array<std::uint8_t, N> bytes{};
  // iota on uint8_t wraps from 255 to 0, so a buffer longer than 256 bytes repeats the pattern.
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(PageRecordsTest, PageInfoFieldsSitAtTheirOffsetsLittleEndian) {
  const auto bytes = Ramp<kPageInfoSize>();
  const PageInfo info = LoadPageInfo(bytes);
  EXPECT_EQ(info.DevId, 0x03020100);
  // bmType starts at offset 8; bmWidthBytes sits at 20, bmPlanes is two bytes at 24 and bmBits
  // four at 28.
  EXPECT_EQ(info.iBmpHdr.bmType, 0x0B0A0908);
  EXPECT_EQ(info.iBmpHdr.bmWidthBytes, 0x17161514);
  EXPECT_EQ(info.iBmpHdr.bmPlanes, 0x1918);
  EXPECT_EQ(info.iBmpHdr.bmBits, 0x1F1E1D1Cu);
  EXPECT_EQ(info.BmpRotate, 0x2120);
  EXPECT_EQ(info.dmLogPixels, 0x2322);
  EXPECT_EQ(info.DriverName[0], 0x2524);
  // DriverName holds 16-bit units from offset 36, so element 45 is at 36 + 2 * 45 = 126, bytes
  // 0x7E and 0x7F.
  EXPECT_EQ(info.DriverName[45], 0x7F7E);

  std::array<std::uint8_t, kPageInfoSize> stored{};
  StorePageInfo(info, stored);
  // Storing must give back every byte, including those of fields not checked above, so a field
  // that StorePageInfo leaves out shows here as a mismatch.
  EXPECT_EQ(stored, bytes);
}

TEST(PageRecordsTest, PageHeaderFieldsSitAtTheirOffsetsLittleEndian) {
  const auto bytes = Ramp<kPageHeaderSize>();
  const PageHeader header = LoadPageHeader(bytes);
  EXPECT_EQ(header.Length, 0x03020100u);
  // Paper is at offset 14, OutputOder at 30, ZoomNumber at 50, Angle at 56 and SecurityPrint at
  // 66.
  EXPECT_EQ(header.Paper, 0x0F0E);
  EXPECT_EQ(header.OutputOder, 0x1F1E);
  EXPECT_EQ(header.ZoomNumber, 0x3332);
  EXPECT_EQ(header.Angle, 0x3938);
  EXPECT_EQ(header.SecurityPrint, 0x4342);
  EXPECT_EQ(header.FaxUserName[0], 0x50);
  EXPECT_EQ(header.FaxPassword[0], 0x78);
  // The cast is needed because 0x9998 is above the range of int16_t; the loaded field holds it as
  // a negative value.
  EXPECT_EQ(header.FaxAuto, static_cast<std::int16_t>(0x9998));
  EXPECT_EQ(header.FaxTxDocList, static_cast<std::int16_t>(0x9D9C));
  // Reserved158 starts at offset 158, so element 97 is byte 255, the last byte of the ramp's first
  // cycle.
  EXPECT_EQ(header.Reserved158[97], 0xFF);

  std::array<std::uint8_t, kPageHeaderSize> stored{};
  StorePageHeader(header, stored);
  EXPECT_EQ(stored, bytes);
}

TEST(PageRecordsTest, ShortHeaderCarriesNoFaxFields) {
  const auto bytes = Ramp<kPageHeaderSize>();
  const PageHeader full = LoadPageHeader(bytes);

  // Only the first kShortPageHeaderSize bytes are given; the fields beyond them must load as zero,
  // not be read past the span.
  const PageHeader shortHeader = LoadPageHeader(std::span(bytes).first(kShortPageHeaderSize));
  EXPECT_EQ(shortHeader.SecurityPrint, full.SecurityPrint);
  // Reserved68[11] is byte 79, just before FaxUserName at 80.
  EXPECT_EQ(shortHeader.Reserved68[11], 0x4F);
  EXPECT_EQ(shortHeader.FaxUserName[0], 0);
  EXPECT_EQ(shortHeader.FaxAuto, 0);

  // The four 0xEE bytes after the short span are a guard: StorePageHeader must write only the span
  // it is given.
  std::vector<std::uint8_t> stored(kShortPageHeaderSize + 4, 0xEE);
  StorePageHeader(full, std::span(stored).first(kShortPageHeaderSize));
  EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + kShortPageHeaderSize, bytes.begin()));
  EXPECT_EQ(stored[kShortPageHeaderSize], 0xEE) << "wrote past the short header";
}

TEST(PageRecordsTest, BitmapHeaderBlockBytesAreTheDriversBlock) {
  // 64 x 2 pixels, 8 bytes per row: 16 raster bytes, file size 78.
  const std::array<std::uint8_t, kBitmapHeaderBlockSize> expected = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,     // file header
      40, 0, 0, 0, 64, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0,   // size, width, height, planes, bits
      0, 0, 0, 0, 16, 0, 0, 0,                            // no compression, image size
      0xC2, 0x1E, 0, 0, 0xC2, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 7874 per metre, no colour counts
      0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};                   // black, white
  std::array<std::uint8_t, kBitmapHeaderBlockSize> stored{};
  // The 16 passed here is the raster size in bytes; the block's file size comes out as 16 + 62 =
  // 78.
  StoreBitmapHeaderBlock(MakeBitmapHeaderBlock(64, 2, 16), stored);
  EXPECT_EQ(stored, expected);

  const BitmapHeaderBlock loaded = LoadBitmapHeaderBlock(expected);
  PageHeader header{};
  header.Length = 78;
  header.Width = 64;
  header.Height = 2;
  // BitmapHeaderBlockMatches checks the block against the page header's Length, Width and Height;
  // a Length one byte off must already fail.
  EXPECT_TRUE(BitmapHeaderBlockMatches(loaded, header));
  header.Length = 77;
  EXPECT_FALSE(BitmapHeaderBlockMatches(loaded, header));
  header.Length = 10;  // shorter than the block itself: no wrap-around of the image size
  EXPECT_FALSE(BitmapHeaderBlockMatches(loaded, header));
}

// DetectRecordForm looks for "BM" where the bitmap block would start in each form, at 384 for a
// full record and 208 for a short one, and needs the block's file size to equal the header's
// Length.
TEST(PageRecordsTest, DetectsTheRecordFormFromTheStart) {
  std::vector<std::uint8_t> full(kFullRecordHeaderSize + 8, 0);
  full[kPageInfoSize] = 78;  // Length
  full[384] = 'B';
  full[385] = 'M';
  full[386] = 78;
  std::vector<std::uint8_t> shortForm(RecordHeaderSize(RecordForm::kShort) + 8, 0);
  shortForm[kPageInfoSize] = 78;
  shortForm[208] = 'B';
  shortForm[209] = 'M';
  shortForm[210] = 78;
  std::vector<std::uint8_t> lengthDiffers = full;
  // Byte 386 is the low byte of bfSize; 79 no longer equals the Length of 78, so neither form is
  // accepted.
  lengthDiffers[386] = 79;

  EXPECT_EQ(DetectRecordForm(full), RecordForm::kFull);
  EXPECT_EQ(DetectRecordForm(shortForm), RecordForm::kShort);
  EXPECT_EQ(DetectRecordForm(lengthDiffers), std::nullopt);
  // 100 bytes reach neither signature position, so the form is unknown rather than guessed.
  EXPECT_EQ(DetectRecordForm(std::span(full).first(100)), std::nullopt);
  EXPECT_EQ(DetectRecordForm({}), std::nullopt);
}

TEST(PageRecordsTest, PageKindsByDevId) {
  const std::vector<std::pair<std::int32_t, PageKind>> cases = {
      {1, PageKind::kFax},      {3, PageKind::kTiff},     {4, PageKind::kFax2},    {11, PageKind::kPrinter},
      {205, PageKind::kPrinter}, {0, PageKind::kUnknown}, {2, PageKind::kUnknown}, {5, PageKind::kUnknown},
      {10, PageKind::kUnknown}, {-1, PageKind::kUnknown}, {INT32_MIN, PageKind::kUnknown}};
  // Besides 1, 3 and 4, only the listed 11 and 205 give kPrinter; every other listed value,
  // including negative ones, gives kUnknown.
  for (const auto& [devId, kind] : cases) EXPECT_EQ(KindOfDevId(devId), kind) << devId;
}

// For each table the case gives its keyword count, one code and its keyword; the loop also checks
// that one past the last code and -1 have no keyword.
TEST(PageCodesTest, KeywordsAreTheProtocolsByteForByte) {
  struct Case {
    CodedField field;
    std::size_t count;
    int code;
    std::string_view keyword;
  };
  const std::vector<Case> cases = {
      {CodedField::Coding, 4, 3, "MR"},           {CodedField::Orient, 2, 1, "LANDSCAPE"},
      {CodedField::Paper, 24, 18, "GOVERMENTLEGAL"}, {CodedField::Paper, 24, 23, "KAKU2"},
      {CodedField::Casset, 8, 7, "LCC"},          {CodedField::Outbin, 2, 1, "UPPER"},
      {CodedField::PaperType, 4, 3, "LETTERHEAD"}, {CodedField::TonerSaving, 2, 1, "ON"},
      {CodedField::OutputOder, 2, 1, "REVERSE"},  {CodedField::Stack, 3, 2, "ROTATE"},
      {CodedField::Duplex, 2, 0, "OFF"},          {CodedField::DuplexBinding, 2, 1, "SHORTEDGE"},
      {CodedField::MultPagePrint, 9, 8, "BOOKLET"}, {CodedField::MultPageBorder, 2, 1, "SOLID"},
      {CodedField::MultPageOrder, 4, 2, "REVHORIZONTAL"}, {CodedField::MultPageView, 3, 2, "SHORTEDGE"},
      {CodedField::Punch, 5, 4, "RIGHT"},         {CodedField::PunchHoles, 2, 1, "HOLES3"},
      {CodedField::Staple, 5, 1, "UPPER"},        {CodedField::StaplePoint, 3, 2, "UPPERRIGHT"},
      {CodedField::SecurityPrint, 2, 1, "ON"},    {CodedField::FaxItem, 5, 4, "tmp"},
  };
  for (const auto& c : cases) {
    const CodeTable& table = CodeTableOf(c.field);
    EXPECT_EQ(table.keywords.size(), c.count) << table.name;
    EXPECT_EQ(CodeKeyword(c.field, c.code), c.keyword) << table.name;
    // A code equal to the count is one past the last entry.
    EXPECT_EQ(CodeKeyword(c.field, static_cast<int>(c.count)), std::nullopt) << table.name;
    EXPECT_EQ(CodeKeyword(c.field, -1), std::nullopt) << table.name;
  }
  EXPECT_EQ(CodeTables().size(), 21u);
  // The booklet code lies outside the nine-keyword MultPagePrint table, so it has no keyword there
  // although entry 8 is BOOKLET.
  EXPECT_EQ(CodeKeyword(CodedField::MultPagePrint, kMultPageBooklet), std::nullopt);
  EXPECT_EQ(CodeKeyword(CodedField::Paper, kPaperCustom), "CUSTOM");
}

}  // namespace
}  // namespace k460::pagestream
