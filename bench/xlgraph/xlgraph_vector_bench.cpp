// xlgraph_vector_bench: how large the PCL XL job of the sample page script
// gets when its lines, shapes, brushes and clips go to the printer as
// vector operators (vector graphics mode), beside the same document in
// raster graphics mode, where the engine draws them and the driver sends
// the pixels. Two documents: the whole sample (text, images and vector
// content) and its vector content alone (the sample without its text and
// image lines). Each is printed by the built k460 into a file, several
// times; printed per document and mode: the job's bytes, the best wall
// time, and the raster-to-vector size ratio. Nothing is asserted.
//
//   xlgraph_vector_bench [repeats]   (default 3)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/run_k460.h"

namespace {

namespace fs = std::filesystem;
using k460::bench::RunK460;

// The sample without the lines that draw text or images or set text state.
std::string VectorContentOnly(const std::string& script) {
  std::istringstream in(script);
  std::string line, out;
  while (std::getline(in, line)) {
    std::string word;
    std::istringstream(line) >> word;
    if (word == "text" || word == "image" || word == "font" || word == "textcolor") continue;
    out += line + "\n";
  }
  return out;
}

struct Printed {
  std::uintmax_t bytes = 0;
  double bestSeconds = 0;
  bool ok = false;
};

Printed Print(const fs::path& folder, const fs::path& document, int graphicsMode, int repeats) {
  Printed p;
  p.bestSeconds = 1e9;
  const fs::path job = folder / ("job" + std::to_string(graphicsMode) + ".pxl");
  for (int i = 0; i < repeats; ++i) {
    auto run = RunK460({"--root", (folder / "root").string(), "print", "-q", "--driver", "xlgraph", "--set",
                        "pvGraphicsMode=" + std::to_string(graphicsMode), "--output", job.string(), document.string()});
    if (run.exitCode != 0) return p;
    p.bestSeconds = std::min(p.bestSeconds, run.seconds);
  }
  p.bytes = fs::file_size(job);
  p.ok = true;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path folder = fs::temp_directory_path() / ("xlgraph_vector_bench." + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path sample = fs::path(K460_SAMPLES_DIR) / "sample.k460";
  std::ifstream in(sample);
  std::stringstream script;
  script << in.rdbuf();
  // The vector-only script sits beside the sample's images it no longer names.
  const fs::path vectors = folder / "vector_content.k460";
  std::ofstream(vectors) << VectorContentOnly(script.str());

  std::printf("%-24s %14s %14s %10s %10s %8s\n", "document (2 pages)", "vector bytes", "raster bytes", "vector s",
              "raster s", "ratio");
  int status = 0;
  for (const auto& [name, path] : {std::pair{"sample.k460", sample}, std::pair{"its vector content", vectors}}) {
    Printed vector = Print(folder, path, 0, repeats);
    Printed raster = Print(folder, path, 1, repeats);
    if (!vector.ok || !raster.ok) {
      std::printf("%-24s did not print\n", name);
      status = 1;
      continue;
    }
    std::printf("%-24s %14ju %14ju %10.3f %10.3f %7.1fx\n", name, vector.bytes, raster.bytes, vector.bestSeconds,
                raster.bestSeconds, static_cast<double>(raster.bytes) / static_cast<double>(vector.bytes));
  }
  fs::remove_all(folder);
  return status;
}
