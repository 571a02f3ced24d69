// A machine with a driver, the test monitors and printers on their ports.
#pragma once

#include <string>
#include <vector>

#include "platform/module/module.h"
#include "platform/spooler/host.h"
#include "tests/platform/spooler/test_monitors.h"
#include "tests/support/machine_fixture.h"

namespace k460::testing {

// The two ways a printer prints: a job starts on its port while it is
// spooled (the default), or once its application ended it.
enum class SpoolingMode { WhileSpooling, AfterLastPage };
std::string ModeName(const ::testing::TestParamInfo<SpoolingMode>& mode);

class SpoolerTest : public MachineTest {
 protected:
  explicit SpoolerTest(SpoolingMode mode = SpoolingMode::WhileSpooling) : mode_(mode) {}
  void SetUp() override;
  void TearDown() override;

  // Prints `data` as one job, written in pieces of `writePiece` bytes
  // (0: random sizes). Returns EndDocPrinter's result.
  bool PrintJob(const std::u16string& printer, const std::string& data, DWORD writePiece,
                const std::u16string& outputFile = u"");
  HANDLE Open(const std::u16string& printer, DWORD access = PRINTER_ACCESS_USE);
  TestMonitorRecord& PortMonitor();
  TestMonitorRecord& LanguageMonitor();
  // Waits until the port monitor has taken `bytes` bytes in all, or logged
  // an event holding `text`; false when that never comes.
  [[nodiscard]] bool WaitForPortData(std::size_t bytes);
  [[nodiscard]] bool WaitForPortEvent(const char* text);
  SpoolingMode mode() const { return mode_; }

  static constexpr char16_t kDriver[] = u"Test Driver";
  static constexpr char16_t kLanguageDriver[] = u"Test Driver With Language Monitor";
  static constexpr char16_t kFilePrinter[] = u"File Printer";
  static constexpr char16_t kMonitorPrinter[] = u"Monitor Printer";
  static constexpr char16_t kStackedPrinter[] = u"Stacked Printer";

 private:
  TestMonitorRecord& Record(const char16_t* library);
  void* PortMonitorFunction(const char* name);
  SpoolingMode mode_;
  std::vector<HMODULE> modules_;
};

// A table row's readable name.
std::string PieceName(DWORD piece);

}  // namespace k460::testing
