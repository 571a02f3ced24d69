// xlgraph_booklet_bench: a long document printed as a booklet and in
// reverse order, where the driver keeps every page in a file of its own
// until the end of the document and then sends them in the new order,
// beside the same document printed straight through. Each page holds an
// image and a few boxes. The built k460 prints it into a file in a process
// of its own; printed per way and page count: the best wall time, the time
// per page, the peak resident size of the process and the job's bytes. The
// peak should not grow with the page count: the pages wait on disk, not in
// memory. Nothing is asserted.
//
//   xlgraph_booklet_bench [repeats]   (default 3)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/run_k460.h"

namespace {

namespace fs = std::filesystem;
using k460::bench::RunK460;

std::string Document(int pages) {
  std::string script = "unit mm\n";
  for (int page = 1; page <= pages; ++page) {
    script += "page A4 portrait\n";
    script += "image \"" + std::string(K460_SAMPLES_DIR) + "/sample.png\" 20 20 170 120\n";
    for (int box = 0; box < 20; ++box) script += "rect " + std::to_string(20 + 8 * box) + " 160 6 6\n";
  }
  return script;
}

struct Measured {
  double bestSeconds = 1e9;
  double peakMiB = 0;
  std::uintmax_t bytes = 0;
  bool ok = true;
};

Measured Print(const fs::path& folder, const fs::path& document, const std::vector<std::string>& options,
               int repeats) {
  Measured m;
  const fs::path job = folder / "job.pxl";
  for (int i = 0; i < repeats; ++i) {
    std::vector<std::string> arguments = {"--root", (folder / "root").string(), "print", "-q", "--driver", "xlgraph"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"--output", job.string(), document.string()});
    auto run = RunK460(arguments);
    if (run.exitCode != 0) {
      m.ok = false;
      return m;
    }
    m.bestSeconds = std::min(m.bestSeconds, run.seconds);
    m.peakMiB = std::max(m.peakMiB, run.peakMiB);
  }
  m.bytes = fs::file_size(job);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path folder = fs::temp_directory_path() / ("xlgraph_booklet_bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const struct {
    const char* name;
    std::vector<std::string> options;
  } kWays[] = {
      {"straight", {}},
      {"booklet A4", {"-o", "booklet=A4"}},
      {"reverse order", {"-o", "outputorder=reverse"}},
  };
  std::printf("%-14s %6s %10s %10s %10s %12s\n", "way", "pages", "best s", "ms/page", "peak MiB", "job bytes");
  for (int pages : {20, 200}) {
    const fs::path document = folder / ("doc" + std::to_string(pages) + ".k460");
    std::ofstream(document) << Document(pages);
    for (const auto& way : kWays) {
      Measured m = Print(folder, document, way.options, repeats);
      if (!m.ok) {
        std::printf("%-14s %6d  failed\n", way.name, pages);
        continue;
      }
      std::printf("%-14s %6d %10.2f %10.2f %10.1f %12ju\n", way.name, pages, m.bestSeconds,
                  1000.0 * m.bestSeconds / pages, m.peakMiB, m.bytes);
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
