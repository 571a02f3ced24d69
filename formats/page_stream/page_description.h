// A page record's header as one line of text for traces and the dump tool:
// field=value pairs with the field names of the records, coded fields by
// their keyword, text fields as the caller quotes them.
#pragma once

#include <string>

#include "formats/page_stream/page_stream_reader.h"

namespace k460::pagestream {

// Quotes a text field of the record (a name, as it came from the stream)
// for the line; the dump tool escapes it as it escapes every dump.
using QuoteText = std::string (*)(std::string_view text);

std::string DescribePage(const PageRecord& page, QuoteText quote);

}  // namespace k460::pagestream
