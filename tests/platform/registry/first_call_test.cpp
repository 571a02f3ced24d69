// A process whose first call into the platform is a registry or profile
// call settles its machine root inside that call; it must answer from the
// root K460_ROOT names, and answer at all.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/text.h"
#include "tests/platform/registry/registry_test_util.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using namespace k460::testing;
using RegistryFirstCallTest = MachineTest;

TEST_F(RegistryFirstCallTest, AProgramWhoseFirstCallReadsTheRegistryAnswersFromItsRoot) {
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Velkaro\\Ar+Vento\\Common");
  const char16_t port[] = u"8123";
  ASSERT_EQ(RegSetValueExW(key, u"HttpPort", 0, REG_SZ, reinterpret_cast<const BYTE*>(port), sizeof port),
            ERROR_SUCCESS);
  RegCloseKey(key);
  WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\w32x86\\3\\K460.ini",
                   "[Monitors]\r\nPortMonitorTraceOut=3\r\n");

  struct Case {
    const char* call;
    const char* output;
  };
  const Case cases[] = {
      {"RegQueryValueExW", "8123\n"},
      {"RegEnumKeyExW", "Software\n"},
      {"RegSetValueExW", "8123\n"},
      {"GetPrivateProfileIntW", "3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A hung program is stopped after half a minute (exit 124), so that a
    // deadlock fails the test instead of stalling it.
    ProgramRun run = RunProgram("K460_ROOT='" + root().string() + "' timeout -s KILL 30 " + K460_BIN_DIR +
                                "/registry_first_call " + c.call);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, c.output);
  }
}

}  // namespace
