// The lines of the message log: one JSON value a line, read and written by
// nlohmann/json. Text is UTF-16 and all of it survives the trip, unpaired
// surrogates too: JSON has no character for those and the library refuses
// their escapes, so inside the library's strings they carry a mark, and on
// the line they stand as the \u escape alone, the form the log has always had.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace k460::json_line {

// Members keep the order they were added in.
using Json = nlohmann::ordered_json;

// Text in the form the library's strings (values and member names) hold it,
// and back.
std::string Stored(std::u16string_view text);
std::u16string Text(std::string_view stored);

// Compact, on one line, without a line break at the end.
std::string Write(const Json& value);
// Nothing unless the line is one value of the kinds the log holds: strings,
// 64-bit integers and objects of those, at most eight objects deep.
std::optional<Json> Read(std::string_view line);

}  // namespace k460::json_line
