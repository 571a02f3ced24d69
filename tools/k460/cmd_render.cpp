// k460 render FILE --out DIR [--dpi N] [--shrink N]: draws the pages of a PCL XL job as
// 8-bit gray PNG files DIR/page-001.png, page-002.png, ...
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "tools/k460/commands.h"
#include "tools/pclxl_render/page_shrink.h"
#include "tools/pclxl_render/pclxl_render.h"
#include "tools/pclxl_render/png_output.h"
#include "tools/print/file_kind.h"

namespace k460::tool {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode into one string. It answers nullopt only when the file cannot be opened or
// the stream reports a hard error, so an empty file gives an empty string.
std::optional<std::string> ReadWholeFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

// Pads to three digits: 7 gives "page-007.png", and 1000 simply grows to "page-1000.png".
std::string PageFileName(unsigned number) {
  char name[32];
  std::snprintf(name, sizeof name, "page-%03u.png", number);
  return name;
}

int Render(const std::string& file, const fs::path& outDir, std::optional<double> dpi, int shrink) {
  if (const std::string kind = print::NotARegularFile(file); !kind.empty()) {
    std::cerr << "k460 render: " << file << ": not a regular file (" << kind << ")\n";
    return 1;
  }
  // errno is cleared first, so the message adds strerror only when the failed read set it.
  errno = 0;
  const std::optional<std::string> job = ReadWholeFile(file);
  if (!job) {
    std::cerr << "k460 render: cannot read " << file << (errno ? ": " + std::string(std::strerror(errno)) : "") << "\n";
    return 1;
  }
  std::error_code ec;
  // An existing folder is not an error; ec is set only when creation fails.
  fs::create_directories(outDir, ec);
  if (ec) {
    std::cerr << "k460 render: cannot create " << outDir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  unsigned number = 0;
  std::string writeError;
  // RenderJob passes each drawn page to the callback, and returning false stops it. writeError
  // keeps the PNG failure, so it can be reported ahead of RenderJob's own error.
  const std::string error = pclxl_render::RenderJob(*job, {dpi}, [&](pclxl_render::Page&& drawn) {
    // Shrinking happens before writing, so the printed width and height are those of the PNG file.
    const pclxl_render::Page page = pclxl_render::Shrunk(drawn, shrink);
    // Incremented before naming, so the first page is page-001.png and the empty-job check below
    // sees whether any page arrived.
    const fs::path out = outDir / PageFileName(++number);
    writeError = pclxl_render::WritePng(page, out);
    if (!writeError.empty()) return false;
    std::cout << "page " << number << ": " << page.width << "x" << page.height << " pixels, " << page.orientation
              << (page.copies > 1 ? ", " + std::to_string(page.copies) + " copies" : "") << ", " << out.string()
              << std::endl;
    return true;
  });
  // Failures are checked in this order: writing, then rendering, then a job without pages. Each
  // one exits with 1.
  if (!writeError.empty()) {
    std::cerr << "k460 render: " << writeError << "\n";
    return 1;
  }
  if (!error.empty()) {
    std::cerr << "k460 render: " << file << ": " << error << "\n";
    return 1;
  }
  if (number == 0) {
    std::cerr << "k460 render: " << file << ": the job holds no page\n";
    return 1;
  }
  return 0;
}

K460_COMMAND("render", "Draw the pages of a PCL XL job as gray PNG files",
             [](CLI::App& app) -> std::function<int()> {
               // The values live in shared_ptrs so they outlive this setup and reach the returned
               // action after parsing.
               auto file = std::make_shared<std::string>();
               auto out = std::make_shared<std::string>();
               // 0 means "not given" and becomes nullopt, the job's own resolution. The range
               // check keeps any given value within 1..2400.
               auto dpi = std::make_shared<double>(0);
               auto shrink = std::make_shared<int>(1);
               app.add_option("FILE", *file, "The PCL XL job (with or without its PJL frame)")->required();
               app.add_option("-o,--out", *out, "The folder for page-001.png, page-002.png, ...")->required();
               app.add_option("--dpi", *dpi, "Pixels per inch (default: the job's own resolution)")
                   ->check(CLI::Range(1.0, 2400.0));
               app.add_option("--shrink", *shrink,
                              "Average every N x N pixels into one after drawing (a smaller picture in which "
                              "fine hatches and dots keep their gray)")
                   ->check(CLI::Range(1, 64));
               return [file, out, dpi, shrink] {
                 return Render(*file, *out, *dpi > 0 ? std::optional<double>(*dpi) : std::nullopt, *shrink);
               };
             });

}  // namespace
}  // namespace k460::tool
