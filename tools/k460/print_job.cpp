#include "tools/k460/print_job.h"

#include <chrono>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "driver/pcl/printer_common/settings/driver_ini.h"
#include "driver/pcl/printer_common/settings/settings.h"
#include "platform/base/text.h"
#include "platform/spooler/host.h"
#include "tools/k460/device_road.h"
#include "tools/k460/engine_sink.h"
#include "tools/k460/print_drivers.h"
#include "tools/k460/suite_defaults.h"
#include "tools/print/document_reader.h"
#include "tools/print/pcl_options.h"
#include "tools/print/print_error.h"

namespace k460::tool {
namespace {

// A step that cannot go on has said why on stderr; printing ends with
// this exit code.
struct Stopped {
  int exitCode;
};

[[noreturn]] void Stop(int exitCode, const std::string& why) {
  std::cerr << "k460 print: " << why << "\n";
  throw Stopped{exitCode};
}

// The printer to print to: named, or the suite's printer whose driver is
// the named graphics library.
PrinterSetup ChoosePrinter(const PrintOptions& o) {
  for (const auto& p : ListPrinters()) {
    if (!o.printer.empty()) {
      if (EqualsNoCase(p.name, Utf8ToUtf16(o.printer))) return p;
      continue;
    }
    auto driver = FindDriver(p.driverName);
    std::u16string wanted = Utf8ToUtf16(o.driver.empty() ? "xlgraph" : o.driver) + u".dll";
    if (driver && EqualsNoCase(driver->driverFile, wanted)) return p;
  }
  Stop(kExitBadInput, "no printer " + (o.printer.empty() ? "with driver " + o.driver : "\"" + o.printer + "\"") +
                          " (see k460 printer list)");
}

// The graphics driver a printer prints through and what it takes.
struct PrintDriver {
  std::u16string library;  // empty when the printer's driver is not installed
  const PrintDriverNeeds* needs = nullptr;
};

PrintDriver DriverOf(const PrinterSetup& setup) {
  auto driver = FindDriver(setup.driverName);
  PrintDriver d;
  d.library = driver ? driver->driverFile : u"";
  d.needs = &NeedsOfDriver(d.library);
  return d;
}

void RefuseOptionsWithoutTable(const PrintOptions& o, const PrintDriver& driver) {
  if (driver.needs->options || (o.copies.empty() && o.options.empty() && o.fields.empty())) return;
  Stop(kExitBadInput, "options for " + Utf16ToUtf8(driver.library) + " are not available yet");
}

// The printer opened for the job, closed when printing ends.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(const PrinterSetup& setup) {
    std::u16string name = setup.name;
    if (!OpenPrinterW(name.data(), &handle_, nullptr)) {
      const DWORD error = GetLastError();
      Stop(kExitBadInput, "cannot open printer \"" + Utf16ToUtf8(name) + "\" (error " + std::to_string(error) + ")");
    }
  }
  ~OpenedPrinter() { ClosePrinter(handle_); }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The driver's defaults, then the printer's stored defaults.
JobSettings StoredSettings(HANDLE printer, const PrinterSetup& setup) {
  JobSettings settings;
  PrinterDriverIni ini(printer);
  const bool letter = UsesLetterPaper();
  SettingsDefaults(settings, setup.driverName.c_str(), letter, &ini);
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (p2->pDevMode) SettingsMerge(settings, p2->pDevMode, DeclaredRecordSize(p2->pDevMode), letter);
  }
  return settings;
}

// -n, -o and --set, mapped onto the settings by the driver's option table.
void ApplyOptions(JobSettings& settings, const PrintOptions& o, const print::OptionTable<JobSettings>& table) {
  try {
    print::OptionMapper<JobSettings> mapper(table);
    if (!o.copies.empty()) mapper.AddOption("copies", o.copies);
    for (const auto& option : o.options) mapper.AddOptions(option);
    for (const auto& field : o.fields) mapper.AddFieldAssignment(field);
    mapper.Apply(settings);
  } catch (const print::OptionError& e) {
    Stop(kExitBadInput, e.what());
  }
}

JobSettings SettingsFor(HANDLE printer, const PrinterSetup& setup, const PrintOptions& o, const PrintDriver& driver) {
  JobSettings settings = StoredSettings(printer, setup);
  if (driver.needs->options) ApplyOptions(settings, o, driver.needs->options());
  return settings;
}

struct Documents {
  std::vector<std::unique_ptr<print::PageSource>> sources;
  int pages = 0;
};

// Every document is read before anything is sent, so a bad one sends nothing.
Documents ReadDocuments(const std::vector<std::string>& files, const JobSettings& settings) {
  print::ReadOptions read{print::PclPageGeometry(settings)};
  Documents documents;
  try {
    for (const auto& file : files) {
      documents.sources.push_back(print::OpenDocument(file, read));
      documents.pages += documents.sources.back()->PageCount();
    }
  } catch (const print::DocumentError& e) {
    Stop(kExitBadInput, e.what());
  }
  return documents;
}

// Starts the driver on the printer, with the settings when it takes them,
// and the document named after the first file.
std::unique_ptr<engine::DeviceContext> StartJob(const PrintDriver& driver, HANDLE printer, const PrinterSetup& setup,
                                                const PrintOptions& o, JobSettings& settings) {
  engine::DeviceOptions deviceOptions;
  deviceOptions.deviceName = setup.name;
  deviceOptions.logAddress = setup.portName;  // the port the driver prints to
  deviceOptions.outputFile = Utf8ToUtf16(o.output);
  const DEVMODEW* devMode = driver.needs->settings == JobSettingsKind::Pcl ? &settings.dm : nullptr;
  auto dc = engine::DeviceContext::Open(driver.library, printer, devMode, deviceOptions);
  if (!dc) {
    const DWORD error = GetLastError();
    Stop(kExitDriver, "the driver " + Utf16ToUtf8(driver.library) + " could not be started (error " +
                          std::to_string(error) + ")");
  }
  if (!dc->StartDoc(Utf8ToUtf16(o.files.front()))) {
    Stop(kExitDriver, "the job could not be started (error " + std::to_string(GetLastError()) + ")");
  }
  return dc;
}

// Plays every page into the driver; a failure on the way cancels the job.
// Answers the number of pages.
int PlayDocuments(engine::DeviceContext& dc, EngineSink& sink, const Documents& documents, bool quiet) {
  int page = 0;
  try {
    for (const auto& document : documents.sources) {
      sink.StartDocument(document->Source(), document->PageCount());
      for (int i = 0; i < document->PageCount(); ++i) {
        print::Page content = document->LoadPage(i);
        for (const auto& warning : content.warnings) std::cerr << "k460 print: " << warning << "\n";
        ++page;
        if (!quiet) std::cerr << "page " << page << "/" << documents.pages << " " << document->Source() << "\n";
        print::PlayPage(content, i + 1, sink);
      }
      sink.EndDocument();
    }
  } catch (const print::DocumentError& e) {
    dc.AbortDoc();
    Stop(kExitBadInput, std::string(e.what()) + "; the job was cancelled");
  } catch (const std::exception& e) {
    dc.AbortDoc();
    Stop(kExitDriver, std::string(e.what()) + "; the job was cancelled");
  }
  return page;
}

// How the spooler says a job ended; its last record counts.
std::optional<FinishedJob> FinishedRecord(DWORD jobId) {
  std::optional<FinishedJob> record;
  for (const auto& job : FinishedJobs())
    if (job.jobId == jobId) record = job;
  return record;
}

// Ends the document: the spooler delivers the job to the port. Answers the job's id.
DWORD EndJob(engine::DeviceContext& dc) {
  const DWORD jobId = dc.JobId();
  if (!dc.EndDoc()) {
    const DWORD error = GetLastError();
    auto record = FinishedRecord(jobId);
    std::string why = record ? record->error : "";
    Stop(kExitDelivery,
         "the job did not reach the printer's port: " + (why.empty() ? "error " + std::to_string(error) : why));
  }
  return jobId;
}

void ReportSkipped(const EngineSink& sink) {
  for (const auto& [kind, count] : sink.Skipped())
    std::cerr << "k460 print: " << count << " " << kind << " operation(s) are not drawn yet by this engine\n";
}

void ReportPrinted(const PrintOptions& o, const PrinterSetup& setup, int pages, DWORD jobId,
                   std::chrono::steady_clock::time_point started) {
  auto record = FinishedRecord(jobId);
  const std::uint64_t bytes = record ? record->bytesDelivered : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "printed " << pages << " page(s), " << bytes << " bytes, to "
            << (o.output.empty() ? Utf16ToUtf8(setup.portName) : o.output) << " through \"" << Utf16ToUtf8(setup.name)
            << "\" in " << std::fixed << std::setprecision(2) << seconds << " s\n";
}

int PrintToPrinter(const PrintOptions& o) {
  const auto started = std::chrono::steady_clock::now();
  EnsureSuiteDefaults();
  try {
    const PrinterSetup setup = ChoosePrinter(o);
    const PrintDriver driver = DriverOf(setup);
    RefuseOptionsWithoutTable(o, driver);
    OpenedPrinter printer(setup);
    JobSettings settings = SettingsFor(printer.handle(), setup, o, driver);
    const Documents documents = ReadDocuments(o.files, settings);
    auto dc = StartJob(driver, printer.handle(), setup, o, settings);
    EngineSink sink(*dc);
    const int pages = PlayDocuments(*dc, sink, documents, o.quiet);
    const DWORD jobId = EndJob(*dc);
    dc->Close();
    ReportSkipped(sink);
    ReportPrinted(o, setup, pages, jobId, started);
    return 0;
  } catch (const Stopped& stopped) {
    return stopped.exitCode;
  }
}

// What --device goes with: the suite's host-based printer and its port.
std::string DeviceOptionConflict(const PrintOptions& o) {
  if (!o.output.empty()) return "--device sends the job to the device; it cannot go with --output";
  if (!o.printer.empty()) return "--device prints through the suite's host-based printer; it cannot go with --printer";
  if (!o.driver.empty() && o.driver != "hbgraph")
    return "--device needs the host-based driver (--driver hbgraph), not " + o.driver;
  return "";
}

int PrintToDevice(PrintOptions o) {
  std::string problem = DeviceOptionConflict(o);
  auto target = problem.empty() ? ParseDeviceTarget(*o.device, problem) : std::nullopt;
  if (!target) {
    std::cerr << "k460 print: " << problem << "\n";
    return kExitBadInput;
  }
  auto road = SetUpDeviceRoad(*target, problem);
  if (!road) {
    std::cerr << "k460 print: " << problem << "\n";
    return kExitSetup;
  }
  if (!o.quiet)
    std::cerr << "device " << target->address << ", HTTP port " << road->httpPort
              << (target->httpPort ? "" : " (the machine's setting)") << ", on " << Utf16ToUtf8(road->port) << " through \"" << Utf16ToUtf8(road->printer) << "\"\n";
  o.printer = Utf16ToUtf8(road->printer);
  o.driver = "hbgraph";
  return PrintToPrinter(o);
}

}  // namespace

int PrintDocuments(const PrintOptions& o) {
  const int result = o.device ? PrintToDevice(o) : PrintToPrinter(o);
  ShutdownSpooler();  // the port monitors end their threads before the program does
  return result;
}

}  // namespace k460::tool
