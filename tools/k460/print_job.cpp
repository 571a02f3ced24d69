#include "tools/k460/print_job.h"

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/spooler/host.h"
#include "tools/k460/engine_sink.h"
#include "tools/k460/page_paper.h"
#include "tools/k460/page_ranges.h"
#include "tools/k460/print_drivers.h"
#include "tools/k460/print_printer.h"
#include "tools/k460/print_settings.h"
#include "tools/k460/raw_job.h"
#include "tools/k460/suite_defaults.h"
#include "tools/print/document_reader.h"
#include "tools/print/print_error.h"

namespace k460::tool {
namespace {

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

struct Documents {
  std::vector<std::unique_ptr<print::PageSource>> sources;
  std::optional<PageRanges> ranges;  // none: every page
  int pages = 0;                     // the pages printed
  bool Printed(int page) const { return !ranges || ranges->Contains(page); }
};

// -o page-ranges, taken out of the options the driver's table reads.
std::optional<PageRanges> TakePageRanges(PrintOptions& o) {
  const std::optional<std::string> text = TakePageRangesOption(o.options);
  if (!text) return std::nullopt;
  try {
    return PageRanges::Parse(*text);
  } catch (const print::OptionError& e) {
    Stop(kExitBadInput, e.what());
  }
}

// Every document is read before anything is sent, so a bad one sends nothing.
Documents ReadDocuments(const std::vector<std::string>& files, const print::PageGeometry& geometry,
                        std::optional<PageRanges> ranges, bool quiet) {
  print::ReadOptions read;
  read.geometry = geometry;
  if (!quiet) read.progress = [](const std::string& message) { std::cerr << "k460 print: " << message << "\n"; };
  Documents documents;
  documents.ranges = std::move(ranges);
  try {
    for (const auto& file : files) {
      documents.sources.push_back(print::OpenDocument(file, read));
      const int count = documents.sources.back()->PageCount();
      documents.pages += documents.ranges ? documents.ranges->CountWithin(count) : count;
    }
  } catch (const print::DocumentError& e) {
    Stop(kExitBadInput, e.what());
  }
  return documents;
}

// The job's device modes by the paper pages ask for, each made once.
class PageSettings {
 public:
  PageSettings(const PrintDriver& driver, HANDLE printer, const PrinterSetup& setup, const PrintOptions& o)
      : driver_(driver), printer_(printer), setup_(setup), options_(o) {}

  // Pages laid out several to a sheet all take the first page's paper and
  // orientation: the driver places each in its cell of that sheet.
  const JobDevMode& ForPage(const PagePaper& paper) {
    if (!For({}).pagesShareSheets) return For(paper);
    if (!first_) first_ = paper;
    return For(*first_);
  }

  const JobDevMode& For(const PagePaper& paper) {
    auto found = made_.find(paper);
    if (found != made_.end()) return found->second;
    try {
      return made_.emplace(paper, MakeJobDevMode(*driver_.needs, printer_, setup_, options_, paper)).first->second;
    } catch (const print::OptionError& e) {
      throw print::DocumentError(e.what());
    }
  }

 private:
  const PrintDriver& driver_;
  HANDLE printer_;
  const PrinterSetup& setup_;
  const PrintOptions& options_;
  std::map<PagePaper, JobDevMode> made_;
  std::optional<PagePaper> first_;
};

// The job's device mode: the driver's defaults for the printer, then the
// options; checked before any document is read.
const JobDevMode& SettingsFor(PageSettings& settings) {
  try {
    return settings.For({});
  } catch (const print::DocumentError& e) {
    Stop(kExitBadInput, e.what());
  }
}

// The driver's device for the job: started with the first page's settings
// and reset between pages when a page needs other ones (another paper or
// orientation), as an application does. The job is watched from its start.
class JobDevice {
 public:
  JobDevice(const PrintDriver& driver, HANDLE printer, const PrinterSetup& setup, const PrintOptions& o,
            JobWatch& watch)
      : driver_(driver), printer_(printer), setup_(setup), options_(o), watch_(watch) {}

  EngineSink& ForPage(const JobDevMode& settings, int page) {
    if (!dc_) {
      Start(settings);
    } else if (settings.bytes != current_) {
      if (!dc_->ResetDevice(settings.DevMode()))
        throw std::runtime_error("the driver refused the settings of page " + std::to_string(page) + ": " +
                                 ErrorMessage(GetLastError()));
    }
    current_ = settings.bytes;
    return *sink_;
  }
  // Null until the first page.
  engine::DeviceContext* Context() const { return dc_.get(); }
  EngineSink* Sink() { return sink_ ? &*sink_ : nullptr; }

 private:
  // Starts the driver on the printer, with the job's device mode when it
  // takes one, and the document named after the first file: its name only,
  // for the device's panel shows it to everyone near the printer.
  void Start(const JobDevMode& settings) {
    if (watch_.Interrupted()) StopInterrupted(watch_);
    engine::DeviceOptions deviceOptions;
    deviceOptions.deviceName = setup_.name;
    deviceOptions.logAddress = setup_.portName;  // the port the driver prints to
    deviceOptions.outputFile = Utf8ToUtf16(options_.output);
    dc_ = engine::DeviceContext::Open(driver_.library, printer_, settings.DevMode(), deviceOptions);
    if (!dc_) {
      const DWORD error = GetLastError();
      Stop(kExitDriver, "the driver " + Utf16ToUtf8(driver_.library) + " could not be started: " + ErrorMessage(error));
    }
    const std::string document = std::filesystem::path(options_.files.front()).filename().string();
    if (!dc_->StartDoc(Utf8ToUtf16(document))) {
      Stop(kExitDriver, "the job could not be started: " + ErrorMessage(GetLastError()));
    }
    watch_.Watch(printer_, dc_->JobId(), setup_.portName);
    sink_.emplace(*dc_, settings.fitToPage);
  }

  const PrintDriver& driver_;
  HANDLE printer_;
  const PrinterSetup& setup_;
  const PrintOptions& options_;
  JobWatch& watch_;
  std::unique_ptr<engine::DeviceContext> dc_;
  std::optional<EngineSink> sink_;
  std::vector<std::uint8_t> current_;
};

// The settings a page prints with; says so when its paper cannot be had.
const JobDevMode& SettingsForPage(PageSettings& settings, const print::Page& content, const std::string& where) {
  const PagePaper paper = PaperOfPage(content.setup);
  const JobDevMode& chosen = settings.ForPage(paper);
  const bool unknownSize = content.setup.size && content.setup.mediaName.empty() && paper.media.empty();
  if (chosen.pagePaperRefused || unknownSize) {
    const std::string asked = paper.media.empty() ? PageSizeText(content.setup) : paper.media;
    std::cerr << "k460 print: " << where << ": the printer has no paper " << asked
              << "; the page is printed on the job's paper\n";
  }
  return chosen;
}

// Plays every page into the driver, starting the job with the first one;
// a failure on the way, or an interruption, cancels the job. Answers the
// number of pages.
int PlayDocuments(JobDevice& device, PageSettings& settings, const Documents& documents, bool quiet,
                  const JobWatch& watch) {
  int page = 0;
  auto cancel = [&] {
    if (device.Context()) device.Context()->AbortDoc();
    if (watch.Interrupted()) StopInterrupted(watch);
  };
  try {
    for (const auto& document : documents.sources) {
      bool started = false;
      for (int i = 0; i < document->PageCount(); ++i) {
        if (!documents.Printed(i + 1)) continue;
        if (watch.Interrupted()) cancel();
        print::Page content = document->LoadPage(i);
        for (const auto& warning : content.warnings) std::cerr << "k460 print: " << warning << "\n";
        ++page;
        const std::string where = document->Source() + ": page " + std::to_string(i + 1);
        EngineSink& sink = device.ForPage(SettingsForPage(settings, content, where), page);
        if (!started) sink.StartDocument(document->Source(), document->PageCount());
        started = true;
        if (!quiet) std::cerr << "page " << page << "/" << documents.pages << " " << document->Source() << "\n";
        print::PlayPage(content, i + 1, sink);
      }
      if (EngineSink* sink = device.Sink()) sink->EndDocument();
    }
  } catch (const print::DocumentError& e) {
    cancel();
    Stop(kExitBadInput, std::string(e.what()) + (device.Context() ? "; the job was cancelled" : ""));
  } catch (const std::exception& e) {
    cancel();
    Stop(kExitDriver, std::string(e.what()) + "; the job was cancelled");
  }
  return page;
}

// Ends the document: the spooler delivers the job to the port. Answers the job's id.
DWORD EndJob(engine::DeviceContext& dc, JobWatch& watch) {
  const DWORD jobId = dc.JobId();
  const bool ended = dc.EndDoc();
  const DWORD error = GetLastError();
  watch.Forget();
  if (!ended) {
    if (watch.Interrupted()) StopInterrupted(watch);
    auto record = FinishedRecord(jobId);
    std::string why = record ? record->error : "";
    Stop(kExitDelivery,
         "the job did not reach the printer's port: " + (why.empty() ? ErrorMessage(error) : why));
  }
  return jobId;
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

int PrintToPrinter(PrintOptions o) {
  const auto started = std::chrono::steady_clock::now();
  EnsureSuiteDefaults();
  JobWatch watch;
  try {
    std::optional<PageRanges> ranges = TakePageRanges(o);
    const PrinterSetup setup = ChoosePrinter(o);
    const PrintDriver driver = DriverOf(setup);
    RefuseOptionsWithoutTable(o, driver);
    OpenedPrinter printer(setup);
    PageSettings settings(driver, printer.handle(), setup, o);
    const JobDevMode& job = SettingsFor(settings);
    const Documents documents = ReadDocuments(o.files, job.geometry, std::move(ranges), o.quiet);
    JobDevice device(driver, printer.handle(), setup, o, watch);
    const int pages = PlayDocuments(device, settings, documents, o.quiet, watch);
    if (!device.Context())
      Stop(kExitBadInput, documents.ranges ? "nothing to print: the documents have no pages in the page ranges given"
                                           : "nothing to print: the documents have no pages");
    const DWORD jobId = EndJob(*device.Context(), watch);
    device.Context()->Close();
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
