// Pages written by the page record writer come out of the monitors' reader
// as they went in, whatever pieces the spooler cuts the stream into.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/winnt/printer/src/km/page_record/page_record_writer.h"
#include "formats/page_stream/page_codes.h"
#include "formats/page_stream/page_stream_reader.h"
#include "formats/page_stream/raster_rows.h"
#include "monitors/common/encoder_blocks.h"
#include "tests/formats/page_stream/page_stream_support.h"

namespace k460::hostbased {
namespace {

using namespace pagestream;
using pagestream::testing::FeedInPieces;
using pagestream::testing::MakePage;
using pagestream::testing::RecordingConsumer;
using pagestream::testing::TestPage;

// Copies only the characters, with no terminator, so the rest of the field keeps what it held.
template <std::size_t N>
void SetText(char (&field)[N], std::string_view text) {
  std::copy(text.begin(), text.end(), field);
}

// Copies the job-level fields that the reader takes from page 1, by name.
void TakeJobLevel(PageHeader& to, const PageHeader& from) {
  to.PaperType = from.PaperType;
  to.TonerSaving = from.TonerSaving;
  to.OutputOder = from.OutputOder;
  to.Stack = from.Stack;
  to.Duplex = from.Duplex;
  to.DuplexBinding = from.DuplexBinding;
  to.MultPagePrint = from.MultPagePrint;
  to.MultPageBorder = from.MultPageBorder;
  to.MultPageOrder = from.MultPageOrder;
  to.MultPageView = from.MultPageView;
  to.Punch = from.Punch;
  to.PunchHoles = from.PunchHoles;
  to.Staple = from.Staple;
  to.StaplePoint = from.StaplePoint;
  to.SecurityPrint = from.SecurityPrint;
}

// Sets the job-level fields to code number `k` of each field's list.
void SetJobLevel(PageHeader& h, int k) {
  // Each modulus walks the codes of its field as k rises. For example, k = 7 gives PaperType 3,
  // Stack 1, MultPagePrint 7, Punch 2 and Staple 3.
  h.PaperType = static_cast<std::int16_t>(k % 4);
  h.TonerSaving = static_cast<std::int16_t>(k % 2);
  h.OutputOder = static_cast<std::int16_t>(k % 2);
  h.Stack = static_cast<std::int16_t>(k % 3);
  h.Duplex = static_cast<std::int16_t>(k % 2);
  // Dividing by 2 makes DuplexBinding change at half the rate of Duplex. k = 0..3 then gives the
  // pairs (0,0), (1,0), (0,1), (1,1).
  h.DuplexBinding = static_cast<std::int16_t>(k / 2 % 2);
  h.MultPagePrint = static_cast<std::int16_t>(k % 10);  // 0 to 8 and the booklet 9
  h.MultPageBorder = static_cast<std::int16_t>(k % 2);
  h.MultPageOrder = static_cast<std::int16_t>(k % 4);
  h.MultPageView = static_cast<std::int16_t>(k % 3);
  h.Punch = static_cast<std::int16_t>(k % 5);
  h.PunchHoles = static_cast<std::int16_t>(k / 5 % 2);
  // Offsetting by one keeps Staple from ever equalling Punch for the same k.
  h.Staple = static_cast<std::int16_t>((k + 1) % 5);
  h.StaplePoint = static_cast<std::int16_t>(k % 3);
  h.SecurityPrint = static_cast<std::int16_t>(k % 2);
}

struct Job {
  std::vector<TestPage> pages;     // as handed to the writer
  std::vector<TestPage> expected;  // as the reader must hand them out
};

// Job j (0 to 9) of the table: page 1 carries code j of every job-level
// field; its 24 pages run through every code of the per-page fields. Later
// pages ask for other job-level values and another page kind, which the
// reader must override with page 1's.
Job MakeJob(int j) {
  // Holds one device id per job j. Pages after the first get PI_DEVID_FAX when page 1 has 205 and
  // 205 otherwise, so they always differ from page 1.
  static const std::int32_t kDevIds[] = {205, PI_DEVID_FAX, PI_DEVID_TIF, PI_DEVID_FAX2, 11,
                                         205, PI_DEVID_FAX,  PI_DEVID_FAX2, PI_DEVID_TIF, 205};
  const std::int32_t devId = kDevIds[j];
  Job job;
  for (int i = 0; i < 24; ++i) {
    // Pages with i = 5, 11, 17 and 23 are 2480 pixels wide with rows padded to 16 bits. The others
    // are 32, 64 or 96 wide and pass 0 for rowBytes.
    const std::int16_t width = i % 6 == 5 ? 2480 : static_cast<std::int16_t>(32 * (1 + i % 3));
    const std::uint32_t rowBytes = width == 2480 ? RowBytes16(width) : 0;  // rows padded to 16 bits
    TestPage page = MakePage(i == 0 ? devId : (devId == 205 ? PI_DEVID_FAX : 205), width,
                             static_cast<std::int16_t>(1 + i % 3), static_cast<std::uint32_t>(100 * j + i), rowBytes);
    PageHeader& h = page.header;
    page.info.BmpRotate = static_cast<std::int16_t>(i % 4);
    h.Resolution = static_cast<std::int16_t>(i % 2 ? 200 : 600);
    h.Coding = static_cast<std::int16_t>(i % 4);
    h.CopyNum = static_cast<std::int16_t>(1 + i);
    h.Paper = static_cast<std::int16_t>(i);
    h.Orient = static_cast<std::int16_t>(i % 2);
    h.Casset = static_cast<std::int16_t>(i % 8);
    h.Collated = static_cast<std::int16_t>(i % 2);
    h.Priority = static_cast<std::int16_t>(i % 3);
    h.Outbin = static_cast<std::int16_t>(i / 2 % 2);
    h.Zoom = static_cast<std::int16_t>(i % 2);
    h.ZoomOutputPaper = static_cast<std::int16_t>(i % 5);
    h.ZoomNumber = static_cast<std::int16_t>(25 + i * 10);
    h.Angle = static_cast<std::int16_t>(i % 2 ? 180 : 0);
    // Page 1 takes code j, and later pages take j + 1 + i, which never equals j. For example, job
    // 2, page 4 (i = 3) asks for code 6.
    SetJobLevel(h, i == 0 ? j : j + 1 + i);
    SetText(h.FaxUserName, "00" + std::to_string(i) + ":Taro");
    SetText(h.FaxPassword, "secret");
    h.FaxAuto = static_cast<std::int16_t>(i % 2);
    h.FaxItem = static_cast<std::int16_t>(i % 5);
    h.FaxTxDocList = static_cast<std::int16_t>(i / 2 % 2);
    job.pages.push_back(page);
  }
  for (const TestPage& page : job.pages) {
    TestPage expected = page;
    // The reader hands every page of the job page 1's DevId.
    expected.info.DevId = devId;
    TakeJobLevel(expected.header, job.pages[0].header);
    // Length must come back as the raster size plus the bitmap header block, whatever Length the
    // page carried in.
    expected.header.Length = static_cast<std::uint32_t>(page.raster.size() + kBitmapHeaderBlockSize);
    job.expected.push_back(expected);
  }
  return job;
}

std::vector<std::uint8_t> WriteJob(const Job& job, RecordForm form) {
  std::vector<std::uint8_t> stream;
  // Joins every write into one contiguous stream. Returning true reports each write as done.
  const PageWriteFunction collect = [&](std::span<const std::uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
    return true;
  };
  for (const TestPage& page : job.pages) {
    EXPECT_TRUE(WritePageRecord(page.info, page.header, page.raster, form, collect)) << GetLastError();
  }
  return stream;
}

void ExpectPagesAsWritten(const Job& job, const RecordingConsumer& consumer, RecordForm form) {
  // This is an ASSERT so the loop below never indexes past the pages that were read.
  ASSERT_EQ(consumer.pages.size(), job.expected.size());
  for (std::size_t i = 0; i < job.expected.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const auto& got = consumer.pages[i];
    const TestPage& want = job.expected[i];
    EXPECT_TRUE(got.ended);
    std::array<std::uint8_t, kPageInfoSize> info{};
    StorePageInfo(want.info, info);
    // Comparing the stored bytes checks every field, reserved ones included, not just the named
    // ones below.
    EXPECT_TRUE(std::equal(info.begin(), info.end(), got.record.RecordHeaderBytes().begin()));
    std::vector<std::uint8_t> header(PageHeaderSize(form));
    StorePageHeader(want.header, header);
    EXPECT_TRUE(std::ranges::equal(header, got.record.PageHeaderBytes()));
    // Named fields repeat part of the byte check to give a readable failure.
    EXPECT_EQ(got.record.header.Paper, want.header.Paper);
    EXPECT_EQ(got.record.header.Duplex, want.header.Duplex);
    EXPECT_EQ(got.raster, want.raster);
  }
}

TEST(PageRecordRoundTripTest, EveryCodeComesBackWhateverThePieces) {
  std::vector<Job> jobs;
  for (int j = 0; j < 10; ++j) jobs.push_back(MakeJob(j));

  // Every code of every coded field appears in the table.
  for (const CodeTable& table : CodeTables()) {
    // Every code from 0 to the table's size minus one must appear somewhere. Expected pages carry
    // page 1's job-level values, so job-level codes come only from the ten first pages;
    // MultPagePrint's ten codes need all ten jobs.
    for (std::size_t code = 0; code < table.keywords.size(); ++code) {
      bool seen = false;
      for (const Job& job : jobs) {
        // `table.member` is a pointer to the PageHeader field the table codes.
        for (const TestPage& page : job.expected) seen = seen || page.header.*table.member == static_cast<int>(code);
      }
      EXPECT_TRUE(seen) << table.name << " " << code;
    }
  }

  // The fixed seed makes the random cuts the same on every run. The generator advances across
  // jobs, so each job is cut differently.
  std::mt19937 random(460);
  std::uniform_int_distribution<std::size_t> randomSize(1, 1500);
  // The named piece sizes cut the stream at regular spacings; "random" draws each piece from 1 to
  // 1500 bytes.
  const std::vector<std::pair<std::string, std::function<std::size_t()>>> cuts = {
      {"1", [] { return 1; }},
      {"3", [] { return 3; }},
      {"445", [] { return 445; }},
      {"446", [] { return 446; }},
      {"447", [] { return 447; }},
      {"random", [&] { return randomSize(random); }},
  };
  for (const auto& [name, nextPiece] : cuts) {
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      SCOPED_TRACE("pieces of " + name + ", job " + std::to_string(j));
      const auto stream = WriteJob(jobs[j], RecordForm::kFull);
      PageStreamReader reader;
      RecordingConsumer consumer;
      // The reader is asked to deliver raster in blocks whose size BlockBytes derives from the
      // record's row bytes and raster bytes.
      consumer.delivery = [](const PageRecord& p) { return RasterDelivery::Blocks(BlockBytes(p.rowBytes, 0, p.rasterBytes)); };
      // Every byte of the stream must be taken, whatever the piece size.
      EXPECT_EQ(FeedInPieces(reader, stream, consumer, nextPiece), stream.size());
      EXPECT_FALSE(reader.failed()) << DescribeFailure(reader.failure());
      ExpectPagesAsWritten(jobs[j], consumer, RecordForm::kFull);
      // Finish comes after the pages are checked. Clean means the stream ended on a record
      // boundary.
      EXPECT_TRUE(reader.Finish(consumer).Clean());
    }
  }
}

TEST(PageRecordRoundTripTest, ShortRecordsCarryEverythingButTheFaxFields) {
  Job job = MakeJob(3);
  // The short form carries no fax fields, so the expected pages read back with them all zero.
  for (TestPage& page : job.expected) {
    PageHeader& h = page.header;
    std::fill(std::begin(h.FaxUserName), std::end(h.FaxUserName), '\0');
    std::fill(std::begin(h.FaxPassword), std::end(h.FaxPassword), '\0');
    h.FaxAuto = h.FaxItem = h.FaxTxDocList = 0;
  }
  const auto stream = WriteJob(job, RecordForm::kShort);
  // Cuts one byte at a time and at three neighbouring sizes.
  for (std::size_t piece : {std::size_t{1}, std::size_t{269}, std::size_t{270}, std::size_t{271}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    PageStreamReader reader(RecordForm::kShort);
    RecordingConsumer consumer;
    EXPECT_EQ(FeedInPieces(reader, stream, consumer, piece), stream.size());
    EXPECT_FALSE(reader.failed()) << DescribeFailure(reader.failure());
    ExpectPagesAsWritten(job, consumer, RecordForm::kShort);
    for (const auto& page : consumer.pages) EXPECT_EQ(page.record.header.FaxUserName[0], '\0');
  }
}

}  // namespace
}  // namespace k460::hostbased
