// Feeds arbitrary bytes to the PCL XL reader and formats whatever it found:
// the reader must answer every input with items or an error, never crash or
// read outside the input, and every line it formats must be printable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/pclxl_reader/pclxl_reader.h"

namespace {

// No control byte: what the input held is escaped.
bool Printable(const std::string& line) {
  for (unsigned char c : line)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace k460::pclxl;
  Job job = ParseJob(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t length = 0;
  for (const Item& item : job.items) {
    const std::string line = FormatItem(item);
    if (!Printable(line)) __builtin_trap();
    length += line.size();
    if (const auto* op = std::get_if<Operator>(&item); op && op->hasData) {
      // Embedded data must lie inside the input.
      if (op->dataOffset + op->dataLength > size) __builtin_trap();
    }
  }
  if (job.error) {
    if (job.error->offset > size) __builtin_trap();
    length += FormatError(*job.error).size();
  }
  (void)length;
  return 0;
}
