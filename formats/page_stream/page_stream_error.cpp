/*
 * Turns a page stream fault into text for a person and into the last error a monitor reports.
 * ErrorText names the fault, DescribeFailure adds the field, page number and record offset, and
 * LastErrorFor maps the fault to a system error code.
 */
#include "formats/page_stream/page_stream_error.h"

#include "platform/base/base.h"

namespace k460::pagestream {

std::string_view ErrorText(PageStreamError error) {
  switch (error) {
    case PageStreamError::kNone: return "no error";
    case PageStreamError::kUnknownPageKind: return "unknown page kind";
    case PageStreamError::kBadGeometry: return "page size or resolution not positive";
    case PageStreamError::kLengthTooShort: return "record length shorter than the bitmap header";
    case PageStreamError::kEmptyRaster: return "page without raster";
    case PageStreamError::kRasterSizeMismatch: return "raster size does not match width and height";
    case PageStreamError::kBadBitmapHeader: return "bitmap header does not match the page header";
    case PageStreamError::kUnknownCode: return "unknown value code";
    case PageStreamError::kPageRefused: return "page refused";
    case PageStreamError::kConsumerFailed: return "page processing failed";
    case PageStreamError::kOutOfMemory: return "out of memory for the raster block";
  }
  // Reached only for a value outside the enumerators, since every listed enumerator returns inside
  // the switch.
  return "unknown error";
}

std::string DescribeFailure(const PageStreamFailure& failure) {
  std::string text(ErrorText(failure.error));
  // The field part appears only when one is named, e.g. "unknown value code (X) in page 2 at byte
  // 4096".
  if (!failure.field.empty()) text += " (" + std::string(failure.field) + ")";
  text += " in page " + std::to_string(failure.page) + " at byte " + std::to_string(failure.recordOffset);
  return text;
}

DWORD LastErrorFor(PageStreamError error) {
  switch (error) {
    case PageStreamError::kNone:
    case PageStreamError::kPageRefused:
    // These map to 0 so that the error the consumer set itself stays in place; every other stream
    // fault maps to ERROR_INVALID_DATA.
    case PageStreamError::kConsumerFailed: return 0;
    case PageStreamError::kOutOfMemory: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_DATA;
  }
}

}  // namespace k460::pagestream
