// Formats that `k460 dump` can print. Each format lives in its own file and
// registers itself with K460_DUMP_FORMAT; dump picks the first format whose
// detector accepts the file's first bytes. Every format writes the bytes of
// its input (names, comments, strings) through tools/dump_text, so that a
// dump is printable text whatever the file held.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dump_text/printable_text.h"

namespace k460::tool {

struct DumpFormat {
  std::string name;
  // Sees the start of the file (up to 4096 bytes).
  std::function<bool(std::string_view head)> detect;
  // Prints the whole file as it reads it from `in` (from its first byte),
  // piece by piece; returns the exit code (nonzero on malformed input).
  std::function<int(std::istream& in, std::ostream& out, std::ostream& err)> dump;
};

std::vector<DumpFormat>& DumpFormats();

// How much of the input a format is handed at a time.
inline constexpr std::size_t kDumpPieceBytes = 64 * 1024;

// Calls `take` with each piece of `in` until the input ends or `take`
// answers false; false when reading failed.
bool ForEachPiece(std::istream& in, const std::function<bool(std::string_view piece)>& take);

struct DumpFormatRegistrar {
  explicit DumpFormatRegistrar(DumpFormat format) { DumpFormats().push_back(std::move(format)); }
};

}  // namespace k460::tool

#define K460_DUMP_FORMAT_CONCAT2(a, b) a##b
#define K460_DUMP_FORMAT_CONCAT(a, b) K460_DUMP_FORMAT_CONCAT2(a, b)
#define K460_DUMP_FORMAT(name, ...) \
  static ::k460::tool::DumpFormatRegistrar K460_DUMP_FORMAT_CONCAT(k460DumpFormat, __LINE__)({name, __VA_ARGS__})
