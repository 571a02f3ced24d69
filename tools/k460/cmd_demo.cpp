// k460 demo: the main job. Prints the bundled sample document through every
// driver of the suite that is built, each to its own file, prints what each
// job holds with `k460 dump`; then prints it once more over the whole
// host-based road (hbgraph, the spooler, the network port monitor) to the
// emulated device, run in this process, faxes it over the same road with
// faxgraph, and sends the PCL XL job to the device's raw port; and says
// where everything is.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "platform/base/host.h"
#include "platform/base/text.h"
#include "platform/module/module.h"
#include "platform/process/message_log.h"
#include "tools/device/emulator.h"
#include "tools/k460/commands.h"
#include "tools/k460/device_road.h"
#include "tools/k460/print_job.h"
#include "tools/k460/raw_delivery.h"
#include "tools/k460/suite_defaults.h"

namespace k460::tool {
namespace {

namespace fs = std::filesystem;

struct DemoDriver {
  const char* library;
  const char* what;
};
constexpr DemoDriver kDrivers[] = {
    {"xlgraph", "PCL XL"},
    {"p5graph", "PCL5e"},
    {"hbgraph", "host-based page stream"},
    {"faxgraph", "fax page stream"},
};

bool Built(const char* library) {
  HMODULE module = LoadLibraryW(Utf8ToUtf16(library).c_str());
  if (!module) return false;
  FreeLibrary(module);
  return true;
}

// Runs `k460 dump` on the job and keeps its text beside it.
void Dump(const fs::path& job) {
  fs::path text = job;
  text += ".txt";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' --root '" + MachineRoot().string() + "' dump '" + job.string() +
                              "' > '" + text.string() + "' 2>&1";
  const int rc = std::system(command.c_str());
  std::ifstream in(text);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    if (++lines <= 12) std::cout << "    " << line << "\n";
  }
  if (lines > 12) std::cout << "    ... (" << lines << " lines in all)\n";
  std::cout << "  dump: " << text.string() << (rc == 0 ? "" : "  (the reader reported a problem)") << "\n";
}

// Waits until the device holds `count` jobs and none is open, or `seconds` pass.
std::vector<device::DeviceJob> SettledJobs(device::Emulator& emulator, std::size_t count, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (true) {
    auto jobs = emulator.core().Jobs();
    bool open = jobs.size() < count;
    for (const auto& job : jobs) open = open || job.state == device::JobState::Open;
    if (!open || std::chrono::steady_clock::now() > deadline) return jobs;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// What the device made of its newest job; whether it printed.
bool ReportNewestJob(const std::vector<device::DeviceJob>& newestFirst, const fs::path& jobsFolder) {
  if (newestFirst.empty()) {
    std::cout << "  the device has no job\n";
    return false;
  }
  const device::DeviceJob& job = newestFirst.front();
  std::cout << "  device job " << job.sequence << ": " << job.pages.size() << " page(s), "
            << device::JobStateName(job.state) << (job.outcome.empty() ? "" : " (" + job.outcome + ")") << "\n";
  for (const auto& page : job.pages)
    std::cout << "    page " << page.number << ": " << page.width << " x " << page.height << " at " << page.resolution
              << " dpi, " << (jobsFolder / job.folder / page.image).string() << "\n";
  return job.state == device::JobState::Completed;
}

// The addresses browsers were opened on, as the message log has them.
std::vector<std::u16string> BrowserAddresses() {
  std::vector<std::u16string> addresses;
  for (const ShownMessage& shown : ReadMessageLog())
    if (shown.kind == "Browser" && shown.details.count("address")) addresses.push_back(shown.details.at("address"));
  return addresses;
}

// The address of a browser opened after the first `known` ones; the
// program that opens it runs on its own, so this waits up to `seconds`.
std::u16string OpenedAfter(std::size_t known, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto addresses = BrowserAddresses();
    if (addresses.size() > known) return addresses.back();
    if (std::chrono::steady_clock::now() > deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The sample faxed over the same road with the fax driver: the device gets
// one TIFF file of the pages, and its fax login page is opened (in the
// message log, as every browser this machine opens).
bool DemoFax(device::Emulator& emulator, const std::string& sample, const fs::path& jobsFolder) {
  std::cout << "\nfaxgraph to the device over the network (netmon, one TIFF file, the fax login page):\n";
  if (!Built("faxgraph")) {
    std::cout << "  not built yet\n";
    return true;
  }
  const std::size_t before = emulator.core().Jobs().size();
  const std::size_t browsersBefore = BrowserAddresses().size();
  PrintOptions options;
  options.files = {sample};
  options.driver = "faxgraph";
  options.device = "127.0.0.1:" + std::to_string(emulator.port());
  options.quiet = true;
  if (const int rc = PrintDocuments(options); rc != 0) {
    std::cout << "  faxing failed (exit code " << rc << ")\n";
    return false;
  }
  const auto jobs = SettledJobs(emulator, before + 1, 10);
  const bool faxed = ReportNewestJob(jobs, jobsFolder);
  if (!jobs.empty() && jobs.front().fax)
    std::cout << "    fax file: " << (jobsFolder / jobs.front().folder / jobs.front().tiff).string() << "\n";
  const std::u16string opened = OpenedAfter(browsersBefore, 10);
  std::cout << "    login page opened: " << (opened.empty() ? "none" : Utf16ToUtf8(opened)) << "\n";
  return faxed && !opened.empty();
}

// The PCL XL job printed before, sent to the device's raw port as to a
// network printer's port 9100: its pages become pictures on the status page.
bool DemoRawPort(device::Emulator& emulator, const fs::path& job, const fs::path& jobsFolder) {
  std::cout << "\nxlgraph to the device's raw port (PJL and PCL XL, port " << emulator.rawPort() << "):\n";
  if (!fs::exists(job)) {
    std::cout << "  no PCL XL job to send\n";
    return false;
  }
  const std::size_t before = emulator.core().Jobs().size();
  if (std::string failure = SendToRawPort(emulator.address(), emulator.rawPort(), job); !failure.empty()) {
    std::cout << "  " << failure << "\n";
    return false;
  }
  std::cout << "  sent " << job.string() << "\n";
  return ReportNewestJob(SettledJobs(emulator, before + 1, 300), jobsFolder);
}

// Keeps the device (and its status page) up until a person presses Enter;
// a run without a terminal goes straight on.
void KeepRunningForAPerson(const device::Emulator& emulator) {
  if (!isatty(STDIN_FILENO)) return;
  std::cout << "  the device keeps running: open " << emulator.url() << " in a browser; press Enter to stop it"
            << std::flush;
  std::string line;
  std::getline(std::cin, line);
}

// The host-based road to the emulated device, set up as `k460 print
// --device` does; the printer's port and the HTTP port setting are put back
// afterwards, as the device does not outlive the demo. Then the PCL XL job
// to the same device's raw port. Answers whether the device printed all.
bool DemoDeviceRoad(const std::string& sample, const fs::path& out) {
  const RoadSettings before = SaveRoadSettings();
  device::EmulatorOptions settings;
  settings.jobsFolder = out / "device";
  settings.rawPort = 0;
  device::Emulator emulator(settings);
  if (std::string failure = emulator.Start(); !failure.empty()) {
    std::cout << "  the emulated device did not start: " << failure << "\n";
    return false;
  }
  std::cout << "  device: " << emulator.url() << " (emulated, in this process)\n";
  PrintOptions options;
  options.files = {sample};
  options.device = "127.0.0.1:" + std::to_string(emulator.port());
  options.quiet = true;
  const int rc = PrintDocuments(options);
  bool received = false;
  if (rc != 0) {
    std::cout << "  printing failed (exit code " << rc << ")\n";
  } else {
    received = ReportNewestJob(SettledJobs(emulator, 1, 10), settings.jobsFolder);
  }
  const bool faxed = DemoFax(emulator, sample, settings.jobsFolder);
  const bool rawPrinted = DemoRawPort(emulator, out / "xlgraph.prn", settings.jobsFolder);
  std::cout << "  status page: " << emulator.url() << "\n  jobs folder: " << settings.jobsFolder.string() << "\n";
  KeepRunningForAPerson(emulator);
  emulator.Stop();
  const bool restored = RestoreRoadSettings(before);
  std::cout << "  device stopped" << (restored ? "" : "; the printer's port could not be put back") << "\n";
  return received && faxed && rawPrinted;
}

int Demo(const std::string& sample) {
  if (!EnsureSuiteDefaults()) {
    std::cerr << "k460 demo: cannot install the suite's printers in " << MachineRoot() << "\n";
    return 1;
  }
  const fs::path out = MachineRoot() / "demo";
  fs::create_directories(out);
  std::cout << "k460 demo: printing " << sample << "\nmachine root: " << MachineRoot().string() << "\n";
  int printed = 0, failed = 0;
  for (const auto& d : kDrivers) {
    std::cout << "\n" << d.library << " (" << d.what << "):\n";
    if (!Built(d.library)) {
      std::cout << "  not built yet\n";
      continue;
    }
    PrintOptions options;
    options.files = {sample};
    options.driver = d.library;
    options.output = (out / (std::string(d.library) + ".prn")).string();
    options.quiet = true;
    if (int rc = PrintDocuments(options); rc != 0) {
      std::cout << "  printing failed (exit code " << rc << ")\n";
      ++failed;
      continue;
    }
    ++printed;
    std::cout << "  job: " << options.output << "\n";
    Dump(options.output);
  }

  std::cout << "\nhbgraph to the device over the network (netmon, HTTP):\n";
  if (!Built("hbgraph") || !Built("netmon")) {
    std::cout << "  not built yet\n";
  } else if (DemoDeviceRoad(sample, out)) {
    ++printed;
  } else {
    ++failed;
  }
  std::cout << "\n" << printed << " job(s) printed into " << out.string()
            << "; the messages shown are in " << (MachineRoot() / "messages.log").string() << "\n";
  return failed ? 1 : (printed ? 0 : 1);
}

K460_COMMAND("demo", "Print the sample document through each driver to its default target",
             [](CLI::App& app) -> std::function<int()> {
               auto sample = std::make_shared<std::string>(K460_SAMPLES_DIR "/sample.k460");
               app.add_option("--sample", *sample, "The document to print");
               return [sample] { return Demo(*sample); };
             });

}  // namespace
}  // namespace k460::tool
