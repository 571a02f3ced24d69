// The page cutter alone, between a recording encoder and a recording sender:
// what each printer page's rows become (repacked to 16-bit rows, turned),
// which pages the port refuses, and that nothing is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "formats/page_stream/page_codes.h"
#include "monitors/common/booklet_pages.h"
#include "monitors/common/encoder_library.h"
#include "monitors/netmon/job_files.h"
#include "monitors/netmon/page_cutter.h"
#include "platform/base/internal.h"
#include "monitors/netmon/temp_folder.h"
#include "tests/formats/page_stream/page_stream_support.h"
#include "tests/monitors/netmon/netmon_fixture.h"

namespace k460::testing {
namespace {

using netmon::EncodedPage;
using netmon::PageGeometry;
using pagestream::PageStreamReader;
using pagestream::testing::EncodeRecord;
using pagestream::testing::FeedInPieces;
using pagestream::testing::MakePage;
using pagestream::testing::TestPage;

// Device id for ordinary printer pages. The tests below expect pages with this id to go through
// the encoder to the sender, while fax and TIFF ids go into the job's document.
constexpr std::int32_t kPrinterDevId = 205;

// What the recording encoder saw of one page: the geometry passed to BeginPage, every row byte
// passed to EncodeRows in arrival order, and whether EndPage was reached.
struct RecordedPage {
  PageGeometry geometry;
  std::vector<std::uint8_t> rows;
  bool ended = false;
};

// Keeps what it is given instead of compressing it. BeginPage opens a new RecordedPage, and
// EncodeRows and EndPage always act on the last one, so BeginPage must have come first.
class RecordingEncoder : public netmon::PageEncoder {
 public:
  std::vector<RecordedPage> pages;
  int dropped = 0;
  // Compared with pages.size() right after BeginPage, so a value of 2 fails the first EncodeRows
  // call of the second page. The default 0 never matches once a page has begun, so nothing fails
  // unless a test sets it.
  int failOnPage = 0;  // EncodeRows fails on this page (1-based)

  bool BeginPage(const PageGeometry& page) override {
    pages.push_back({page, {}, false});
    return true;
  }
  // The bytes copied are the row count times ENCODE_ROW_BYTES of the page width. The failure path
  // sets ERROR_DISK_FULL so the cutter's reported error can be checked against it.
  bool EncodeRows(const std::uint8_t* rows, std::uint32_t count) override {
    if (static_cast<int>(pages.size()) == failOnPage) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    const std::size_t bytes = std::size_t{count} * ENCODE_ROW_BYTES(pages.back().geometry.width);
    pages.back().rows.insert(pages.back().rows.end(), rows, rows + bytes);
    return true;
  }
  // The file name is built from the page count, so the first page gets "page1".
  bool EndPage(std::u16string* file) override {
    pages.back().ended = true;
    *file = u"page" + std::u16string(1, static_cast<char16_t>(u'0' + pages.size()));
    return true;
  }
  // Only counted. The failure test expects exactly one drop.
  void DropPage() override { ++dropped; }
};

// Keeps a copy of each encoded page and always succeeds, so tests can check page numbers and
// headers in the order they were sent.
class RecordingSender : public netmon::PageSender {
 public:
  std::vector<EncodedPage> pages;
  bool SendPage(const EncodedPage& page) override {
    pages.push_back(page);
    return true;
  }
  bool SendEnd(std::uint32_t) override { return true; }
};

// The rows of `page` as the encoder takes them: 16-bit rows.
std::vector<std::uint8_t> Rows16(const TestPage& page) {
  // from is the stored row stride, taken as total raster size over height. to is the narrower
  // 16-bit row the encoder takes: for a 40-pixel page these are 8 and 6 bytes.
  const std::uint32_t from = static_cast<std::uint32_t>(page.raster.size()) / page.header.Height;
  const std::uint32_t to = ENCODE_ROW_BYTES(page.header.Width);
  std::vector<std::uint8_t> rows;
  // Copies the first to bytes of each stored row, leaving out the padding.
  for (int y = 0; y < page.header.Height; ++y)
    rows.insert(rows.end(), page.raster.begin() + y * from, page.raster.begin() + y * from + to);
  return rows;
}

// Bits run from the most significant end of each byte, and a cleared bit counts as black. So a
// first byte of 0x7F makes pixel 0 black and pixels 1 to 7 white.
bool Black(const std::vector<std::uint8_t>& rows, std::uint32_t rowBytes, int x, int y) {
  return !(rows[std::size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8)));
}

class PageCutterTest : public NetmonTest {
 protected:
  // Loads the encoder library and points the monitor's temporary path at a prepared folder before
  // any cutter runs. The ASSERT stops the test when loading fails, so later dereferences of
  // library only happen once it is loaded.
  void SetUp() override {
    NetmonTest::SetUp();
    library = encoder::LoadEncoderLibrary();
    ASSERT_TRUE(library);
    netmon::SetMonitorTempPath(netmon::PrepareTempFolder());
  }
  // Releases the library before the base fixture tears down.
  void TearDown() override {
    library.reset();
    NetmonTest::TearDown();
  }
  // Files left in the monitor's temporary folder.
  int LeftoverFiles() {
    // Counts regular files whose parent folder is named qtxport, anywhere under root().
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root()))
      if (entry.is_regular_file() && entry.path().parent_path().filename() == "qtxport") ++count;
    return count;
  }
  // Builds a fresh document and cutter on each call and feeds the stream in pieces of piece bytes.
  // Finish then lets the cutter close out the stream. The cutter's error is saved for later
  // checks, and the count of bytes the reader used is returned.
  std::size_t Feed(const std::vector<std::uint8_t>& stream, std::size_t piece) {
    netmon::TiffDocument document(*library);
    netmon::PageCutter cutter(encoder, sender, *library, false, booklet, document);
    PageStreamReader reader;
    const std::size_t used = FeedInPieces(reader, stream, cutter, piece);
    reader.Finish(cutter);
    error = cutter.error();
    return used;
  }

  // Held in an optional so SetUp can load the library and TearDown can release it at a known
  // point.
  std::optional<encoder::EncoderLibrary> library;
  RecordingEncoder encoder;
  RecordingSender sender;
  netmon::MonitorScratchFolder scratch;
  // Shares the scratch folder, where booklet pages are held.
  monitor::BookletPages booklet{scratch, false};
  DWORD error = 0;
};

TEST_F(PageCutterTest, PrinterPagesReachTheEncoderAs16BitRowsAndTheSenderInOrder) {
  // 40 pixels: rows padded to 32 bits arrive 8 bytes wide, the encoder takes 6.
  std::vector<TestPage> pages = {MakePage(kPrinterDevId, 40, 30, 1), MakePage(kPrinterDevId, 40, 30, 2, 6),
                                 MakePage(kPrinterDevId, 64, 9, 3)};
  std::vector<std::uint8_t> stream;
  for (const auto& page : pages) {
    auto bytes = EncodeRecord(page);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  // Pieces of 1, 7 and 4096 bytes split the records at every byte, at odd points and not at all.
  // The result must be the same each time. The recorders are reset between rounds.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    SCOPED_TRACE(piece);
    encoder = {};
    sender = {};
    EXPECT_EQ(Feed(stream, piece), stream.size());
    ASSERT_EQ(encoder.pages.size(), 3u);
    ASSERT_EQ(sender.pages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(encoder.pages[i].geometry.width, pages[i].header.Width);
      EXPECT_EQ(encoder.pages[i].geometry.height, pages[i].header.Height);
      EXPECT_EQ(encoder.pages[i].rows, Rows16(pages[i])) << "page " << i + 1;
      EXPECT_EQ(sender.pages[i].number, i + 1);
      EXPECT_EQ(sender.pages[i].header.Coding, pagestream::kCodingMMR);
    }
  }
  EXPECT_EQ(LeftoverFiles(), 0);
}

TEST_F(PageCutterTest, TurnedPagesAreToldTheTurnedSizeAndTurnedByDirection) {
  struct Case {
    std::int16_t bmpRotate, paper;
    bool right;
  };
  // Each case pairs BmpRotate and paper with the expected direction. BmpRotate 1 turns left on
  // paper 0 but right on paper 9, 2 turns left, and 3 turns right.
  for (const Case& c : {Case{1, 0, false}, Case{1, 9, true}, Case{2, 0, false}, Case{3, 0, true}}) {
    SCOPED_TRACE(::testing::Message() << "BmpRotate " << c.bmpRotate << " paper " << c.paper);
    TestPage page = MakePage(kPrinterDevId, 48, 20, 7);
    page.info.BmpRotate = c.bmpRotate;
    page.header.Paper = c.paper;
    encoder = {};
    sender = {};
    const auto stream = EncodeRecord(page);
    EXPECT_EQ(Feed(stream, 1000), stream.size());
    ASSERT_EQ(sender.pages.size(), 1u);
    // The 48x20 page is reported to the sender as 20 wide and 48 high.
    EXPECT_EQ(sender.pages[0].header.Width, 20);
    EXPECT_EQ(sender.pages[0].header.Height, 48);
    ASSERT_EQ(encoder.pages.size(), 1u);
    const auto& turned = encoder.pages[0].rows;
    // ENCODE_ROW_BYTES(20) bytes per turned row, times 48 rows.
    ASSERT_EQ(turned.size(), ENCODE_ROW_BYTES(20) * 48u);
    const auto source = Rows16(page);
    // Every source pixel is checked at its turned place. For example, pixel (0,0) lands at (19,0)
    // when turned right and at (0,47) when turned left.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 48; ++x) {
        // Right (clockwise): (x, y) goes to (H-1-y, x); left: to (y, W-1-x).
        const int tx = c.right ? 19 - y : y, ty = c.right ? x : 47 - x;
        ASSERT_EQ(Black(turned, ENCODE_ROW_BYTES(20), tx, ty), Black(source, ENCODE_ROW_BYTES(48), x, y))
            << "pixel " << x << "," << y;
      }
  }
  EXPECT_EQ(LeftoverFiles(), 0);
}

// For both fax ids and the TIFF id, three pages go into the TiffDocument and the encoder and
// sender see none. IsFax holds for the fax ids only, and the document's name contains \Fax or
// \Tif.
TEST_F(PageCutterTest, FaxAndTiffPagesGoIntoTheJobsDocumentNotToTheSender) {
  for (std::int32_t devId : {pagestream::PI_DEVID_FAX, pagestream::PI_DEVID_FAX2, pagestream::PI_DEVID_TIF}) {
    SCOPED_TRACE("DevId " + std::to_string(devId));
    encoder = {};
    sender = {};
    std::vector<std::uint8_t> stream;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      const auto bytes = EncodeRecord(MakePage(devId, 40, 10, seed));
      stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    netmon::TiffDocument document(*library);
    netmon::PageCutter cutter(encoder, sender, *library, false, booklet, document);
    PageStreamReader reader;
    EXPECT_EQ(FeedInPieces(reader, stream, cutter, 7), stream.size());
    reader.Finish(cutter);
    EXPECT_EQ(cutter.error(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(document.pages(), 3u);
    EXPECT_EQ(document.IsFax(), devId != pagestream::PI_DEVID_TIF);
    EXPECT_NE(document.name().find(devId == pagestream::PI_DEVID_TIF ? u"\\Tif" : u"\\Fax"), std::u16string::npos);
    EXPECT_TRUE(encoder.pages.empty());
    EXPECT_TRUE(sender.pages.empty());
  }
  EXPECT_EQ(LeftoverFiles(), 0) << "a document nobody sent goes with its job";
}

// Booklet pages skip the encoder and sender. Each is stored in a file of its own and found in
// booklet by page number, keeping its BmpRotate unapplied.
TEST_F(PageCutterTest, BookletPagesAreHeldInTheirFilesAsTheyCame) {
  std::vector<TestPage> pages;
  std::vector<std::uint8_t> stream;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    pages.push_back(MakePage(kPrinterDevId, 40, 30, seed));
    pages.back().header.MultPagePrint = pagestream::kMultPageBooklet;
    if (seed == 2) pages.back().info.BmpRotate = 1;  // turned with its side, not now
    const auto bytes = EncodeRecord(pages.back());
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(Feed(stream, 7), stream.size());
  EXPECT_TRUE(encoder.pages.empty());
  EXPECT_TRUE(sender.pages.empty());
  for (std::uint32_t number = 1; number <= 3; ++number) {
    SCOPED_TRACE(number);
    const monitor::BookletPage* held = booklet.Find(number);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->info.BmpRotate, pages[number - 1].info.BmpRotate);
    // The bitmap header block, then the raster as it arrived.
    const std::vector<std::uint8_t> record = EncodeRecord(pages[number - 1]);
    std::ifstream in(HostPath(held->file.name()), std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must equal the tail of the page's record: the bitmap header block followed by the
    // raster. Hence its size is the raster size plus kBitmapHeaderBlockSize.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), record.end() - static_cast<std::ptrdiff_t>(file.size())));
    EXPECT_EQ(file.size(), pages[number - 1].raster.size() + pagestream::kBitmapHeaderBlockSize);
  }
  // The three held files stay in the temporary folder until Clear removes them.
  EXPECT_EQ(LeftoverFiles(), 3);
  booklet.Clear();
  EXPECT_EQ(LeftoverFiles(), 0);
}

// The second page fails inside EncodeRows, also when it is to be turned. Only one page reaches the
// sender, the failed page is dropped once, and the cutter reports ERROR_DISK_FULL with no files
// left behind.
TEST_F(PageCutterTest, AFailedEncodeDropsThePageAndSendsNothing) {
  encoder.failOnPage = 2;
  std::vector<std::uint8_t> stream;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    TestPage page = MakePage(kPrinterDevId, 40, 30, seed);
    if (seed == 2) page.info.BmpRotate = 1;  // the turned road fails too
    auto bytes = EncodeRecord(page);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  Feed(stream, 100);
  EXPECT_EQ(sender.pages.size(), 1u);
  EXPECT_EQ(encoder.dropped, 1);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(LeftoverFiles(), 0);
}

}  // namespace
}  // namespace k460::testing
