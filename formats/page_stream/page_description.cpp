/*
 * Builds one trace line for a page record. The identity and geometry fields come first, then the
 * coded fields through `PutCoded`, mixed with the plain numbers in the header's order. Text fields
 * are cut at their NUL and passed through the caller's `QuoteText`, and the fax fields appear only
 * for full-form records.
 */
#include "formats/page_stream/page_description.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "formats/page_stream/page_codes.h"
#include "platform/base/text.h"

namespace k460::pagestream {
namespace {

// A NUL-terminated fixed-size field, up to its NUL.
template <class Char, std::size_t N>
std::basic_string_view<Char> FieldText(const Char (&field)[N]) {
  // Without a NUL, the whole array of N characters is used.
  return {field, static_cast<std::size_t>(std::find(field, field + N, Char{}) - field)};
}

// Falls back in two steps: the booklet code 9 has no keyword, so it gets its own label, and any
// other unknown code prints as its number, so a bad header can still be traced.
void PutCoded(std::ostringstream& out, CodedField field, int code) {
  out << ' ' << CodeTableOf(field).name << '=';
  if (auto keyword = CodeKeyword(field, code)) {
    out << *keyword;
  } else if (field == CodedField::MultPagePrint && code == kMultPageBooklet) {
    out << "booklet(9)";
  } else {
    out << code;
  }
}

}  // namespace

std::string DescribePage(const PageRecord& page, QuoteText quote) {
  const PageInfo& i = page.info;
  const PageHeader& h = page.header;
  std::ostringstream out;
  // `DriverName` is UTF-16 and is converted to UTF-8 before quoting; `FaxUserName` below is
  // already narrow.
  out << "page " << page.number << ": DevId=" << i.DevId << '(' << PageKindName(page.kind) << ')'
      << " form=" << (page.form == RecordForm::kFull ? "full" : "short") << " DriverName="
      << quote(Utf16ToUtf8(FieldText(i.DriverName))) << " BmpRotate=" << i.BmpRotate << " dmLogPixels=" << i.dmLogPixels
      << " iBmpHdr=" << i.iBmpHdr.bmWidth << 'x' << i.iBmpHdr.bmHeight << '/' << i.iBmpHdr.bmWidthBytes
      << " Length=" << h.Length << " Resolution=" << h.Resolution << " Width=" << h.Width << " Height=" << h.Height;
  PutCoded(out, CodedField::Coding, h.Coding);
  out << " CopyNum=" << h.CopyNum;
  for (CodedField field : {CodedField::Paper, CodedField::Orient, CodedField::Casset}) {
    PutCoded(out, field, h.*CodeTableOf(field).member);
  }
  out << " Collated=" << h.Collated << " Priority=" << h.Priority;
  for (CodedField field :
       {CodedField::Outbin, CodedField::PaperType, CodedField::TonerSaving, CodedField::OutputOder, CodedField::Stack,
        CodedField::Duplex, CodedField::DuplexBinding, CodedField::MultPagePrint, CodedField::MultPageBorder,
        CodedField::MultPageOrder, CodedField::MultPageView}) {
    PutCoded(out, field, h.*CodeTableOf(field).member);
  }
  out << " Zoom=" << h.Zoom << " ZoomOutputPaper=" << h.ZoomOutputPaper << " ZoomNumber=" << h.ZoomNumber
      << " Angle=" << h.Angle;
  for (CodedField field : {CodedField::Punch, CodedField::PunchHoles, CodedField::Staple, CodedField::StaplePoint,
                           CodedField::SecurityPrint}) {
    PutCoded(out, field, h.*CodeTableOf(field).member);
  }
  // A short record has no fax fields; loading leaves them zero, so they are left out rather than
  // shown as zeros.
  if (page.form == RecordForm::kFull) {
    // The line shows only whether the password's first byte is nonzero, never the password's text.
    out << " FaxUserName=" << quote(FieldText(h.FaxUserName)) << " FaxPassword=" << (h.FaxPassword[0] ? "(set)" : "(none)")
        << " FaxAuto=" << h.FaxAuto;
    PutCoded(out, CodedField::FaxItem, h.FaxItem);
    out << " FaxTxDocList=" << h.FaxTxDocList;
  }
  return out.str();
}

}  // namespace k460::pagestream
