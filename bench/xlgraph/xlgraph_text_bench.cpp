// xlgraph_text_bench: the PCL XL job size of a dense A4 page of 11-point
// text (66 lines of about 95 characters), printed by the built k460 through
// xlgraph in each way text can go (TrueType outline download, bitmap
// download, text as graphics, resident fonts), beside the PCL XL writer of
// the ghostscript package (gs -sDEVICE=pxlmono -r600) printing the same
// text from PostScript in the same face. Each run is timed (best of the
// repetitions); nothing is asserted.
//
//   xlgraph_text_bench [repeats]   (default 3)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/run_k460.h"

namespace {

namespace fs = std::filesystem;
using k460::bench::RunK460;

constexpr int kLines = 66;

// A line of ordinary prose, different on every line.
std::string Line(int n) {
  static const char* words[] = {"printer", "driver", "page",  "the",    "of",       "and",   "stream", "font",
                                "glyph",   "text",   "paper", "engine", "spooler", "with", "from",   "device"};
  std::string line;
  unsigned seed = static_cast<unsigned>(n) * 2654435761u;
  while (line.size() < 90) {
    seed = seed * 1103515245u + 12345u;
    line += words[(seed >> 16) % 16];
    line += ' ';
  }
  return line;
}

void WriteScript(const fs::path& file, const char* face) {
  std::ofstream out(file);
  out << "unit mm\npage A4 portrait\nfont \"" << face << "\" 11pt\n";
  for (int i = 0; i < kLines; ++i) out << "text 15 " << 15 + i * 4.1 << " \"" << Line(i) << "\"\n";
}

void WritePostScript(const fs::path& file, const char* face) {
  std::ofstream out(file);
  out << "%!PS\n<< /PageSize [595 842] >> setpagedevice\n/" << face << " findfont 11 scalefont setfont\n";
  for (int i = 0; i < kLines; ++i)
    out << 42.5 << " " << 842 - (42.5 + (15 + i * 4.1 - 15) * 72 / 25.4) << " moveto (" << Line(i) << ") show\n";
  out << "showpage\n";
}

struct Figure {
  std::uintmax_t bytes = 0;
  double seconds = 0;
  bool ok = false;
};

Figure Measure(const std::function<int()>& run, const fs::path& output, int repeats) {
  Figure f;
  f.seconds = 1e9;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (run() != 0) return f;
    f.seconds = std::min(f.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  f.bytes = fs::file_size(output);
  f.ok = true;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path folder = fs::temp_directory_path() / ("xlgraph_text_bench." + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path root = folder / "root";
  std::printf("%-46s %12s %10s\n", "a dense A4 page of 11-point text", "bytes", "seconds");
  struct Way {
    const char* name;
    const char* face;
    std::string settings;
  } ways[] = {
      {"xlgraph, Arial as TrueType outlines", "Arial", "pvTrueTypeMode=1"},
      {"xlgraph, Arial as bitmaps", "Arial", "pvTrueTypeMode=2"},
      {"xlgraph, Arial as graphics", "Arial", "pvTrueTypeMode=3"},
      {"xlgraph, Arial by the resident font", "Arial", "pvTrueTypeMode=0"},
      {"xlgraph, Helvetica by the resident font", "Helvetica", "pvTrueTypeMode=0"},
  };
  int status = 0;
  for (const Way& way : ways) {
    const fs::path script = folder / "text.k460", job = folder / "job.pxl";
    WriteScript(script, way.face);
    Figure f = Measure(
        [&] {
          return RunK460({"--root", root.string(), "print", "-q", "--driver", "xlgraph", "--set", way.settings,
                          "--output", job.string(), script.string()})
              .exitCode;
        },
        job, repeats);
    if (!f.ok) status = 1;
    std::printf("%-46s %12ju %10.3f%s\n", way.name, f.bytes, f.seconds, f.ok ? "" : "  (did not print)");
  }
  const fs::path ps = folder / "text.ps", gsJob = folder / "gs.pxl";
  WritePostScript(ps, "Helvetica");
  const std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pxlmono -r600 -sOutputFile='" +
                              gsJob.string() + "' '" + ps.string() + "' >/dev/null 2>&1";
  Figure gs = Measure([&] { return std::system(command.c_str()); }, gsJob, repeats);
  std::printf("%-46s %12ju %10.3f%s\n", "gs -sDEVICE=pxlmono -r600, Helvetica", gs.bytes, gs.seconds,
              gs.ok ? "" : "  (gs did not run)");
  fs::remove_all(folder);
  return status;
}
