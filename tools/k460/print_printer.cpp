/*
 * Finds and opens the printer a `k460 print` job goes to, and ends printing by throwing Stopped
 * once stderr says why. A -P name wins; otherwise the first listed printer whose driver file is
 * the --driver library is taken. UseDeviceRoad checks --device against the other options, sets up
 * the road and rewrites `o.printer` and `o.driver` so the later printer lookup finds the road's
 * printer.
 */
#include "tools/k460/print_printer.h"

#include <iostream>

#include "platform/base/text.h"
#include "tools/k460/device_road.h"

namespace k460::tool {
namespace {

// What --device goes with: the suite's host-based or fax printer and its port.
std::string DeviceOptionConflict(const PrintOptions& o) {
  // The checks run in order, so only the first conflict is reported; an empty answer means none.
  if (!o.output.empty()) return "--device sends the job to the device; it cannot go with --output";
  if (!o.printer.empty())
    return "--device prints through the suite's host-based or fax printer; it cannot go with --printer";
  // No --driver passes here; UseDeviceRoad then takes hbgraph.
  if (!o.driver.empty() && o.driver != "hbgraph" && o.driver != "faxgraph")
    return "--device needs the host-based or the fax driver (--driver hbgraph or faxgraph), not " + o.driver;
  return "";
}

}  // namespace

// Throwing rather than exiting lets destructors such as OpenedPrinter's run before the caller
// turns Stopped into the exit code.
void Stop(int exitCode, const std::string& why) {
  std::cerr << "k460 print: " << why << "\n";
  throw Stopped{exitCode};
}

void StopInterrupted(const JobWatch& watch) {
  Stop(InterruptedExitCode(watch.Interrupted()), watch.InterruptionText());
}

PrinterSetup ChoosePrinter(const PrintOptions& o) {
  std::string problem;
  auto setup = FindPrinterFor(o, problem);
  if (!setup) Stop(kExitBadInput, problem);
  return *setup;
}

OpenedPrinter::OpenedPrinter(const PrinterSetup& setup) {
  // A copy, because OpenPrinterW takes a non-const name.
  std::u16string name = setup.name;
  if (!OpenPrinterW(name.data(), &handle_, nullptr)) {
    const DWORD error = GetLastError();
    Stop(kExitBadInput, "cannot open printer \"" + Utf16ToUtf8(name) + "\": " + ErrorMessage(error));
  }
}

OpenedPrinter::~OpenedPrinter() { ClosePrinter(handle_); }

std::optional<PrinterSetup> FindPrinterFor(const PrintOptions& o, std::string& problem) {
  for (const auto& p : ListPrinters()) {
    // With -P only the name counts, case ignored; the printer's driver is not looked at.
    if (!o.printer.empty()) {
      if (EqualsNoCase(p.name, Utf8ToUtf16(o.printer))) return p;
      continue;
    }
    auto driver = FindDriver(p.driverName);
    // E.g. --driver p5graph wants "p5graph.dll"; with no --driver, xlgraph.dll is wanted.
    std::u16string wanted = Utf8ToUtf16(o.driver.empty() ? "xlgraph" : o.driver) + u".dll";
    if (driver && EqualsNoCase(driver->driverFile, wanted)) return p;
  }
  problem = "no printer " + (o.printer.empty() ? "with driver " + o.driver : "\"" + o.printer + "\"") +
            " (see k460 printer list)";
  return std::nullopt;
}

int UseDeviceRoad(PrintOptions& o) {
  std::string problem = DeviceOptionConflict(o);
  // Parsing is skipped after a conflict, so `problem` keeps the conflict's text.
  auto target = problem.empty() ? ParseDeviceTarget(*o.device, problem) : std::nullopt;
  if (!target) {
    std::cerr << "k460 print: " << problem << "\n";
    return kExitBadInput;
  }
  const std::string driver = o.driver.empty() ? "hbgraph" : o.driver;
  auto road = SetUpDeviceRoad(*target, problem, Utf8ToUtf16(driver + ".dll"));
  if (!road) {
    std::cerr << "k460 print: " << problem << "\n";
    return kExitSetup;
  }
  if (!o.quiet)
    std::cerr << "device " << target->address << ", HTTP port " << road->httpPort
              << (target->httpPort ? "" : " (the machine's setting)") << ", on " << Utf16ToUtf8(road->port)
              << " through \"" << Utf16ToUtf8(road->printer) << "\"\n";
  o.printer = Utf16ToUtf8(road->printer);
  o.driver = driver;
  return 0;
}

std::optional<FinishedJob> FinishedRecord(DWORD jobId) {
  std::optional<FinishedJob> record;
  // There is no break: a later record with the same id replaces an earlier one.
  for (const auto& job : FinishedJobs())
    if (job.jobId == jobId) record = job;
  return record;
}

}  // namespace k460::tool
