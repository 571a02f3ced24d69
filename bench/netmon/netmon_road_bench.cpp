// netmon_road_bench: a host-based job over the whole road, to a device
// that is a process of its own. hbgraph draws 600-dpi A4 sheets (4992 x
// 7040 pixels) through the engine; the spooler spools them and feeds the
// page stream to the network port monitor, which cuts it into pages,
// encodes each to MMR with qtxtoenc and sends it over HTTP to the emulated
// device (`k460 device`, started by the bench and stopped at its end), which
// decodes and files it. The machine is set up as `k460 print --device` sets
// it up; the printer prints a job while it is spooled, as printers do by
// default, so that drawing, encoding and sending overlap.
//
// Printed: pages per second of a 10-page and a 100-page job while spooling,
// and of the 100-page job on the printer set to print after the last page
// is spooled; beside them the driver alone writing the same job to a file
// and the encoder alone on the same pages (the job's page stream read back
// and its rasters encoded as netmon encodes them). The ratio of the road to
// the longer of those two (goal: at most 1.3), and the peak resident size
// of this, the printing, process after each job (goal: the same for 10 and
// 100 pages, one page at a time). Nothing is asserted.
//
// glibc raises its threshold for serving large blocks with mmap each time
// such a block is freed, after which freed page-sized buffers stay in the
// per-thread arenas of the many threads on this road (about 25 MB after 20
// pages, then no more). The bench pins the threshold so that the peak
// resident size shows the memory in use; K460_BENCH_GLIBC_DEFAULT=1 leaves
// glibc as it is. Beside each road job: the processor seconds of this
// process and of the device, which here share the machine's cores.
//
// Then the same sheets as booklets (10 and 100 pages; the monitor holds
// every page in a file and sends the composed sides at the job's end):
// seconds per side, the time from the last page drawn until the device has
// every side, and the peak resident size beside the plain job's (goal: no
// growth with the page count, the pages being in files).
//
//   netmon_road_bench [pages [piece-bytes]]
//     pages: of the large job (default 100); piece-bytes: the size of the
//     pieces the spooler hands to WritePort (default 4096, the spooler's own)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/netmon/device_process.h"
#include "bench/support/sheet_page.h"
#include "driver/winnt/printer/src/common/devmode_conversion.h"
#include "driver/winnt/printer/src/common/host_devmode.h"
#include "driver/winnt/printer/src/common/paper_table.h"
#include "driver/winnt/printer/src/common/settings_codes.h"
#include "driver/winnt/printer/src/common/settings_defaults.h"
#include "formats/page_stream/page_stream_reader.h"
#include "monitors/common/encoder_blocks.h"
#include "monitors/common/encoder_library.h"
#include "platform/base/host.h"
#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/engine/device_context.h"
#include "platform/files/files.h"
#include "platform/spooler/host.h"
#include "tools/k460/device_road.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using k460::engine::DeviceContext;
using k460::engine::RGB;

constexpr char16_t kFilePrinter[] = u"Road Bench File";

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The processor time this process has used so far (user and system).
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

using bench::Photo;

struct Printer {
  HANDLE handle = nullptr;
  std::u16string name, port;
  ~Printer() {
    if (handle) ClosePrinter(handle);
  }
};

bool OpenPrinter(Printer& printer) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return OpenPrinterW(printer.name.data(), &printer.handle, &defaults);
}

struct JobResult {
  bool ok = false;
  double seconds = 0;
  std::string error;
  double endSeconds = 0;  // EndDoc alone: for a booklet, the sides
};

// The driver's settings for a booklet of A4 sheets, as `k460 print -o
// booklet=A4` sets them: two pages a side, both sides of the sheet.
std::vector<std::uint8_t> BookletDevMode() {
  using namespace k460::hostsettings;
  HostSettings settings = DefaultHostSettings(HostVariant::kHostBased, kDefaultCountryCode);
  for (int booklet = 1; booklet <= 16; ++booklet)
    if (BookletPaperCode(booklet) == 0) settings.blocks.hsBooklet = booklet;  // A4
  settings.blocks.hsNup = 1;
  settings.blocks.hsDuplex = 1;
  settings.blocks.hsDuplexBinding = 0;
  std::vector<std::uint8_t> bytes(kHostDevModeSize);
  StoreHostDevMode(BuildHostDevMode(settings, PaperTable(HostVariant::kHostBased), {}, kDefaultCountryCode),
                   std::span(bytes).first<kHostDevModeSize>());
  return bytes;
}

// Prints `pages` pages, from StartDoc until EndDoc has delivered the job.
JobResult PrintJob(const Printer& printer, int pages, const Photo& photo, const std::u16string& outputFile = u"",
                   const DEVMODEW* devMode = nullptr) {
  auto dc = DeviceContext::Open(u"hbgraph.dll", printer.handle, devMode, {printer.name, printer.port, ENGINE_VERSION,
                                                                           outputFile});
  if (!dc) return {false, 0, "hbgraph could not be started (error " + std::to_string(GetLastError()) + ")"};
  const auto start = Clock::now();
  bool ok = dc->StartDoc(u"Road bench");
  for (int page = 0; page < pages && ok; ++page) ok = dc->StartPage() && bench::DrawSheet(*dc, photo) && dc->EndPage();
  if (!ok) return {false, 0, "the driver failed (error " + std::to_string(GetLastError()) + ")"};
  const DWORD jobId = dc->JobId();
  const auto end = Clock::now();
  if (!dc->EndDoc()) {
    std::string why = "error " + std::to_string(GetLastError());
    for (const auto& job : k460::FinishedJobs())
      if (job.jobId == jobId && !job.error.empty()) why = job.error;
    return {false, 0, "the job did not reach the port: " + why};
  }
  return {true, Seconds(Clock::now() - start), "", Seconds(Clock::now() - end)};
}

// The device's newest job must hold every page: its folder (numbered in
// order) has an image of each.
std::string CheckDeviceJob(const fs::path& jobsFolder, int pages) {
  std::error_code ec;
  fs::path newest;
  for (const auto& entry : fs::directory_iterator(jobsFolder, ec))
    if (entry.is_directory() && entry.path().filename() > newest.filename()) newest = entry.path();
  if (newest.empty()) return "the device received no job";
  int images = 0;
  for (const auto& entry : fs::directory_iterator(newest, ec))
    images += entry.path().filename().string().starts_with("page-");
  if (images != pages)
    return "the device's job " + newest.filename().string() + " has " + std::to_string(images) + " of " +
           std::to_string(pages) + " pages";
  return "";
}

// Sets the printer to print a job while it is spooled, or only after its
// last page is spooled (PRINTER_ATTRIBUTE_QUEUED).
bool SetPrintAfterLastPage(const Printer& printer, bool queued) {
  DWORD needed = 0;
  GetPrinterW(printer.handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterW(printer.handle, 2, info.data(), needed, &needed)) return false;
  auto* fields = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  if (queued)
    fields->Attributes |= PRINTER_ATTRIBUTE_QUEUED;
  else
    fields->Attributes &= ~PRINTER_ATTRIBUTE_QUEUED;
  return SetPrinterW(printer.handle, 2, info.data(), 0);
}

// Encodes each page of a page stream to MMR as netmon does (blocks of about
// 1 MiB of rows, padded to 16 bits, into a temporary file through the
// platform's files), timing only the encoding.
class EncodeOnly final : public k460::pagestream::PageConsumer {
 public:
  explicit EncodeOnly(const k460::encoder::EncoderLibrary& library) : library_(library) {}

  k460::pagestream::RasterDelivery OnPageStart(const k460::pagestream::PageRecord& page) override {
    const auto start = Clock::now();
    arrivedRowBytes_ = page.rowBytes;
    rowBytes_ = ENCODE_ROW_BYTES(page.header.Width);
    const std::uint32_t block = k460::pagestream::BlockBytes(rowBytes_, page.header.Coding, page.rasterBytes);
    rows_.assign(block, 0);
    file_ = CreateFileW(u"C:\\Windows\\Temp\\RoadBench.mmr", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    state_ = {};
    ok_ = file_ != INVALID_HANDLE_VALUE &&
          library_.FaxEncodeInit(&state_, page.header.Width, page.header.Height, ENCODE_ROW_FORMAT, ENCODE_CODING_MMR,
                                 page.header.Resolution, k460::encoder::WriteFileCallback,
                                 k460::encoder::ReadFileCallback, k460::encoder::SeekFileCallback, file_);
    spent_ += Clock::now() - start;
    return k460::pagestream::RasterDelivery::Blocks(block / rowBytes_ * arrivedRowBytes_);
  }

  bool OnRaster(const k460::pagestream::PageRecord&, std::span<const std::uint8_t> raster) override {
    const auto start = Clock::now();
    const auto count = static_cast<std::uint32_t>(raster.size() / arrivedRowBytes_);
    const std::uint8_t* rows = raster.data();
    if (arrivedRowBytes_ != rowBytes_) {
      for (std::uint32_t row = 0; row < count; ++row)
        std::memcpy(&rows_[std::size_t{row} * rowBytes_], &raster[std::size_t{row} * arrivedRowBytes_], rowBytes_);
      rows = rows_.data();
    }
    ok_ = ok_ && library_.FaxEncodeOut(&state_, rows, count);
    spent_ += Clock::now() - start;
    return ok_;
  }

  bool OnPageEnd(const k460::pagestream::PageRecord&) override {
    const auto start = Clock::now();
    ok_ = library_.FaxEncodeFree(&state_) && ok_;
    bytes_ += GetFileSize(file_, nullptr);
    CloseHandle(file_);
    spent_ += Clock::now() - start;
    ++pages_;
    return ok_;
  }

  double seconds() const { return Seconds(spent_); }
  int pages() const { return pages_; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  const k460::encoder::EncoderLibrary& library_;
  std::uint32_t arrivedRowBytes_ = 0, rowBytes_ = 0;
  std::vector<std::uint8_t> rows_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  FAXENCODESTATE state_{};
  bool ok_ = false;
  Clock::duration spent_{};
  int pages_ = 0;
  std::uint64_t bytes_ = 0;
};

// Reads the page stream file in spooler-sized pieces and encodes its pages.
bool EncodeStream(const fs::path& file, EncodeOnly& encoder, std::string& error) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    error = "cannot read " + file.string();
    return false;
  }
  k460::pagestream::PageStreamReader reader;
  std::vector<std::uint8_t> piece(1 << 20);
  bool ok = true;
  while (ok) {
    const std::size_t got = std::fread(piece.data(), 1, piece.size(), in);
    if (got == 0) break;
    std::span<const std::uint8_t> rest(piece.data(), got);
    while (ok && !rest.empty()) {
      auto fed = reader.Feed(rest, encoder);
      rest = rest.subspan(fed.consumed);
      ok = fed.status != k460::pagestream::FeedStatus::kFailed;
    }
  }
  std::fclose(in);
  ok = ok && reader.Finish(encoder).Clean();
  if (!ok) error = "the page stream could not be encoded (error " + std::to_string(GetLastError()) + ")";
  return ok;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "netmon_road_bench: %s\n", what.c_str());
  return 1;
}

// The same, false for a step to return.
bool Failed(const std::string& what) {
  Fail(what);
  return false;
}

struct Settings {
  int largePages = 100;
  long pieceBytes = 4096;
  bool pinnedThreshold = true;
};

struct Road {
  fs::path root, jobsFolder;
  Printer printer;
  const bench::DeviceProcess* device = nullptr;
};

// The processor seconds a job took, of this process and of the device.
struct CpuUse {
  double printing = 0, device = 0;
};

// A plain job over the road: printed, checked at the device, its figures
// printed. False (with the reason printed) when it failed.
bool RunRoadJob(Road& road, const char* label, int pages, const Photo& photo, JobResult& result, long& peakKb,
                CpuUse* cpu = nullptr) {
  const CpuUse before{CpuSeconds(), road.device->CpuSeconds()};
  result = PrintJob(road.printer, pages, photo);
  if (!result.ok) return Failed("the " + std::to_string(pages) + "-page job failed: " + result.error);
  if (std::string wrong = CheckDeviceJob(road.jobsFolder, pages); !wrong.empty()) return Failed(wrong);
  peakKb = PeakKilobytes();
  const CpuUse used{CpuSeconds() - before.printing, road.device->CpuSeconds() - before.device};
  if (cpu) *cpu = used;
  std::printf("%-52s %6d %9.2f %9.2f %12.1f %9.1f %9.1f\n", label, pages, result.seconds, pages / result.seconds,
              peakKb / 1024.0, used.printing, used.device);
  return true;
}

// The same pages to a file through the driver and the spooler alone, then
// that page stream encoded alone. Answers {driver seconds, encode seconds}.
std::optional<std::pair<double, double>> RunDriverAndEncoderAlone(const Road& road, int pages, const Photo& photo) {
  // The suite's printers are named after their drivers.
  if (!k460::AddPrinter({kFilePrinter, road.printer.name, u"FILE:"})) {
    Fail("cannot add the file printer");
    return std::nullopt;
  }
  Printer filePrinter{nullptr, kFilePrinter, u"FILE:"};
  if (!OpenPrinter(filePrinter)) {
    Fail("cannot open the file printer");
    return std::nullopt;
  }
  const fs::path stream = road.root / "pages.prn";
  JobResult toFile = PrintJob(filePrinter, pages, photo, k460::Utf8ToUtf16(stream.string()));
  if (!toFile.ok) {
    Fail("the job to a file failed: " + toFile.error);
    return std::nullopt;
  }
  std::printf("%-52s %6d %9.2f %9.2f\n", "driver alone: hbgraph -> spooler -> file", pages, toFile.seconds,
              pages / toFile.seconds);
  auto library = k460::encoder::LoadEncoderLibrary();
  if (!library) {
    Fail("cannot load qtxtoenc.dll (error " + std::to_string(GetLastError()) + ")");
    return std::nullopt;
  }
  EncodeOnly encoder(*library);
  std::string problem;
  if (!EncodeStream(stream, encoder, problem)) {
    Fail(problem);
    return std::nullopt;
  }
  if (encoder.pages() != pages)
    {
    Fail("the page stream held " + std::to_string(encoder.pages()) + " pages");
    return std::nullopt;
  }
  std::printf("%-52s %6d %9.2f %9.2f   (%.0f KB MMR a page)\n", "encode only: the same rasters to MMR (qtxtoenc)",
              pages, encoder.seconds(), pages / encoder.seconds(), encoder.bytes() / 1024.0 / pages);
  std::error_code ec;
  fs::remove(stream, ec);
  return std::pair{toFile.seconds, encoder.seconds()};
}

// Booklets of the same sheets: every page held in a file, the sides sent
// at the end.
bool RunBooklets(Road& road, const Settings& settings, const Photo& photo, long plainPeakKb) {
  constexpr int kSmallPages = 10;
  std::printf("\nbooklets of A4 sheets (every page held in a \"Bok\" file, the sides sent at the job's end):\n");
  std::printf("%-52s %6s %9s %9s %9s %12s\n", "", "pages", "seconds", "s/side", "end s", "peak MB");
  const std::vector<std::uint8_t> booklet = BookletDevMode();
  long peakKb[2] = {};
  int index = 0;
  for (int pages : {kSmallPages, settings.largePages}) {
    const int sides = (pages + 3) / 4 * 2;
    JobResult result = PrintJob(road.printer, pages, photo, u"", reinterpret_cast<const DEVMODEW*>(booklet.data()));
    if (!result.ok) return Failed("the " + std::to_string(pages) + "-page booklet failed: " + result.error);
    if (std::string wrong = CheckDeviceJob(road.jobsFolder, sides); !wrong.empty())
      return Failed("booklet: " + wrong);
    peakKb[index++] = PeakKilobytes();
    std::printf("%-52s %6d %9.2f %9.3f %9.2f %12.1f\n", "booklet road: until the device has every side", pages,
                result.seconds, result.endSeconds / sides, result.endSeconds, PeakKilobytes() / 1024.0);
  }
  std::printf("peak resident size, booklet of %d pages %.1f MB, of %d pages %.1f MB: growth %.1f MB (goal: none;\n"
              "the plain %d-page job peaked at %.1f MB)\n",
              kSmallPages, peakKb[0] / 1024.0, settings.largePages, peakKb[1] / 1024.0,
              (peakKb[1] - peakKb[0]) / 1024.0, settings.largePages, plainPeakKb / 1024.0);
  return true;
}

int RunBench(Road& road, const Settings& settings) {
  constexpr int kSmallPages = 10;
  const Photo photo;
  std::printf("%-52s %6s %9s %9s %12s %9s %9s\n", "", "pages", "seconds", "pages/s", "peak MB", "cpu s", "dev cpu s");
  JobResult small, large, queued;
  long smallKb = 0, largeKb = 0, queuedKb = 0;
  CpuUse largeCpu;
  if (!RunRoadJob(road, "road, printed while spooling", kSmallPages, photo, small, smallKb) ||
      !RunRoadJob(road, "road, printed while spooling", settings.largePages, photo, large, largeKb, &largeCpu))
    return 1;
  if (!SetPrintAfterLastPage(road.printer, true)) return Fail("cannot set the printer to print after the last page");
  if (!RunRoadJob(road, "road, printed after the last page is spooled", settings.largePages, photo, queued, queuedKb))
    return 1;
  SetPrintAfterLastPage(road.printer, false);
  auto alone = RunDriverAndEncoderAlone(road, settings.largePages, photo);
  if (!alone) return 1;
  const double longer = std::max(alone->first, alone->second);
  std::printf("\n%d pages: road while spooling %.2f s, after the last page %.2f s; driver alone %.2f s, encode "
              "only %.2f s\n",
              settings.largePages, large.seconds, queued.seconds, alone->first, alone->second);
  std::printf("road while spooling / max(driver alone, encode only): %.2f (goal <= 1.3)\n", large.seconds / longer);
  std::printf("road after the last page / max(driver alone, encode only): %.2f\n", queued.seconds / longer);
  // Everything on this road shares this machine's cores; a real device
  // decodes on its own.
  const double cores = static_cast<double>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  std::printf("processor time of the road while spooling: printing process %.1f s, device %.1f s (%.2f s a page);\n"
              "on %.0f cores the road cannot take less than %.2f s: %.2f x max(driver alone, encode only); without\n"
              "the device's share %.2f s, %.2f x\n",
              largeCpu.printing, largeCpu.device, largeCpu.device / settings.largePages, cores,
              (largeCpu.printing + largeCpu.device) / cores, (largeCpu.printing + largeCpu.device) / cores / longer,
              largeCpu.printing / cores, largeCpu.printing / cores / longer);
  std::printf("peak resident size of the printing process, %d pages %.1f MB, %d pages %.1f MB: growth %.1f MB "
              "(goal: none)\n",
              kSmallPages, smallKb / 1024.0, settings.largePages, largeKb / 1024.0, (largeKb - smallKb) / 1024.0);
  return RunBooklets(road, settings, photo, largeKb) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (argc > 1) settings.largePages = std::max(11, std::atoi(argv[1]));
  if (argc > 2) settings.pieceBytes = std::clamp(std::atol(argv[2]), 1L, 1L << 24);
  settings.pinnedThreshold = !std::getenv("K460_BENCH_GLIBC_DEFAULT");
  if (settings.pinnedThreshold) mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  std::string pattern = (fs::temp_directory_path() / "k460-road-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return Fail("cannot make a temporary folder");
  Road road{pattern, fs::path(pattern) / "device", {}, nullptr};
  k460::SetMachineRoot(road.root);
  k460::SetClockMode(k460::ClockMode::Real);
  k460::SetDespoolPieceSize(static_cast<DWORD>(settings.pieceBytes));
  fs::create_directories(k460::HostPath(u"C:\\Windows\\Temp"));
  struct RemoveRoot {
    fs::path root;
    ~RemoveRoot() {
      k460::ShutdownSpooler();
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } removeRoot{road.root};

  bench::DeviceProcess device;
  road.device = &device;
  const fs::path k460 = bench::K460BesideThisProgram();
  if (std::string failure = device.Start(k460, road.root / "device-machine", road.jobsFolder); !failure.empty())
    return Fail("the emulated device did not start: " + failure);
  std::string problem;
  auto setUp = k460::tool::SetUpDeviceRoad({"127.0.0.1", device.port()}, problem);
  if (!setUp) return Fail("cannot set up the road: " + problem);
  road.printer.name = setUp->printer;
  road.printer.port = setUp->port;
  if (!OpenPrinter(road.printer)) return Fail("cannot open the printer");

  std::printf("600-dpi A4 sheets (4992 x 7040), 200 rectangles and a 2400 x 1600 image each:\n"
              "hbgraph -> spooler (WritePort pieces of %ld bytes) -> netmon (MMR) -> HTTP -> the emulated device,\n"
              "a process of its own (%s device, port %u)\n",
              settings.pieceBytes, k460.c_str(), device.port());
  std::printf("peak MB: resident size of this process after the job (ru_maxrss), %s\n\n",
              settings.pinnedThreshold ? "glibc's mmap threshold pinned at 128 KiB" : "glibc's default mmap threshold");
  const int result = RunBench(road, settings);
  ClosePrinter(road.printer.handle);
  road.printer.handle = nullptr;
  k460::ShutdownSpooler();
  device.Stop();
  return result;
}
