#include "tools/k460/raw_job.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/base/text.h"
#include "platform/spooler/host.h"
#include "tools/k460/print_printer.h"
#include "tools/k460/suite_defaults.h"
#include "tools/print/file_kind.h"
#include "tools/print/option_table.h"

namespace k460::tool {
namespace {

// The most of a file held at once: files of any size go in pieces.
constexpr std::size_t kPieceSize = 64 * 1024;

// The -o argument less its `raw` items; nullopt when it has none.
std::optional<std::string> WithoutRaw(std::string_view argument) {
  std::string kept;
  bool found = false;
  for (const std::string_view item : print::SplitOptionItems(argument)) {
    if (EqualsNoCase(item, "raw")) {
      found = true;
    } else {
      kept += (kept.empty() ? "" : " ") + std::string(item);
    }
  }
  if (!found) return std::nullopt;
  return kept;
}

// A raw job reaches the printer as it is: nothing can change its settings.
void RefuseJobSettings(const PrintOptions& o) {
  std::string given;
  auto add = [&](const std::string& option) { given += (given.empty() ? "" : ", ") + option; };
  if (!o.copies.empty()) add("-n " + o.copies);
  for (const auto& option : o.options) add("-o " + option);
  for (const auto& field : o.fields) add("--set " + field);
  if (!given.empty())
    Stop(kExitBadInput, "-o raw sends the files unchanged, without the driver: it cannot go with " + given);
}

// Only a regular file has bytes to send; a pipe would also block the check.
void CheckFile(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (status.type() == fs::file_type::not_found) Stop(kExitBadInput, file + ": no such file; nothing was sent");
  if (error) Stop(kExitBadInput, file + ": cannot be read (" + error.message() + "); nothing was sent");
  if (const std::string kind = print::NotARegularFile(file); !kind.empty())
    Stop(kExitBadInput, file + ": is not a regular file (" + kind + "); nothing was sent");
  if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
    std::fclose(in);
    return;
  }
  Stop(kExitBadInput, file + ": cannot be read; nothing was sent");
}

// Every file is checked before the first job starts, so a bad one sends nothing.
void CheckFiles(const PrintOptions& o) {
  if (!o.output.empty() && o.files.size() > 1)
    Stop(kExitBadInput, "--output holds one job and -o raw makes one job per file: give one file");
  for (const auto& file : o.files) CheckFile(file);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Starts the file's job, named by the file's name only (the device shows it
// to everyone near the printer); --output reaches the spooler as the
// document's output file, as for jobs the driver writes.
DWORD StartRawJob(HANDLE printer, const std::string& file, const std::string& output) {
  std::u16string document = Utf8ToUtf16(std::filesystem::path(file).filename().string());
  std::u16string outputFile = Utf8ToUtf16(output), datatype = u"RAW";
  DOC_INFO_1W info{document.data(), outputFile.empty() ? nullptr : outputFile.data(), datatype.data()};
  const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (!jobId)
    Stop(kExitDelivery,
         "the job for " + file + " could not be started: " + ErrorMessage(GetLastError()));
  return jobId;
}

[[noreturn]] void CancelJob(HANDLE printer, int exitCode, const std::string& why) {
  AbortPrinter(printer);
  Stop(exitCode, why + "; the job was cancelled");
}

// Spools the file; an interruption (which deletes the job) ends the job
// between pieces, or when the spooler refuses the deleted job's data.
void WritePieces(HANDLE printer, std::FILE* in, const std::string& file, const JobWatch& watch) {
  auto stopIfInterrupted = [&] {
    if (!watch.Interrupted()) return;
    AbortPrinter(printer);
    StopInterrupted(watch);
  };
  std::vector<BYTE> piece(kPieceSize);
  while (const std::size_t size = std::fread(piece.data(), 1, piece.size(), in)) {
    stopIfInterrupted();
    DWORD written = 0;
    for (std::size_t at = 0; at < size; at += written) {
      if (WritePrinter(printer, piece.data() + at, static_cast<DWORD>(size - at), &written) && written) continue;
      stopIfInterrupted();
      CancelJob(printer, kExitDelivery,
                "the job for " + file + " did not reach the printer's port: the spooler refused its data: " +
                    ErrorMessage(GetLastError()));
    }
  }
  if (std::ferror(in)) CancelJob(printer, kExitBadInput, file + ": cannot be read");
}

// Ends the job: the spooler delivers it to the port.
void EndRawJob(HANDLE printer, DWORD jobId, const std::string& file, JobWatch& watch) {
  const bool ended = EndDocPrinter(printer);
  const DWORD error = GetLastError();
  watch.Forget();
  if (ended) return;
  if (watch.Interrupted()) StopInterrupted(watch);
  auto record = FinishedRecord(jobId);
  const std::string why = record && !record->error.empty() ? record->error : ErrorMessage(error);
  Stop(kExitDelivery, "the job for " + file + " did not reach the printer's port: " + why);
}

// Sends one file as one job, watched from its start. Answers the bytes the
// port took.
std::uint64_t SendFile(HANDLE printer, const PrinterSetup& setup, const std::string& file, const std::string& output,
                       JobWatch& watch) {
  InputFile in(std::fopen(file.c_str(), "rb"));
  if (!in) Stop(kExitBadInput, file + ": cannot be read");
  if (watch.Interrupted()) StopInterrupted(watch);
  const DWORD jobId = StartRawJob(printer, file, output);
  watch.Watch(printer, jobId, setup.portName);
  WritePieces(printer, in.get(), file, watch);
  EndRawJob(printer, jobId, file, watch);
  auto record = FinishedRecord(jobId);
  return record ? record->bytesDelivered : 0;
}

void ReportSent(const PrintOptions& o, const PrinterSetup& setup, std::uint64_t bytes,
                std::chrono::steady_clock::time_point started) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "sent " << o.files.size() << " file(s), " << bytes << " bytes, to "
            << (o.output.empty() ? Utf16ToUtf8(setup.portName) : o.output) << " through \"" << Utf16ToUtf8(setup.name)
            << "\" in " << std::fixed << std::setprecision(2) << seconds << " s\n";
}

int Send(PrintOptions o) {
  const auto started = std::chrono::steady_clock::now();
  RefuseJobSettings(o);
  CheckFiles(o);
  if (o.device) {
    if (const int failed = UseDeviceRoad(o)) return failed;
  }
  EnsureSuiteDefaults();
  const PrinterSetup setup = ChoosePrinter(o);
  OpenedPrinter printer(setup);
  JobWatch watch;
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < o.files.size(); ++i) {
    const std::string& file = o.files[i];
    std::error_code unknown;
    if (!o.quiet)
      std::cerr << "file " << i + 1 << "/" << o.files.size() << " " << file << ", "
                << std::filesystem::file_size(file, unknown) << " bytes\n";
    bytes += SendFile(printer.handle(), setup, file, o.output, watch);
  }
  ReportSent(o, setup, bytes, started);
  return 0;
}

}  // namespace

bool TakeRawOption(std::vector<std::string>& options) {
  bool found = false;
  std::vector<std::string> kept;
  for (const auto& argument : options) {
    const auto rest = WithoutRaw(argument);
    found = found || rest;
    if (!rest) kept.push_back(argument);
    else if (!rest->empty()) kept.push_back(*rest);
  }
  options = std::move(kept);
  return found;
}

int SendRawFiles(const PrintOptions& options) {
  try {
    return Send(options);
  } catch (const Stopped& stopped) {
    return stopped.exitCode;
  }
}

}  // namespace k460::tool
