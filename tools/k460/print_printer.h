// The printer a job of `k460 print` goes to, whatever it carries (pages
// drawn by a driver, or a file's bytes unchanged): a printer by name, the
// suite's printer of a driver, or the host-based or fax printer on the road
// to a network device; how printing stops; and what the spooler recorded of a
// job once it left.
#pragma once

#include <optional>
#include <string>

#include "platform/spooler/host.h"
#include "tools/k460/job_watch.h"
#include "tools/k460/print_job.h"

namespace k460::tool {

// A step that cannot go on has said why on stderr ("k460 print: ...");
// printing ends with this exit code.
struct Stopped {
  int exitCode;
};
[[noreturn]] void Stop(int exitCode, const std::string& why);
// Stops a job that Ctrl-C (or SIGTERM) interrupted, saying what became of it.
[[noreturn]] void StopInterrupted(const JobWatch& watch);

// The printer named by -P, or else the suite's printer whose driver is
// --driver (xlgraph when not given). Answers nullopt with `problem` set
// when there is none.
std::optional<PrinterSetup> FindPrinterFor(const PrintOptions& o, std::string& problem);
// The same, stopping with kExitBadInput when there is none.
PrinterSetup ChoosePrinter(const PrintOptions& o);

// The printer opened for the job (stops with kExitBadInput when it cannot
// be), closed when printing ends.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(const PrinterSetup& setup);
  ~OpenedPrinter();
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// For --device: checks what it goes with, sets up the road to the device
// (see device_road.h), says so on stderr unless quiet, and points `o` at the
// road's printer. Answers 0, or the exit code once it has said why.
int UseDeviceRoad(PrintOptions& o);

// How the spooler says a job ended; its last record counts.
std::optional<FinishedJob> FinishedRecord(DWORD jobId);

}  // namespace k460::tool
