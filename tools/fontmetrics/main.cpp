// k460fontmetrics OUTDIR: measures the installed fonts that stand in for the
// printer's 78 resident faces and writes their metrics records (OUTDIR/1.pfm
// ... 78.pfm) and the resource script that puts them into xlgraph as
// resources of type 258 (OUTDIR/xlfonts.rc).
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/fontmetrics/face_metrics.h"
#include "tools/fontmetrics/pfm_writer.h"
#include "tools/fontmetrics/resident_faces.h"

namespace fs = std::filesystem;
using namespace fontmetrics;

namespace {

constexpr const char* kFontRoots[] = {"/usr/share/fonts", "/usr/local/share/fonts"};

// File name -> path of every installed font file.
std::map<std::string, fs::path> InstalledFonts() {
  std::map<std::string, fs::path> files;
  for (const char* root : kFontRoots) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec)) files.emplace(it->path().filename().string(), it->path());
    }
  }
  return files;
}

// Writes only what changed, so that an unchanged record rebuilds nothing.
void WriteIfChanged(const fs::path& path, const std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == bytes) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: k460fontmetrics OUTDIR\n";
    return 2;
  }
  try {
    const fs::path out = argv[1];
    fs::create_directories(out);
    const auto installed = InstalledFonts();
    std::ostringstream script;
    script << "// The metrics of the printer's resident fonts, made by k460fontmetrics.\n"
              "LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n";
    int row = 0;
    for (const ResidentFace& face : ResidentFaces()) {
      ++row;
      auto found = installed.find(face.source);
      if (found == installed.end()) {
        throw std::runtime_error(std::string(face.source) + " (for \"" + face.face +
                                 "\") is not installed under /usr/share/fonts; scripts/setup installs the font "
                                 "packages of scripts/packages/engine.txt");
      }
      FaceMetrics metrics = MeasureFace(found->second, IsSymbolFace(face));
      std::vector<unsigned char> pfm = BuildPfm(face, metrics);
      const std::string name = std::to_string(row) + ".pfm";
      WriteIfChanged(out / name, std::string(pfm.begin(), pfm.end()));
      script << row << " 258 \"" << name << "\"\n";
    }
    WriteIfChanged(out / "xlfonts.rc", script.str());
  } catch (const std::exception& e) {
    std::cerr << "k460fontmetrics: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
