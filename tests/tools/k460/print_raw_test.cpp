// k460 print -o raw as a person runs it: the real program on a fresh
// machine sends files unchanged, one job each, to --output, to the printer's
// file port, or over the road to the emulated device; options that would
// change a job's settings, files that cannot be sent and a spooler that
// fails are refused with their exit codes.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/k460/emulated_device_test.h"
#include "tests/support/run_program.h"
#include "tools/device/emulator.h"

namespace {

namespace fs = std::filesystem;
using k460::testing::ProgramRun;

constexpr char kPclXlPrinter[] = "Velkaro Ar+Vento2 K-410/460 PCL XL";
constexpr char kHostBasedPrinter[] = "Velkaro Ar+Vento2 K-410/460";

class PrintRawTest : public k460::testing::DeviceOnDemandTest {
 protected:
  // `environment` goes before the program, as "NAME=VALUE ".
  ProgramRun K460(const std::string& arguments, const std::string& environment = "") {
    return k460::testing::RunProgram(environment + std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() +
                                     "' " + arguments);
  }
  std::string Sample() { return std::string(K460_SOURCE_DIR) + "/samples/sample.k460"; }
  std::string At(const std::string& name) { return (root() / name).string(); }

  // A job the driver wrote into `name`.
  std::string DriverJob(const std::string& driver, const std::string& name) {
    ProgramRun run = K460("print -q --driver " + driver + " --output " + At(name) + " " + Sample());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return At(name);
  }

  // Every byte value, and more than a few pieces of what is sent at once.
  std::string BinaryFile(const std::string& name) {
    std::string bytes;
    for (int i = 0; i < 3 * 65536 + 7; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
    std::ofstream(root() / name, std::ios::binary) << bytes;
    return At(name);
  }

  // What the machine's file port wrote, by job id ("PRINTER-ID.prn"), so in
  // the order the jobs were sent.
  std::vector<fs::path> FilePortJobs() {
    std::map<long, fs::path> jobs;
    if (fs::exists(root() / "output"))
      for (const auto& entry : fs::directory_iterator(root() / "output")) {
        const std::string stem = entry.path().stem().string();
        jobs[std::stol(stem.substr(stem.rfind('-') + 1))] = entry.path();
      }
    std::vector<fs::path> files;
    for (const auto& [id, file] : jobs) files.push_back(file);
    return files;
  }



};

TEST_F(PrintRawTest, FilesArriveByteForByteOneJobEach) {
  const std::string pclxl = DriverJob("xlgraph", "made.prn");
  const std::string binary = BinaryFile("binary.bin");
  struct Case {
    std::string arguments;            // before the files
    std::vector<std::string> files;
    bool toOutput;                    // else the printer's file port
    std::string printer;
  };
  const Case cases[] = {
      {"-o raw --output " + At("sent.prn"), {pclxl}, true, kPclXlPrinter},
      {"--raw --output " + At("sent.prn"), {binary}, true, kPclXlPrinter},
      {"-o RAW", {pclxl}, false, kPclXlPrinter},
      {"--driver hbgraph -o raw", {binary, pclxl}, false, kHostBasedPrinter},  // -o takes one word, as lp's
      {"-o raw -P '" + std::string(kHostBasedPrinter) + "'", {pclxl}, false, kHostBasedPrinter},
  };
  for (const auto& c : cases) {
    std::string files;
    std::uintmax_t bytes = 0;
    for (const auto& file : c.files) {
      files += " " + file;
      bytes += fs::file_size(file);
    }
    SCOPED_TRACE(c.arguments + files);
    fs::remove_all(root() / "output");
    fs::remove(root() / "sent.prn");
    ProgramRun run = K460("print " + c.arguments + files);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<fs::path> sent = c.toOutput ? std::vector<fs::path>{root() / "sent.prn"} : FilePortJobs();
    ASSERT_EQ(sent.size(), c.files.size()) << run.output;
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(ReadHostFile(sent[i]) == ReadHostFile(c.files[i])) << i;
    const std::string port = c.toOutput ? At("sent.prn") : "FILE:";
    EXPECT_NE(run.output.find("sent " + std::to_string(c.files.size()) + " file(s), " + std::to_string(bytes) +
                              " bytes, to " + port + " through \"" + c.printer + "\""),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("file 1/" + std::to_string(c.files.size()) + " " + c.files[0]), std::string::npos);
  }
}

// The fields of each page line of `k460 dump` that the device records too.
struct StreamPage {
  int width = 0, height = 0;
  long black = 0;
};

long NumberAfter(const std::string& line, const std::string& field) {
  const auto at = line.find(" " + field + "=");
  return at == std::string::npos ? -1 : std::stol(line.substr(at + field.size() + 2));
}

std::vector<StreamPage> DumpedPages(const std::string& dump) {
  std::vector<StreamPage> pages;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("page ", 0) != 0) continue;
    pages.push_back({static_cast<int>(NumberAfter(line, "Width")), static_cast<int>(NumberAfter(line, "Height")),
                     NumberAfter(line, "black")});
  }
  return pages;
}

// Black pixels of a page image the device wrote; -1 when it cannot be read.
long BlackPixels(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return -1;
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) return -1;
  long black = 0;
  for (png_byte value : gray) black += value < 128;
  return black;
}

TEST_F(PrintRawTest, PageStreamFromAnotherProgramReachesTheDevice) {
  const std::string stream = DriverJob("hbgraph", "pages.pgs");
  ProgramRun dump = K460("dump " + stream);
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  const std::vector<StreamPage> expected = DumpedPages(dump.output);
  ASSERT_EQ(expected.size(), 2u) << dump.output;  // the sample's two pages

  ProgramRun run = K460("print --raw --device 127.0.0.1:" + std::to_string(Device().port()) + " " + stream);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("to KP2_127.0.0.1 through \"" + std::string(kHostBasedPrinter) + "\""), std::string::npos)
      << run.output;

  auto jobs = Device().core().Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, k460::device::JobState::Completed) << jobs[0].outcome;
  EXPECT_EQ(jobs[0].name, "pages.pgs");  // the file's name, not where it lies
  ASSERT_EQ(jobs[0].pages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const auto& page = jobs[0].pages[i];
    EXPECT_GT(expected[i].black, 10000);  // the sample's drawing is on the page
    EXPECT_EQ(page.width, expected[i].width);
    EXPECT_EQ(page.height, expected[i].height);
    EXPECT_EQ(BlackPixels(root() / "device" / jobs[0].folder / page.image), expected[i].black);
  }
}

// Page streams cut short, or no page stream at all, sent whole to the
// device: none prints, each says why (on stderr and in the spooler's log),
// and the device shows none of them completed, whatever pages it got.
TEST_F(PrintRawTest, BrokenPageStreamsFailWithTheirReasonAndNeverShowCompleted) {
  const std::string whole = ReadHostFile(DriverJob("hbgraph", "whole.pgs"));
  const std::size_t header = 446;
  std::uint32_t length = 0;  // of page 1's bitmap block and raster: `Length`, little-endian at 128
  for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(whole[128 + i]);
  const std::size_t record = header + length - 62;
  ASSERT_EQ(whole.size(), 2 * record);  // the sample's two pages
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
    std::size_t devicePages;
  };
  const Case cases[] = {
      {"cut-header.pgs", whole.substr(0, record + 200),
       "the page stream ended inside the header of page 2, after 200 of its 446 bytes", 1},
      {"cut-raster.pgs", whole.substr(0, record + header + 5000),
       "the page stream ended inside the raster of page 2, after 5000 raster bytes of it", 1},
      {"first-page-cut.pgs", whole.substr(0, header + 5000), "the page stream ended inside the raster of page 1", 0},
      {"note.txt", "Please print this.\n", "the page stream ended inside the header of page 1, after 19 of its 446", 0},
      {"empty.pgs", "", "the job held no page", 0},
  };
  const std::string device = "--device 127.0.0.1:" + std::to_string(Device().port());
  std::size_t pages = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(root() / c.name, std::ios::binary) << c.bytes;
    ProgramRun run = K460("print -q --raw " + device + " " + At(c.name));
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("the job for " + At(c.name) + " did not reach the printer's port"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("sent "), std::string::npos) << run.output;
    const std::string log = ReadHostFile(root() / "spooler.log");
    const std::string logged = log.substr(log.rfind("Job "));
    EXPECT_NE(logged.find("did not print"), std::string::npos) << log;
    EXPECT_NE(logged.find(c.reason), std::string::npos) << log;
    pages += c.devicePages;
  }
  std::size_t devicePages = 0;
  for (const auto& job : Device().core().Jobs()) {
    SCOPED_TRACE(job.name);
    EXPECT_NE(job.state, k460::device::JobState::Completed) << job.outcome;
    devicePages += job.pages.size();
  }
  EXPECT_EQ(devicePages, pages);
}

TEST_F(PrintRawTest, RefusalsNameTheirReasonAndSendNothing) {
  const std::string good = DriverJob("xlgraph", "good.prn");
  const std::string big = BinaryFile("big.bin");
  fs::create_directory(root() / "folder");
  ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
    std::string environment = "";
  };
  const Case cases[] = {
      {"-o raw -n 2 " + good, 2, "-o raw sends the files unchanged, without the driver: it cannot go with -n 2"},
      {"-o 'raw media=A4' " + good, 2, "cannot go with -o media=A4"},
      {"--raw -o sides=two-sided-long-edge " + good, 2, "cannot go with -o sides=two-sided-long-edge"},
      {"--raw --set pvZoom=100 " + good, 2, "cannot go with --set pvZoom=100"},
      {"--raw " + good + " " + At("missing.prn"), 2, At("missing.prn") + ": no such file; nothing was sent"},
      {"--raw " + good + " " + At("folder"), 2, At("folder") + ": is not a regular file (a directory)"},
      {"--raw " + good + " " + At("pipe"), 2, At("pipe") + ": is not a regular file (a FIFO)"},
      {"--raw --output " + At("sent.prn") + " " + good + " " + good, 2, "give one file"},
      {"--raw -P 'No Such Printer' " + good, 2, "no printer \"No Such Printer\""},
      {"--raw --device 127.0.0.1 --driver xlgraph " + good, 2, "--device needs the host-based or the fax driver"},
      {"--raw --device 127.0.0.1.5 " + good, 2, "bad device address"},
      {"--raw " + good, 4, "the job for " + good + " could not be started: Access is denied (error 5)",
       "K460_FAULTS=StartDocPrinterW:0:1:5 "},
      {"--raw " + big, 4, "refused its data: There is not enough space on the disk (error 112); the job was cancelled", "K460_FAULTS=WritePrinter:1:1:112 "},
      {"--raw --output " + At("folder") + " " + good, 4,
       "the job for " + good + " did not reach the printer's port: the file " + At("folder") +
           " refused the job (StartDocPort): Access is denied (error 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment + c.arguments);
    ProgramRun run = K460("print -q " + c.arguments, c.environment);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("sent "), std::string::npos) << run.output;
    EXPECT_TRUE(FilePortJobs().empty());
    EXPECT_FALSE(fs::exists(root() / "sent.prn"));
  }
}

}  // namespace
