/*
 * Checks that DescribePage turns a decoded page record into one line of keyword=value pairs,
 * handing text fields to a caller-given quoting function and showing the fax password only as
 * "(set)". ReadOne encodes a test page in the chosen record form, feeds it to a PageStreamReader
 * in 1000-byte pieces and returns the one record a RecordingConsumer collected. The full form is
 * compared with an exact line; the short form is checked only for what it lacks.
 */
#include "formats/page_stream/page_description.h"

#include <gtest/gtest.h>

#include "formats/page_stream/page_codes.h"
#include "tests/formats/page_stream/page_stream_support.h"

namespace k460::pagestream {
namespace {

using testing::EncodeRecord;
using testing::FeedInPieces;
using testing::MakePage;
using testing::RecordingConsumer;

// The reader must be built for the same form as the encoding, or the record is refused.
PageRecord ReadOne(const testing::TestPage& page, RecordForm form) {
  PageStreamReader reader(form);
  RecordingConsumer consumer;
  FeedInPieces(reader, EncodeRecord(page, form), consumer, 1000);
  EXPECT_EQ(consumer.pages.size(), 1u) << DescribeFailure(reader.failure());
  // When no page arrived, the failed EXPECT above has already reported why, and an empty record is
  // returned so the caller's own checks still run.
  return consumer.pages.empty() ? PageRecord{} : consumer.pages[0].record;
}

// Marks where a text field went, and hands it on as it came.
std::string Marked(std::string_view text) { return "<" + std::string(text) + ">"; }

TEST(PageDescriptionTest, NamesCodesByKeywordAndKeepsThePasswordOut) {
  auto page = MakePage(PI_DEVID_FAX2, 64, 2);
  // 18 prints as the Paper table's own spelling, GOVERMENTLEGAL.
  page.header.Paper = 18;
  // The booklet code has no keyword in the MultPagePrint table, so the line shows it as booklet(9)
  // with its number.
  page.header.MultPagePrint = kMultPageBooklet;
  page.header.FaxAuto = 1;
  // FaxItem 4 is the last entry of its five-keyword table and prints as tmp.
  page.header.FaxItem = 4;
  // The name holds a colon, quotes and a newline, and the expected line carries them unchanged
  // inside Marked's brackets: DescribePage does no escaping of its own.
  std::copy_n("12:\"Ta\nro\"", 11, page.header.FaxUserName);
  // Six bytes with no terminator; the line must show (set), not this text.
  std::copy_n("secret", 6, page.header.FaxPassword);

  // Length=78 is 16 raster bytes (64 pixels at one bit make 8 bytes a row, times 2 rows) plus the
  // 62-byte bitmap header block.
  EXPECT_EQ(DescribePage(ReadOne(page, RecordForm::kFull), Marked),
            "page 1: DevId=4(fax2) form=full DriverName=<Velkaro Ar+Vento2 K-410/460> BmpRotate=0 dmLogPixels=600 "
            "iBmpHdr=64x2/8 Length=78 Resolution=600 Width=64 Height=2 Coding=MH CopyNum=1 Paper=GOVERMENTLEGAL "
            "Orient=PORTRAIT Casset=AUTOSELECT Collated=0 Priority=0 Outbin=LOWER PaperType=PLAIN TonerSaving=OFF "
            "OutputOder=NORMAL Stack=OFF Duplex=OFF DuplexBinding=LONGEDGE MultPagePrint=booklet(9) "
            "MultPageBorder=NONE MultPageOrder=HORIZONTAL MultPageView=AUTO Zoom=0 ZoomOutputPaper=0 ZoomNumber=0 "
            "Angle=0 Punch=OFF PunchHoles=HOLES2 Staple=OFF StaplePoint=UPPERLEFT SecurityPrint=OFF "
            "FaxUserName=<12:\"Ta\nro\"> FaxPassword=(set) FaxAuto=1 FaxItem=tmp FaxTxDocList=0")
      << "the text fields go to the caller's quoting as they are";

  const std::string shortLine = DescribePage(ReadOne(page, RecordForm::kShort), Marked);
  EXPECT_NE(shortLine.find("form=short"), std::string::npos);
  // No "Fax" anywhere in the line, so neither the fax keys nor the fax2 name of DevId may appear.
  EXPECT_EQ(shortLine.find("Fax"), std::string::npos) << "a short record has no fax fields";
  EXPECT_EQ(shortLine.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace k460::pagestream
