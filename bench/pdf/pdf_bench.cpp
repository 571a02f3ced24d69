// PDF documents through both drivers of the suite beside ghostscript's PCL
// XL writer (gs -sDEVICE=pxlmono -r600) on the same files in the same run:
// bytes of output and seconds per page. The corpus: samples/sample.pdf, a
// text manual Debian ships (bzip2-doc's, and zlib1g-dev's paper), and a
// vector drawing, a photo page and a mixed page this benchmark writes.
// Prints a table; asserts nothing. Needs gs (scripts/packages/bench.txt).
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pdf/bench_pdfs.h"
#include "bench/support/run_k460.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  double seconds = 0;
  std::uintmax_t bytes = 0;
  bool ok = false;
};

Result Measure(const std::vector<std::string>& command, const fs::path& output) {
  std::vector<char*> argv;
  std::vector<std::string> copy = command;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  fs::remove(output);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) && std::freopen("/dev/null", "w", stderr)) execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Result r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::error_code error;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(output, error);
  r.bytes = r.ok ? fs::file_size(output) : 0;
  return r;
}

// A gzipped file Debian ships, unpacked into the folder; empty when it is not installed.
std::string Unpacked(const std::string& gz, const fs::path& into) {
  gzFile in = gzopen(gz.c_str(), "rb");
  if (!in) return "";
  std::ofstream out(into, std::ios::binary);
  char buffer[65536];
  for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) out.write(buffer, n);
  gzclose(in);
  return into.string();
}

// Pages of a PDF as gs counts them.
int PageCount(const std::string& pdf) {
  const std::string command = "gs -q -dNODISPLAY -dNOSAFER -c '(" + pdf +
                              ") (r) file runpdfbegin pdfpagecount = quit' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  int pages = 0;
  if (std::fscanf(pipe, "%d", &pages) != 1) pages = 0;
  pclose(pipe);
  return pages;
}

void Row(const std::string& document, int pages, const std::string& writer, const Result& r) {
  if (!r.ok) {
    std::printf("%-16s %5d  %-8s %12s %10s %10s\n", document.c_str(), pages, writer.c_str(), "failed", "-", "-");
    return;
  }
  std::printf("%-16s %5d  %-8s %12ju %10.3f %10.1f\n", document.c_str(), pages, writer.c_str(), r.bytes,
              r.seconds / std::max(pages, 1), r.bytes / 1024.0 / std::max(pages, 1));
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("k460-pdf-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::vector<std::pair<std::string, std::string>> corpus = {{"sample.pdf", K460_SOURCE_DIR "/samples/sample.pdf"}};
  for (const auto& [name, gz] : {std::pair<std::string, std::string>{"text manual", "/usr/share/doc/bzip2/manual.pdf.gz"},
                                 {"text paper", "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz"}}) {
    const std::string file = Unpacked(gz, folder / (name.substr(5) + ".pdf"));
    if (file.empty()) std::printf("(%s: %s is not installed)\n", name.c_str(), gz.c_str());
    else corpus.emplace_back(name, file);
  }
  for (auto& made : k460::bench::MakeBenchPdfs(folder.string())) corpus.push_back(made);

  const std::string root = (folder / "root").string();
  std::printf("%-16s %5s  %-8s %12s %10s %10s\n", "document", "pages", "writer", "bytes", "s/page", "KiB/page");
  for (const auto& [name, pdf] : corpus) {
    const int pages = PageCount(pdf);
    for (const std::string driver : {"xlgraph", "hbgraph"}) {
      const fs::path out = folder / ("out-" + driver);
      const k460::bench::Run run =
          k460::bench::RunK460({"--root", root, "print", "-q", "--driver", driver, "--output", out.string(), pdf});
      Result r;
      r.seconds = run.seconds;
      r.ok = run.exitCode == 0 && fs::exists(out);
      r.bytes = r.ok ? fs::file_size(out) : 0;
      Row(name, pages, driver, r);
    }
    const fs::path out = folder / "out-gs";
    Row(name, pages, "gs",
        Measure({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pxlmono", "-r600",
                 "-sOutputFile=" + out.string(), pdf},
                out));
  }
  fs::remove_all(folder);
  return 0;
}
