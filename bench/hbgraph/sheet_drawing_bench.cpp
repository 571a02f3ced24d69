// sheet_drawing_bench: what hbgraph's own drawing costs per 600-dpi A4 sheet
// (4992 x 7040 pixels, 4.4 MB): a full-page raster operation with a one-bit
// source, a full-page 8-bit image dithered onto the sheet, and the sample
// page (samples/sample.k460) played through the engine, the driver and the
// spooler to a FILE: port; each beside a plain memory pass over the sheet
// measured in the same run, with the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/winnt/printer/src/km/colour_transfer.h"
#include "driver/winnt/printer/src/km/sheet_transfer.h"
#include "platform/base/host.h"
#include "platform/engine/device_context.h"
#include "platform/spooler/host.h"
#include "tools/k460/engine_sink.h"
#include "tools/print/document_reader.h"
#include "tools/print/page_sink.h"

namespace {

using namespace k460::hbgraph;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kWidth = 4992, kHeight = 7040, kBytesPerRow = kWidth / 8;
constexpr int kRounds = 10;

// The fastest of the rounds: the machine is shared, and the other rounds
// measure its neighbours as much as the work.
template <typename Work>
double MsPerRound(Work work) {
  work();  // warm up
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// Every 64-bit word of the sheet read, inverted and written back.
double MemoryPass(std::vector<std::uint8_t>& sheet) {
  return MsPerRound([&] {
    for (std::size_t i = 0; i + 8 <= sheet.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, &sheet[i], 8);
      w = ~w;
      std::memcpy(&sheet[i], &w, 8);
    }
  });
}

SURFOBJ BitmapOver(std::vector<std::uint8_t>& bits, std::int32_t width, std::int32_t height, std::int32_t pitch,
                   ULONG format) {
  SURFOBJ so{};
  so.sizlBitmap = {width, height};
  so.pvBits = so.pvScan0 = bits.data();
  so.lDelta = pitch;
  so.iBitmapFormat = format;
  return so;
}

double RopBlit(std::vector<std::uint8_t>& sheet) {
  std::vector<std::uint8_t> source(sheet.size());
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 131);
  const SURFOBJ src = BitmapOver(source, kWidth, kHeight, kBytesPerRow, BMF_1BPP);
  const SheetBits bits{sheet.data(), kBytesPerRow, {kWidth, kHeight}};
  const SheetArea area{0, 0, kWidth, kHeight};
  return MsPerRound([&] {
    OneBitSource s(src, 0, 0, area);
    CombineArea(bits, area, 0x66, &s, nullptr);  // S xor D
  });
}

std::vector<std::uint8_t> GreyImage() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) pixels[static_cast<std::size_t>(y) * kWidth + x] = (x + y / 8) & 0xFF;
  return pixels;
}

// The image's eight times as many bytes as the sheet, each read once.
double ImageRead(const std::vector<std::uint8_t>& pixels) {
  volatile std::uint64_t sink = 0;
  return MsPerRound([&] {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 8 <= pixels.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, &pixels[i], 8);
      sum ^= w;
    }
    sink = sink + sum;
  });
}

double DitheredImage(std::vector<std::uint8_t>& sheet, std::vector<std::uint8_t>& pixels) {
  const SURFOBJ src = BitmapOver(pixels, kWidth, kHeight, kWidth, BMF_8BPP);
  const SheetBits bits{sheet.data(), kBytesPerRow, {kWidth, kHeight}};
  const SheetArea area{0, 0, kWidth, kHeight};
  return MsPerRound([&] {
    auto grey = SourceGrey::Open(src, nullptr);
    DitheredSource s(*grey, ScaleMap(kWidth, kWidth), ScaleMap(kHeight, kHeight), 0, 0, kWidth);
    CombineArea(bits, area, 0xCC, &s, nullptr);
  });
}

// ms per sheet of a job of ten sample documents (or as many blank sheets
// when `sample` is empty), through a FILE: port.
double SampleJob(HANDLE printer, const std::string& sample) {
  constexpr int kCopies = 10;
  auto dc = k460::engine::DeviceContext::Open(u"hbgraph.dll", printer, nullptr, {u"K460 Bench", u"FILE:"});
  if (!dc) return -1;
  const auto start = Clock::now();
  bool ok = dc->StartDoc(u"Sample");
  int sheets = 0;
  k460::tool::EngineSink sink(*dc, false);
  for (int copy = 0; copy < kCopies && ok; ++copy) {
    if (sample.empty()) {
      ok = dc->StartPage() && dc->EndPage();
      ++sheets;
      continue;
    }
    auto source = k460::print::OpenDocument(sample, {});
    k460::print::PlayDocument(*source, sink);
    sheets += source->PageCount();
  }
  ok = dc->EndDoc() && ok;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return ok ? ms / sheets : -1;
}

// The fastest of three jobs.
double SamplePage(HANDLE printer, const std::string& sample) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const double ms = SampleJob(printer, sample);
    if (ms < 0) return ms;
    best = std::min(best, ms);
  }
  return best;
}

void Line(const char* what, double ms, double pass) {
  std::printf("%-52s %8.2f ms/sheet %7.1fx the memory pass\n", what, ms, ms / pass);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string sample = argc > 1 ? argv[1] : K460_SAMPLE_PAGE;
  std::vector<std::uint8_t> sheet(static_cast<std::size_t>(kBytesPerRow) * kHeight, 0xFF);
  const double pass = MemoryPass(sheet);
  std::printf("600-dpi A4 sheets (4992 x 7040 pixels, %.1f MB):\n", sheet.size() / 1e6);
  std::printf("%-52s %8.2f ms/sheet\n", "memory pass (read, invert, write each word)", pass);
  Line("full-page ROP blit, one-bit source (S xor D)", RopBlit(sheet), pass);
  std::vector<std::uint8_t> image = GreyImage();
  const double read = ImageRead(image);
  const double dithered = DitheredImage(sheet, image);
  Line("full-page 8-bit image dithered (12 x 12 matrix)", dithered, pass);
  std::printf("%-52s %8.2f ms/sheet (the dither takes %.1fx that)\n", "  reading that image's 35 MB once", read,
              dithered / read);

  std::string pattern = (std::filesystem::temp_directory_path() / "k460-sheet-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  k460::SetMachineRoot(pattern);
  HANDLE printer = nullptr;
  std::u16string name = u"K460 Bench";
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!k460::InstallDriver({u"Velkaro Ar+Vento2 K-410/460", u"hbgraph.dll", u"hbui.dll", u"", u"", {}, u"", u"RAW"}) ||
      !k460::AddPrinter({name, u"Velkaro Ar+Vento2 K-410/460", u"FILE:"}) ||
      !OpenPrinterW(name.data(), &printer, &defaults)) {
    std::fprintf(stderr, "could not set up the printer\n");
    return 1;
  }
  const double page = SamplePage(printer, sample);
  if (page < 0) {
    std::fprintf(stderr, "the sample job failed\n");
    return 1;
  }
  const double blank = SamplePage(printer, "");
  Line("sample page through the engine, hbgraph, spooler", page, pass);
  Line("blank sheet through the same road", blank, pass);
  Line("  the sample page's drawing (the difference)", page - blank, pass);
  ClosePrinter(printer);
  k460::ShutdownSpooler();
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  return 0;
}
