// k460 registry as a person runs it, while another process (this test)
// holds the hive's lock as a change of the hive does: the command says that
// it waits and for whom, and gives up with a clear error after the time it
// was given; when the lock is let go in time it carries on.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

class RegistryCommandTest : public k460::testing::MachineTest {
 protected:
  // A command that hangs is stopped after two minutes, so that it fails the
  // test instead of stalling it.
  std::string K460(const std::string& arguments) {
    return "timeout -s KILL 120 " + std::string(K460_BIN_DIR) + "/k460 --root '" + root().string() + "' " +
           arguments + " 2>&1";
  }

  // Locks HKEY_LOCAL_MACHINE's lock file the way a process changing the
  // hive does, and writes this process's id into it.
  void HoldMachineHive() {
    std::filesystem::create_directories(root() / "registry");
    lockFd_ = ::open((root() / "registry" / "HKEY_LOCAL_MACHINE.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lockFd_, 0);
    ASSERT_EQ(::flock(lockFd_, LOCK_EX), 0);
    const std::string pid = std::to_string(::getpid()) + "\n";
    ASSERT_EQ(::write(lockFd_, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
  }
  void LetGo() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
  }
  void TearDown() override {
    LetGo();
    MachineTest::TearDown();
  }

  std::optional<std::string> TestValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\K460Test", 0, KEY_READ, &key) != ERROR_SUCCESS)
      return std::nullopt;
    char16_t text[64] = {};
    DWORD type = 0, size = sizeof text - sizeof(char16_t);
    const LONG rc = RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return k460::Utf16ToUtf8(text);
  }

  std::string WaitingLine() {
    return "k460 registry: waiting for " + (root() / "registry" / "HKEY_LOCAL_MACHINE.hive").string() +
           ", which process " + std::to_string(::getpid()) + " is changing";
  }

 private:
  int lockFd_ = -1;
};

TEST_F(RegistryCommandTest, AChangeWaitingForAHeldHiveSaysSoAndGivesUpAfterItsTime) {
  HoldMachineHive();
  struct Case {
    const char* arguments;
  };
  const Case cases[] = {
      {"registry set 'HKLM\\Software\\K460Test' Name sz value --wait 2"},
      {"registry delete 'HKLM\\Software\\K460Test' --tree --wait 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto run = k460::testing::RunProgram(K460(c.arguments));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(WaitingLine() + " (giving up after 2 s)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("k460 registry: HKEY_LOCAL_MACHINE\\Software\\K460Test"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("gave up waiting for the hive, which another process keeps locked"), std::string::npos)
        << run.output;
  }
  LetGo();
  EXPECT_EQ(TestValue(), std::nullopt);
}

TEST_F(RegistryCommandTest, AChangeCarriesOnOnceTheHiveIsLetGo) {
  HoldMachineHive();
  FILE* command = ::popen(K460("registry set 'HKLM\\Software\\K460Test' Name sz value --wait 600").c_str(), "r");
  ASSERT_NE(command, nullptr);
  std::string output;
  char line[1024];
  while (std::fgets(line, sizeof line, command)) {
    output += line;
    if (output.find(WaitingLine()) != std::string::npos) LetGo();
  }
  const int status = ::pclose(command);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find(WaitingLine()), std::string::npos) << output;
  EXPECT_EQ(TestValue(), "value");
}

TEST_F(RegistryCommandTest, AHiveKeepsTheModeItsOwnerGaveItWhenAChangeRewritesIt) {
  const auto hive = root() / "registry" / "HKEY_LOCAL_MACHINE.hive";
  for (const unsigned mode : {0600u, 0640u, 0444u}) {
    SCOPED_TRACE(mode);
    const auto first = k460::testing::RunProgram(K460("registry set 'HKLM\\Software\\K460Test' Name sz one"));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(::chmod(hive.c_str(), mode), 0);
    const auto second = k460::testing::RunProgram(K460("registry set 'HKLM\\Software\\K460Test' Name sz value"));
    EXPECT_EQ(second.exitCode, 0) << second.output;
    struct stat st {};
    ASSERT_EQ(::stat(hive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
    EXPECT_EQ(TestValue(), "value");
    ::chmod(hive.c_str(), 0600);
  }
}

}  // namespace
