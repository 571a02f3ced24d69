#include "tools/k460/print_job.h"

#include <chrono>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/spooler/host.h"
#include "tools/k460/engine_sink.h"
#include "tools/k460/print_drivers.h"
#include "tools/k460/print_printer.h"
#include "tools/k460/print_settings.h"
#include "tools/k460/raw_job.h"
#include "tools/k460/suite_defaults.h"
#include "tools/print/document_reader.h"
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

// The printer to print to: named, or the suite's printer of a driver.
PrinterSetup ChoosePrinter(const PrintOptions& o) {
  std::string problem;
  auto setup = FindPrinterFor(o, problem);
  if (!setup) Stop(kExitBadInput, problem);
  return *setup;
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
  const bool takesOptions = !std::holds_alternative<std::monostate>(driver.needs->settings);
  if (takesOptions || (o.copies.empty() && o.options.empty() && o.fields.empty())) return;
  Stop(kExitBadInput, Utf16ToUtf8(driver.library) + " takes no -n, -o or --set options");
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

// The job's device mode: the driver's defaults for the printer, then the options.
JobDevMode SettingsFor(HANDLE printer, const PrinterSetup& setup, const PrintOptions& o, const PrintDriver& driver) {
  try {
    return MakeJobDevMode(*driver.needs, printer, setup, o);
  } catch (const print::OptionError& e) {
    Stop(kExitBadInput, e.what());
  }
}

struct Documents {
  std::vector<std::unique_ptr<print::PageSource>> sources;
  int pages = 0;
};

// Every document is read before anything is sent, so a bad one sends nothing.
Documents ReadDocuments(const std::vector<std::string>& files, const print::PageGeometry& geometry) {
  print::ReadOptions read{geometry};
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

// Starts the driver on the printer, with the job's device mode when it
// takes one, and the document named after the first file.
std::unique_ptr<engine::DeviceContext> StartJob(const PrintDriver& driver, HANDLE printer, const PrinterSetup& setup,
                                                const PrintOptions& o, const JobDevMode& settings) {
  engine::DeviceOptions deviceOptions;
  deviceOptions.deviceName = setup.name;
  deviceOptions.logAddress = setup.portName;  // the port the driver prints to
  deviceOptions.outputFile = Utf8ToUtf16(o.output);
  auto dc = engine::DeviceContext::Open(driver.library, printer, settings.DevMode(), deviceOptions);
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
    const JobDevMode settings = SettingsFor(printer.handle(), setup, o, driver);
    const Documents documents = ReadDocuments(o.files, settings.geometry);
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

int PrintToDevice(PrintOptions o) {
  const int failed = UseDeviceRoad(o);
  return failed ? failed : PrintToPrinter(o);
}

}  // namespace

int PrintDocuments(const PrintOptions& o) {
  const int result = o.raw ? SendRawFiles(o) : o.device ? PrintToDevice(o) : PrintToPrinter(o);
  ShutdownSpooler();  // the port monitors end their threads before the program does
  return result;
}

}  // namespace k460::tool
