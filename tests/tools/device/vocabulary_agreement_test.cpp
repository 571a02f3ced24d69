// The monitors and the device spell the protocol's words each on their own
// side: the monitors in their command key table and page keyword tables,
// the device in its vocabulary. Every name the monitors' key table holds
// must be the device's word for the same thing, and every keyword a monitor
// may send for a page setting must be one the device takes for it; a
// misspelling on either side fails here, not on a printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string_view>

#include "monitors/common/command_keys.h"
#include "formats/page_stream/page_codes.h"
#include "tools/device/protocol_vocabulary.h"

namespace k460::testing {
namespace {

using namespace k460::command;
using pagestream::CodedField;
namespace element = device::protocol::element;
namespace fax_param = device::protocol::fax_param;
namespace job_state = device::protocol::job_state;
namespace keyword = device::protocol::keyword;

// Pairs a key number of the monitors' command key table with the device's spelling of the same
// word. The pairing is made by hand and is checked only by comparing the two spellings.
struct KeyWord {
  int key;
  std::string_view deviceWord;
};

// Each key of the monitors' table beside the device's word for the same thing.
constexpr KeyWord kKeyWords[] = {
    {KEY_JOB, element::kJob},
    {KEY_COMMAND, element::kCommand},
    {KEY_TYPE, element::kType},
    {KEY_PARAM, element::kParam},
    {KEY_PRINT, element::kPrint},
    {KEY_JOBINFO, element::kJobInfo},
    {KEY_JOBNAME, element::kJobName},
    {KEY_OUTPUTPC, element::kOutputPc},
    {KEY_SERVICEID, element::kServiceId},
    {KEY_PAGENUMBER, element::kPageNumber},
    {KEY_IMAGEINFO, element::kImageInfo},
    {KEY_IMAGEFORMAT, element::kImageFormat},
    {KEY_ORIENTATION, element::kOrientation},
    {KEY_SETPAGESIZE, element::kSetPageSize},
    {KEY_XRESOLUTION, element::kXResolution},
    {KEY_YRESOLUTION, element::kYResolution},
    {KEY_XSIZE, element::kXSize},
    {KEY_YSIZE, element::kYSize},
    {KEY_OUTPUTINFO, element::kOutputInfo},
    {KEY_PAPERSOURCE, element::kPaperSource},
    {KEY_OUTBIN, element::kOutBin},
    {KEY_PAPERTYPE, element::kPaperType},
    {KEY_ECNOMODE, element::kEconomyMode},
    {KEY_OUTPUTORDER, element::kOutputOrder},
    {KEY_STACK, element::kStack},
    {KEY_DUPLEX, element::kDuplex},
    {KEY_BINDING, element::kBinding},
    {KEY_COPIES, element::kCopies},
    {KEY_QTY, element::kQuantity},
    {KEY_LMULTIPAGEPRINT, element::kMultiPagePrint},
    {KEY_LMULTIPAGGEBORDER, element::kMultiPageBorder},
    {KEY_LMULTIPAGGEORDER, element::kMultiPageOrder},
    {KEY_LMULTIPAGEVIEW, element::kMultiPageView},
    {KEY_TIME, element::kTime},
    {KEY_RESPONCE, element::kResponse},
    {KEY_CODE, element::kCode},
    {KEY_PRINTJOBID, element::kPrintJobId},
    {KEY_PAGES, element::kPages},
    {KEY_STATUS, element::kStatus},
    {KEY_USERID, element::kUserId},
    {KEY_PASSWORD, element::kPassword},
    {KEY_FAX, element::kFax},
    {KEY_CONDITION, element::kCondition},
    {KEY_FILESIZE, element::kFileSize},
    {KEY_DOCUMENTID, element::kDocumentId},
    {KEY_CORD, element::kCord},
    {KEY_CODESIZE, element::kCodeSize},
    {KEY_NUMBEROFLINE, element::kNumberOfLine},
    {KEY_HORIZONTALSIZE, element::kHorizontalSize},
    {KEY_STAPLE, element::kStaple},
    {KEY_PUNCH, element::kPunch},
    {KEY_SENDERIP, element::kSenderIp},
    {KEY_STAPLEPOINT, element::kStaplePoint},
    {KEY_PUNCHHOLES, element::kPunchHoles},
    {KEY_ANGLE, element::kAngle},
    {KEY_SECURITY, element::kSecurity},
    {KEY_READ, job_state::kRead},
    {KEY_UNREAD, job_state::kUnread},
    {KEY_WAITING, job_state::kWaiting},
    {KEY_PROCEEDING, job_state::kProceeding},
    {KEY_FAILED, job_state::kFailed},
    {KEY_COMPLETED, job_state::kCompleted},
    {KEY_FAXAUTO, fax_param::kAutomatic},
    {KEY_USERNO, fax_param::kUserNumber},
    {KEY_FAXPASSWORD, fax_param::kPassword},
    {KEY_ITEM, fax_param::kItem},
    {KEY_TXDOC, fax_param::kTransmitDocument},
};

// Two checks. Each pair's key must name exactly the device's word. Each key from 0 up to
// kCommandKeyCount with a non-empty name must appear among the pairs; keys with empty names are
// skipped, so gaps in the table need no pair.
TEST(VocabularyAgreementTest, EveryNameOfTheKeyTableIsTheDevicesWord) {
  std::set<int> paired;
  for (const KeyWord& pair : kKeyWords) {
    // The key number is streamed so a failure names the pairing that disagrees.
    EXPECT_EQ(CommandKeyName(pair.key), pair.deviceWord) << "key " << pair.key;
    // The set records the keys checked here, so the next loop can find keys of the table that were
    // never paired.
    paired.insert(pair.key);
  }
  for (int key = 0; key < kCommandKeyCount; ++key) {
    if (CommandKeyName(key).empty()) continue;
    EXPECT_TRUE(paired.contains(key)) << "key " << key << " (" << CommandKeyName(key) << ") has no word of the device";
  }
}

// A coded page field beside the keywords the device takes for it. Fields may share one list:
// Duplex and TonerSaving both use kOffOn, and Punch and Staple both use kEdges.
struct FieldKeywords {
  CodedField field;
  std::span<const std::string_view> deviceKeywords;
};

// For each code table of the page stream, a field with no device list must be one that no command
// carries. Otherwise every keyword of the table must be in the device's list for that field. The
// check runs one way only, so the device may take keywords that no monitor sends.
TEST(VocabularyAgreementTest, EveryKeywordAMonitorSendsIsTakenByTheDevice) {
  const FieldKeywords sent[] = {
      {CodedField::Coding, keyword::kImageFormats},     {CodedField::Orient, keyword::kOrientations},
      {CodedField::Paper, keyword::kPageSizes},         {CodedField::Casset, keyword::kPaperSources},
      {CodedField::Outbin, keyword::kOutputBins},       {CodedField::PaperType, keyword::kPaperTypes},
      {CodedField::TonerSaving, keyword::kOffOn},       {CodedField::OutputOder, keyword::kOutputOrders},
      {CodedField::Stack, keyword::kStackings},         {CodedField::Duplex, keyword::kOffOn},
      {CodedField::DuplexBinding, keyword::kBindings},  {CodedField::Punch, keyword::kEdges},
      {CodedField::PunchHoles, keyword::kPunchHoles},   {CodedField::Staple, keyword::kEdges},
      {CodedField::StaplePoint, keyword::kStaplePoints}, {CodedField::FaxItem, keyword::kFaxItems},
  };
  // Fields whose codes no command carries.
  const std::set<CodedField> neverSent = {CodedField::MultPagePrint, CodedField::MultPageBorder,
                                          CodedField::MultPageOrder, CodedField::MultPageView,
                                          CodedField::SecurityPrint};
  for (const pagestream::CodeTable& table : pagestream::CodeTables()) {
    // A linear search of the 16 pairs by field.
    auto pair = std::find_if(std::begin(sent), std::end(sent), [&](auto& s) { return s.field == table.field; });
    if (pair == std::end(sent)) {
      // A table that is neither paired nor in the never-sent set fails, so a new coded field must
      // be paired or listed as never sent.
      EXPECT_TRUE(neverSent.contains(table.field)) << table.name << " has no keywords of the device";
      continue;
    }
    for (std::string_view word : table.keywords) {
      // The message names both the table and the keyword, so a misspelling on either side points
      // straight at the word.
      EXPECT_NE(std::find(pair->deviceKeywords.begin(), pair->deviceKeywords.end(), word), pair->deviceKeywords.end())
          << table.name << " sends \"" << word << "\", which the device does not take";
    }
  }
}

}  // namespace
}  // namespace k460::testing
