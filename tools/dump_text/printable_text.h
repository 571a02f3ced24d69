// Bytes taken from a print file, as text that a terminal shows safely and
// that grep and other line tools take for text. Every dumper of `k460 dump`
// writes strings of its input through these, so that all formats escape
// alike: printable ASCII and well-formed UTF-8 characters stay as they are;
// a backslash becomes "\\", tab and line ends "\t", "\n", "\r", and any
// other byte (controls, DEL, C1 controls, bytes of no UTF-8 character)
// "\xNN". A long string is cut after its first bytes and its whole length
// follows: "...64 bytes..." then "... (1234 bytes)".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace k460::dumptext {

// How many bytes of a string are shown before it is cut.
inline constexpr std::size_t kShownBytes = 64;

// `bytes` escaped; the first `shown` bytes only when there are more.
std::string PrintableText(std::string_view bytes, std::size_t shown = kShownBytes);
// The same between double quotes, with quotes inside escaped as "\"".
std::string QuotedText(std::string_view bytes, std::size_t shown = kShownBytes);

}  // namespace k460::dumptext
