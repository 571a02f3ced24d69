// k460 print processes side by side on one machine, as people start them:
// several at once on a fresh machine each set up the road to the device and
// print, and a job killed in the middle (SIGKILL) leaves nothing behind for
// long: the next run removes its spool file and the network monitor's
// temporary files, while the files of a job still running stay. Job files
// are the user's alone. The emulated device runs in this process.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/running_program.h"
#include "tests/support/run_program.h"
#include "tests/tools/k460/emulated_device_test.h"

namespace {

namespace fs = std::filesystem;
using k460::testing::ProgramRun;
using k460::testing::RunningProgram;

std::set<fs::path> FilesIn(const fs::path& folder, const std::string& prefix) {
  std::set<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) files.insert(it->path());
  return files;
}

unsigned Mode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Polls until `ready` holds; false when it did not within two minutes (a
// bound against hanging, not a measure of speed).
bool Eventually(const std::function<bool()>& ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class PrintProcessesTest : public k460::testing::EmulatedDeviceTest {
 protected:
  std::string K460(const fs::path& machine, const std::string& arguments) {
    return std::string(K460_BIN_DIR) + "/k460 --root '" + machine.string() + "' " + arguments;
  }
  std::string PrintToDevice(const fs::path& machine, const std::string& document) {
    return K460(machine, "print -q --device 127.0.0.1:" + std::to_string(device_->port()) + " '" + document + "'") +
           " > '" + machine.string() + "/print-" + std::to_string(++runs_) + ".log' 2>&1";
  }
  std::string Sample() { return std::string(K460_SOURCE_DIR) + "/samples/sample.k460"; }

  fs::path SpoolFolder() { return root() / "spool"; }
  fs::path MonitorFolder() { return root() / "drive_c" / "Windows" / "Temp" / "qtxport"; }

  // The spool file of the job of process `pid`, and the page file the
  // monitor is sending for it; both there while the device stays busy.
  struct JobFiles {
    std::set<fs::path> spool, pages;
  };
  JobFiles WaitForJobFiles(const RunningProgram& print, const std::set<fs::path>& pagesBefore) {
    JobFiles files;
    const std::string spoolPrefix = std::to_string(print.pid()) + "-";
    EXPECT_TRUE(Eventually([&] {
      files.spool = FilesIn(SpoolFolder(), spoolPrefix);
      files.pages.clear();
      for (const auto& page : FilesIn(MonitorFolder(), "Mmr"))
        if (!pagesBefore.count(page)) files.pages.insert(page);
      return !files.spool.empty() && !files.pages.empty();
    })) << "the job of process " << print.pid() << " never reached the monitor";
    return files;
  }

  int runs_ = 0;
};

TEST_F(PrintProcessesTest, SeveralStartedAtOnceOnAFreshMachineAllPrint) {
  const fs::path page = root() / "page.k460";
  std::ofstream(page) << "page A6 portrait\nbrush solid black\nrect 10 10 50 50\n";
  constexpr int kRounds = 3, kProcesses = 4;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path machine = root() / ("machine-" + std::to_string(round));
    fs::create_directories(machine);
    std::vector<std::unique_ptr<RunningProgram>> prints;
    for (int i = 0; i < kProcesses; ++i) prints.push_back(std::make_unique<RunningProgram>(PrintToDevice(machine, page)));
    for (int i = 0; i < kProcesses; ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + ", process " + std::to_string(i));
      std::ifstream log(machine / ("print-" + std::to_string(round * kProcesses + i + 1) + ".log"));
      const int code = prints[i]->Wait(std::chrono::minutes(2));
      std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      EXPECT_EQ(code, 0) << output;
    }
    const ProgramRun ports = k460::testing::RunProgram(K460(machine, "port list"));
    EXPECT_EQ(ports.exitCode, 0) << ports.output;
    EXPECT_NE(ports.output.find("KP2_127.0.0.1"), std::string::npos) << ports.output;
  }
  const auto jobs = device_->core().Jobs();
  EXPECT_EQ(jobs.size(), static_cast<std::size_t>(kRounds * kProcesses));
  for (const auto& job : jobs) EXPECT_EQ(job.state, k460::device::JobState::Completed) << job.outcome;
}

TEST_F(PrintProcessesTest, TheNextRunRemovesWhatAKilledJobLeftAndKeepsALiveJobsFiles) {
  // Every status request answers busy: a job waits at its first page, with
  // its spool file and the page's MMR file in place.
  std::string problem = device_->core().faults().AddText("busy@GETSTATUS*always");
  ASSERT_EQ(problem, "");

  RunningProgram killed(PrintToDevice(root(), Sample()));
  const JobFiles dead = WaitForJobFiles(killed, {});
  killed.Kill();
  for (const auto& file : dead.spool) EXPECT_TRUE(fs::exists(file)) << file;
  // What a job leaves is the user's alone: the files and their folders.
  for (const auto& file : dead.spool) EXPECT_EQ(Mode(file), 0600u) << file;
  for (const auto& file : dead.pages) EXPECT_EQ(Mode(file), 0600u) << file;
  EXPECT_EQ(Mode(SpoolFolder()), 0700u);
  EXPECT_EQ(Mode(MonitorFolder()), 0700u);
  EXPECT_EQ(Mode(MonitorFolder().parent_path()), 0700u);

  RunningProgram live(PrintToDevice(root(), Sample()));
  const JobFiles running = WaitForJobFiles(live, dead.pages);
  for (const auto& file : dead.spool) EXPECT_FALSE(fs::exists(file)) << file;
  for (const auto& file : dead.pages) EXPECT_FALSE(fs::exists(file)) << file;

  // Runs that start the spooler and the monitor while that job waits leave
  // its files alone.
  const std::string others[] = {"port list",
                                "print -q --output '" + (root() / "x.prn").string() + "' '" + Sample() + "'"};
  for (const auto& arguments : others) {
    const ProgramRun run = k460::testing::RunProgram(K460(root(), arguments) + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
  }
  for (const auto& file : running.spool) EXPECT_TRUE(fs::exists(file)) << file;
  for (const auto& file : running.pages) EXPECT_TRUE(fs::exists(file)) << file;

  // Once that job is killed too, the next run clears its files as well.
  live.Kill();
  for (const auto& arguments : others) {
    const ProgramRun run = k460::testing::RunProgram(K460(root(), arguments) + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
  }
  EXPECT_EQ(FilesIn(SpoolFolder(), ""), std::set<fs::path>());
  EXPECT_EQ(FilesIn(MonitorFolder(), ""), std::set<fs::path>());
}

}  // namespace
