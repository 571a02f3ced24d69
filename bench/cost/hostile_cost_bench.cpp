// hostile_cost_bench: what hostile documents cost the built k460. Each
// input is generated at four sizes, each a double of the one before, and
// run through the real program in a process of its own:
//
//   polyline   a page script with one polyline of N points (a spiral)
//   clip       a clip path of N Bezier curves (a star) over a filled page
//   image      an RGB PNG of N x N pixels, printed as a document
//   dump       k460 dump of a PCL XL job of N MiB
//
// The first three print through xlgraph into a file. Printed per run: the
// wall time, the child's peak resident size, and the time per unit; with
// linear cost the time per unit stays flat as N doubles, and the peak grows
// no faster than the input (for dump: not at all). Nothing is asserted.
//
//   hostile_cost_bench [scale]   scale divides every size (default 1)
//   K460_BENCH_K460=PATH         measures another build's k460 instead
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/run_k460.h"

namespace {

namespace fs = std::filesystem;

using k460::bench::Run;
using k460::bench::RunK460;

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Spiral(int points) {
  std::string script = "unit dot\npage A4\npen 0 black\npolyline";
  char xy[64];
  for (int i = 0; i < points; ++i) {
    const double a = i * 0.01, r = 100 + 2200.0 * i / points;
    std::snprintf(xy, sizeof xy, " %.1f %.1f", 2400 + r * std::cos(a), 3500 + r * std::sin(a));
    script += xy;
  }
  return script + "\n";
}

std::string StarClip(int curves) {
  std::string script = "unit dot\npage A4\nbrush solid gray\npen none\nclip path winding M 4400 3500";
  char c[160];
  const double pi = std::acos(-1.0);
  for (int i = 0; i < curves; ++i) {
    const double a0 = 2 * pi * i / curves, a1 = 2 * pi * (i + 1) / curves;
    const double r0 = i % 2 ? 1500 : 2000, r1 = i % 2 ? 2000 : 1500;
    const double x1 = 2400 + r1 * std::cos(a1), y1 = 3500 + r1 * std::sin(a1);
    std::snprintf(c, sizeof c, " C %.1f %.1f %.1f %.1f %.1f %.1f", 2400 + r0 * std::cos(a0) + 50,
                  3500 + r0 * std::sin(a0) + 50, x1 - 50, y1 - 50, x1, y1);
    script += c;
  }
  return script + " Z\nrect 0 0 4960 7015\n";
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  auto be32 = [&png](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
  };
  be32(static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  png += body;
  be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An RGB gradient of side x side pixels.
std::string GradientPng(std::uint32_t side) {
  std::string png = "\x89PNG\r\n\x1A\n", header;
  for (std::uint32_t v : {side, side})
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xFF);
  header += std::string("\x08\x02\x00\x00\x00", 5);
  AppendChunk(png, "IHDR", header);
  std::string pixels;
  pixels.reserve((1 + std::size_t{side} * 3) * side);
  for (std::uint32_t y = 0; y < side; ++y) {
    pixels += '\0';
    for (std::uint32_t x = 0; x < side; ++x) {
      pixels += static_cast<char>(x * 255 / side);
      pixels += static_cast<char>(y * 255 / side);
      pixels += static_cast<char>((x + y) & 0xFF);
    }
  }
  uLongf size = compressBound(static_cast<uLong>(pixels.size()));
  std::string data(size, '\0');
  compress2(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(pixels.data()),
            static_cast<uLong>(pixels.size()), 6);
  data.resize(size);
  AppendChunk(png, "IDAT", data);
  AppendChunk(png, "IEND", "");
  return png;
}

// A PCL XL job of `mebibytes`: cursor moves, arrays and embedded data.
std::string PclXlJob(int mebibytes) {
  std::string job = "\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0;bench\n";
  const std::string move = std::string("\xD3\x10\x00\x20\x00\xF8\x4C\x6B", 8);
  const std::string array = std::string("\xC8\xC1\x40\x00", 4) + std::string(64, 'A') + "\xF8\xA8\x41";
  const std::string data = std::string("\xB1\xFA\x00\x04\x00\x00", 6) + std::string(1024, '\x55');
  while (job.size() < (std::size_t(mebibytes) << 20)) {
    for (int i = 0; i < 32; ++i) job += move;
    job += array + data;
  }
  return job + "\x1B%-12345X";
}

struct Family {
  const char* name;
  const char* unit;
  std::vector<int> sizes;
  // Writes the input of `size` into `folder`; the bench does that in a
  // process of its own, as its pages would count towards the peak of the
  // program it then starts (a child's peak includes its parent's at fork).
  std::function<void(const fs::path& folder, int size)> write;
  std::function<std::vector<std::string>(const fs::path& folder)> arguments;
  std::function<double(int size)> units;  // for the time per unit
};

void Measure(const Family& family) {
  const fs::path folder = fs::temp_directory_path() / ("k460-cost-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::printf("%s\n  %10s %9s %10s %14s\n", family.name, family.unit, "seconds", "peak MiB", "us per unit");
  for (int size : family.sizes) {
    std::fflush(stdout);
    if (const pid_t writer = fork(); writer == 0) {
      family.write(folder, size);
      _exit(0);
    } else {
      waitpid(writer, nullptr, 0);
    }
    const Run run = RunK460(family.arguments(folder));
    std::printf("  %10d %9.2f %10.1f %14.3f%s\n", size, run.seconds, run.peakMiB,
                run.seconds * 1e6 / family.units(size),
                run.exitCode == 0 ? "" : ("   exit " + std::to_string(run.exitCode)).c_str());
    std::fflush(stdout);
  }
  fs::remove_all(folder);
}

std::vector<std::string> PrintArguments(const fs::path& folder, const fs::path& document) {
  return {"--root", (folder / "root").string(), "print", "-q", "--driver", "xlgraph", "--output",
          (folder / "job.prn").string(), document.string()};
}

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  auto sizes = [scale](std::vector<int> s) {
    for (int& v : s) v = std::max(1, v / scale);
    return s;
  };
  const Family families[] = {
      {"polyline: one polyline of N points", "points", sizes({25000, 50000, 100000, 200000}),
       [](const fs::path& f, int n) { WriteFile(f / "polyline.k460", Spiral(n)); },
       [](const fs::path& f) { return PrintArguments(f, f / "polyline.k460"); },
       [](int n) { return double(n); }},
      {"clip: a clip path of N curves over a filled page", "curves", sizes({6250, 12500, 25000, 50000}),
       [](const fs::path& f, int n) { WriteFile(f / "clip.k460", StarClip(n)); },
       [](const fs::path& f) { return PrintArguments(f, f / "clip.k460"); },
       [](int n) { return double(n); }},
      {"image: an RGB PNG of N x N pixels (time per pixel)", "side", sizes({1500, 2121, 3000, 4243, 6000}),
       [](const fs::path& f, int n) { WriteFile(f / "image.png", GradientPng(static_cast<std::uint32_t>(n))); },
       [](const fs::path& f) { return PrintArguments(f, f / "image.png"); },
       [](int n) { return double(n) * n; }},
      {"dump: k460 dump of a PCL XL job of N MiB (time per MiB)", "MiB", sizes({8, 16, 32, 64}),
       [](const fs::path& f, int n) { WriteFile(f / "job.pxl", PclXlJob(n)); },
       [](const fs::path& f) {
         return std::vector<std::string>{"--root", (f / "root").string(), "dump", (f / "job.pxl").string()};
       },
       [](int n) { return double(n); }},
  };
  for (const Family& family : families) Measure(family);
  return 0;
}
