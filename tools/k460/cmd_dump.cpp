// k460 dump FILE: prints what a print file holds, in whatever format it is.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/k460/commands.h"
#include "tools/k460/dump_formats.h"
#include "tools/print/file_kind.h"

namespace k460::tool {

std::vector<DumpFormat>& DumpFormats() {
  static std::vector<DumpFormat> formats;
  return formats;
}

bool ForEachPiece(std::istream& in, const std::function<bool(std::string_view piece)>& take) {
  std::string piece(kDumpPieceBytes, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > 0 && !take(std::string_view(piece.data(), got))) return true;
  }
  return !in.bad();
}

namespace {

// The formats by name, for messages and the help: "pclxl, pagestream".
std::string FormatNames() {
  std::string names;
  for (const auto& f : DumpFormats()) names += (names.empty() ? "" : ", ") + f.name;
  return names;
}

int Dump(const std::string& file, const std::string& format) {
  // Only a regular file is read: a FIFO would block the open until someone
  // writes to it, and a device such as /dev/zero never ends.
  if (const std::string kind = print::NotARegularFile(file); !kind.empty()) {
    std::cerr << "k460 dump: " << file << ": not a regular file (" << kind << ")\n";
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "k460 dump: cannot open " << file << "\n";
    return 2;
  }
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  in.clear();
  in.seekg(0);
  for (auto& f : DumpFormats()) {
    if (format.empty() ? f.detect(head) : f.name == format) {
      const int code = f.dump(in, std::cout, std::cerr);
      if (!in.bad()) return code;
      std::cerr << "k460 dump: " << file << ": cannot read\n";
      return 2;
    }
  }
  std::cerr << "k460 dump: " << file << ": "
            << (format.empty() ? "format not recognised" : "no format \"" + format + "\"") << "; the formats are "
            << FormatNames() << "\n";
  return 2;
}

K460_COMMAND("dump", "Print the contents of a print file (PJL/PCL XL job, page stream, ...)",
             [](CLI::App& app) -> std::function<int()> {
               auto file = std::make_shared<std::string>();
               auto format = std::make_shared<std::string>();
               app.add_option("FILE", *file, "The file to print")->required();
               app.add_option("--format", *format,
                              "Take the file as this format instead of detecting it (" + FormatNames() + ")");
               return [file, format] { return Dump(*file, *format); };
             });

}  // namespace
}  // namespace k460::tool
