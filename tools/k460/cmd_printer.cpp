// k460 printer add|list|remove|defaults: the printers of the machine.
#include <cstdint>
#include <iostream>
#include <string>

#include "platform/base/text.h"
#include "platform/spooler/host.h"
#include "tools/k460/commands.h"
#include "tools/dump_text/printable_text.h"
#include "tools/k460/suite_defaults.h"

namespace k460::tool {
namespace {

// Names come from the registry, where any character may stand: control
// bytes are shown escaped, as `k460 registry list` shows them.
std::string Shown(const std::u16string& text) { return dumptext::PrintableText(Utf16ToUtf8(text), SIZE_MAX); }

// The suite's defaults are ensured first, so a fresh machine lists them instead of nothing.
int List() {
  EnsureSuiteDefaults();
  const std::vector<PrinterSetup> printers = ListPrinters();
  // Any nonzero last error after ListPrinters counts as a failure. None of the returned printers
  // are shown then, and the exit code is 1.
  if (const DWORD error = GetLastError()) {
    std::cerr << "k460 printer list: the printers cannot be read: " << ErrorMessage(error) << "\n";
    return 1;
  }
  for (const auto& p : printers) {
    // std::hex stays on until std::dec, so attributes and status both print in hexadecimal. The
    // reset keeps later numbers decimal.
    std::cout << Shown(p.name) << "\n  driver: " << Shown(p.driverName) << "\n  port:   " << Shown(p.portName)
              << "\n  attributes: 0x" << std::hex << p.attributes << "  status: 0x" << p.status << std::dec << "\n";
  }
  return 0;
}

struct AddOptions {
  // With no --port, the printer gets the "FILE:" port.
  std::string name, driver, port = "FILE:";
  // Inverted flag: bidirectional support is switched on unless --no-bidi is given.
  bool noBidi = false;
  bool queued = false;
};

int Add(const AddOptions& o) {
  EnsureSuiteDefaults();
  // An unknown driver is a usage error, exit 2, found before anything changes. A failed AddPrinter
  // returns 1 instead.
  if (!FindDriver(Utf8ToUtf16(o.driver))) {
    std::cerr << "k460 printer add: no driver named \"" << o.driver << "\" (see k460 printer list)\n";
    return 2;
  }
  PrinterSetup p;
  p.name = Utf8ToUtf16(o.name);
  p.driverName = Utf8ToUtf16(o.driver);
  p.portName = Utf8ToUtf16(o.port);
  // With no flags, attributes holds only ENABLE_BIDI. --queued adds QUEUED; --no-bidi --queued
  // gives QUEUED alone.
  if (!o.noBidi) p.attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
  if (o.queued) p.attributes |= PRINTER_ATTRIBUTE_QUEUED;
  if (!AddPrinter(p)) {
    std::cerr << "k460 printer add: cannot add \"" << o.name << "\"\n";
    return 1;
  }
  return 0;
}

// Every RemovePrinter failure is reported as a missing printer and exits with 2.
int Remove(const std::string& name) {
  if (!RemovePrinter(Utf8ToUtf16(name))) {
    std::cerr << "k460 printer remove: no printer named \"" << name << "\"\n";
    return 2;
  }
  return 0;
}

K460_COMMAND("printer", "Add, list and remove printers", [](CLI::App& app) -> std::function<int()> {
  app.require_subcommand(1);
  // Set by whichever subcommand's callback CLI11 runs while parsing. The returned function calls
  // it, or returns 0 when none was stored.
  auto action = std::make_shared<std::function<int()>>();
  auto* list = app.add_subcommand("list", "List the printers (installing the suite's defaults on a fresh machine)");
  list->callback([action] { *action = List; });
  auto add = std::make_shared<AddOptions>();
  auto* addCmd = app.add_subcommand("add", "Add or change a printer");
  addCmd->add_option("NAME", add->name, "Printer name")->required();
  addCmd->add_option("--driver", add->driver, "Driver name")->required();
  addCmd->add_option("--port", add->port, "Port: FILE:, a file path, or a monitor's port (KP2_..., USB001, LPT1:)");
  addCmd->add_flag("--no-bidi", add->noBidi, "Leave bidirectional support off");
  addCmd->add_flag("--queued", add->queued,
                   "Start printing a job only after its last page is spooled (by default a job prints while it is "
                   "spooled)");
  addCmd->callback([action, add] { *action = [add] { return Add(*add); }; });
  auto removeName = std::make_shared<std::string>();
  auto* removeCmd = app.add_subcommand("remove", "Remove a printer");
  removeCmd->add_option("NAME", *removeName, "Printer name")->required();
  removeCmd->callback([action, removeName] { *action = [removeName] { return Remove(*removeName); }; });
  auto* defaults = app.add_subcommand("defaults", "Install the suite's drivers, monitors and default printers");
  // `defaults` exits with 0 when InstallSuiteDefaults reports success and 1 otherwise.
  defaults->callback([action] { *action = [] { return InstallSuiteDefaults() ? 0 : 1; }; });
  return [action] { return (*action) ? (*action)() : 0; };
});

}  // namespace
}  // namespace k460::tool
