// Windows that another program registers: found by class without regard to
// case, reached by SendMessageW while the program lives, gone when it ends.
// The program is the stand-in "qtxweb", run as a process of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/process/message_log.h"
#include "platform/process/process_host.h"
#include "platform/sync/sync.h"
#include "platform/ui/window_host.h"
#include "tests/support/machine_fixture.h"

namespace k460::testing {
namespace {

class ProgramWindowTest : public MachineTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(WaitForStartedPrograms(10000));
    MachineTest::TearDown();
  }
  // Starts the resident program; its process handle.
  HANDLE StartResident() {
    std::u16string line = u"qtxweb.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
  }
  static HWND WaitForWindow(const char16_t* className) {
    for (int i = 0; i < 2000; ++i) {
      if (HWND window = FindWindowW(className, nullptr)) return window;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }
  // Whether the program ends within 20 s of real time (the machine's clock
  // may be the tests' virtual one, which a waiting call runs ahead).
  static bool Ends(HANDLE program) {
    for (int i = 0; i < 2000; ++i) {
      if (WaitForSingleObject(program, 0) == WAIT_OBJECT_0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(ProgramWindowTest, IsFoundWithoutRegardToCaseAndEndsItsProgramWhenClosed) {
  EXPECT_EQ(FindWindowW(u"QtxWebWndClass", nullptr), nullptr);
  HANDLE program = StartResident();
  ASSERT_NE(program, nullptr);
  HWND window = WaitForWindow(u"QTXWEBWNDCLASS");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowW(u"qtxwebwndclass", u"qtxweb"), window);
  EXPECT_EQ(FindWindowW(u"qtxwebwndclass", u"another title"), nullptr);
  EXPECT_EQ(FindWindowW(u"QtxWebWnd", nullptr), nullptr) << "the whole class name";

  // A block the program does not know is answered FALSE.
  char bytes[] = "not a save dialog";
  COPYDATASTRUCT data{7, sizeof bytes, bytes};
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), FALSE);
  EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(Ends(program));
  CloseHandle(program);
  EXPECT_EQ(FindWindowW(u"QtxWebWndClass", nullptr), nullptr);
  SetLastError(0);
  EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  const auto log = ReadMessageLog();
  ASSERT_EQ(log.size(), 2u) << "what was delivered, not what could not be";
  EXPECT_EQ(log[0].kind, "WindowMessage");
  EXPECT_EQ(log[0].caption, u"QtxWebWndClass");
  EXPECT_EQ(log[0].text, u"WM_COPYDATA");
  EXPECT_EQ(log[0].details.at("dataKind"), u"7");
  EXPECT_EQ(log[0].details.at("data"), u"6e6f7420612073617665206469616c6f6700");
  EXPECT_EQ(log[1].text, u"WM_CLOSE");
}

TEST_F(ProgramWindowTest, AProgramKilledWithItsWindowOpenLeavesNoWindow) {
  HANDLE program = StartResident();
  ASSERT_NE(program, nullptr);
  ASSERT_NE(WaitForWindow(u"QtxWebWndClass"), nullptr);
  ASSERT_EQ(::kill(static_cast<pid_t>(GetProcessId(program)), SIGKILL), 0);
  EXPECT_TRUE(Ends(program));
  CloseHandle(program);
  EXPECT_EQ(FindWindowW(u"QtxWebWndClass", nullptr), nullptr);
}

}  // namespace
}  // namespace k460::testing
