// k460 print interrupted as a person does it: the real program runs as a
// process of its own against the emulated device, which answers busy to
// every status request, and gets SIGINT (Ctrl-C) or SIGTERM while it
// waits. It says what it waits for, ends promptly with its job deleted,
// and leaves nothing behind: no spool file, no temporary file of the port
// monitor, and no job on the device.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/running_program.h"
#include "tests/tools/k460/emulated_device_test.h"

namespace {

namespace fs = std::filesystem;
using k460::testing::RunningProgram;

// Regular files below `folder` (none when it does not exist).
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  return names;
}

class PrintInterruptTest : public k460::testing::EmulatedDeviceTest {
 protected:
  void SetUp() override {
    EmulatedDeviceTest::SetUp();
    ASSERT_EQ(device_->core().faults().AddText("busy@GETSTATUS*always"), "");
  }
  std::string K460(const std::string& arguments) {
    return std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() + "' " + arguments;
  }
  std::string Device() { return "--device 127.0.0.1:" + std::to_string(device_->port()); }
  std::string Sample() { return std::string(K460_SOURCE_DIR) + "/samples/sample.k460"; }
  int StatusRequests() {
    int n = 0;
    for (const auto& request : device_->core().Received()) n += request.path == "/upcmd.cgi";
    return n;
  }
};

TEST_F(PrintInterruptTest, ASignalWhileTheDeviceIsBusyDeletesTheJobAndLeavesNothing) {
  // A page stream to send raw, as another program wrote it.
  {
    RunningProgram made(K460("print -q --driver hbgraph --output '" + (root() / "pages.pgs").string() + "' " +
                             Sample()));
    ASSERT_EQ(made.Wait(std::chrono::seconds(60)), 0) << made.output();
  }
  struct Case {
    std::string arguments;
    int signal;
    bool waitForNotice;  // else the signal comes as soon as the device is asked its state
  };
  const Case cases[] = {
      {"print -q " + Device() + " " + Sample(), SIGINT, true},
      {"print -q --raw " + Device() + " '" + (root() / "pages.pgs").string() + "'", SIGTERM, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const int asked = StatusRequests();
    RunningProgram print(K460(c.arguments));
    if (c.waitForNotice) {
      // The first notice comes after the monitor's first ten-second round.
      ASSERT_TRUE(print.WaitForOutput("k460 print: device busy, waiting since 10 s; Ctrl-C cancels\n",
                                      std::chrono::seconds(60)))
          << print.output();
    } else {
      for (int i = 0; i < 6000 && StatusRequests() == asked; ++i) print.WaitForOutput("\n", std::chrono::milliseconds(10));
      ASSERT_GT(StatusRequests(), asked) << print.output();
    }
    print.Signal(c.signal);
    // A bound for a program that hangs, not a measure of speed.
    EXPECT_EQ(print.Wait(std::chrono::seconds(60)), 128 + c.signal) << print.output();
    const std::string name = c.signal == SIGINT ? "SIGINT" : "SIGTERM";
    EXPECT_NE(print.output().find("interrupted (" + name + "): job "), std::string::npos) << print.output();
    EXPECT_NE(print.output().find(" was deleted\n"), std::string::npos) << print.output();

    EXPECT_EQ(FilesIn(root() / "spool"), std::vector<std::string>{});
    EXPECT_EQ(FilesIn(root() / "drive_c" / "Windows" / "Temp" / "qtxport"), std::vector<std::string>{});
    EXPECT_TRUE(device_->core().Jobs().empty());  // it was never sent a job
    EXPECT_NE(ReadHostFile(root() / "spooler.log").find("did not print: the job was deleted while it printed"),
              std::string::npos);
  }
}

}  // namespace
