// Feeding a spooled job to its port: the spooler's own file port, or a port
// monitor, with the driver's language monitor in front when it names one.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "platform/base/internal.h"
#include "platform/base/host.h"
#include "platform/base/text.h"
#include "platform/files/file_paths.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitors.h"
#include "platform/spooler/port_turns.h"
#include "platform/spooler/store.h"

namespace k460::spooler {
namespace {

struct PieceSizes {
  std::mutex mutex;
  DWORD size = 4096;
  std::optional<std::mt19937> random;
  DWORD Next() {
    std::lock_guard lock(mutex);
    if (!random) return size;
    return std::uniform_int_distribution<DWORD>(1, size)(*random);
  }
};
PieceSizes& Pieces() {
  static auto* pieces = new PieceSizes();
  return *pieces;
}

// Where a job goes: either a file, or a port handle with the functions of
// the table it came from.
class PortConnection {
 public:
  virtual ~PortConnection() = default;
  // "port NAME" or "file PATH", for messages.
  virtual std::string Name() const = 0;
  virtual bool StartDoc(const Job& job) = 0;
  virtual bool Write(const BYTE* data, DWORD size, DWORD* written) = 0;
  virtual bool EndDoc() = 0;
  virtual void Close() = 0;
  // Once closed: a deleted job leaves nothing of itself where it went.
  virtual void Discard() {}
};

class FileConnection : public PortConnection {
 public:
  explicit FileConnection(std::filesystem::path path) : path_(std::move(path)) {}
  std::string Name() const override { return "file " + path_.string(); }
  bool StartDoc(const Job&) override {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) SetLastError(ErrorFromErrno(errno, path_));
    return file_ != nullptr;
  }
  bool Write(const BYTE* data, DWORD size, DWORD* written) override {
    *written = static_cast<DWORD>(std::fwrite(data, 1, size, file_));
    if (*written != size) SetLastError(ERROR_DISK_FULL);
    return *written == size;
  }
  bool EndDoc() override {
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok) SetLastError(ERROR_DISK_FULL);
    return ok;
  }
  void Close() override {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  // A job printed while it was spooled may have been deleted (or given up by
  // its application) halfway: its beginning is no document.
  void Discard() override {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

class MonitorConnection : public PortConnection {
 public:
  MonitorConnection(HANDLE port, const MONITOR& table, std::u16string_view name)
      : port_(port), table_(table), name_("port " + Utf16ToUtf8(name)) {}
  std::string Name() const override { return name_; }
  bool StartDoc(const Job& job) override {
    if (!table_.pfnStartDocPort) return Unsupported();
    std::u16string printer = job.printer, document = job.document, output = job.outputFile, type = job.dataType;
    DOC_INFO_1W doc{document.data(), output.empty() ? nullptr : output.data(), type.data()};
    return table_.pfnStartDocPort(port_, printer.data(), job.id, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  bool Write(const BYTE* data, DWORD size, DWORD* written) override {
    if (!table_.pfnWritePort) return Unsupported();
    return table_.pfnWritePort(port_, const_cast<BYTE*>(data), size, written);
  }
  bool EndDoc() override { return table_.pfnEndDocPort ? table_.pfnEndDocPort(port_) : Unsupported(); }
  void Close() override {
    if (table_.pfnClosePort) table_.pfnClosePort(port_);
  }

 private:
  static bool Unsupported() {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  HANDLE port_;
  MONITOR table_;
  std::string name_;
};

std::filesystem::path FilePortTarget(const PrinterRecord& printer, const Job& job) {
  if (!job.outputFile.empty()) return HostPath(job.outputFile);
  if (!EqualsNoCase(printer.setup.portName, u"FILE:")) return HostPath(printer.setup.portName);
  std::string name = Utf16ToUtf8(printer.setup.name);
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || c == ' ') c = '_';
  return MachineRoot() / "output" / (name + "-" + std::to_string(job.id) + ".prn");
}

// Opens the printer's port, through the language monitor when the driver
// names one, or the document's output file. On failure `error` says why.
std::unique_ptr<PortConnection> Connect(const PrinterRecord& printer, const Job& job, std::string& error) {
  const std::u16string& port = printer.setup.portName;
  // A document printed to a file goes there, whatever the printer's port.
  if (IsFilePort(port) || !job.outputFile.empty()) return std::make_unique<FileConnection>(FilePortTarget(printer, job));
  const LoadedMonitor* owner = PortOwner(port);
  if (!owner) {
    error = "no monitor serves port " + Utf16ToUtf8(port);
    SetLastError(ERROR_UNKNOWN_PORT);
    return nullptr;
  }
  std::u16string portName = port, printerName = printer.setup.name;
  HANDLE handle = nullptr;
  auto driver = FindDriver(printer.setup.driverName);
  if (driver && !driver->monitorName.empty()) {
    const LoadedMonitor* language = FindMonitor(driver->monitorName);
    if (!language || !language->OpenPortEx()) {
      error = "language monitor " + Utf16ToUtf8(driver->monitorName) + " is not available";
      SetLastError(ERROR_INVALID_PRINT_MONITOR);
      return nullptr;
    }
    MONITOR below = owner->legacy;
    if (!language->OpenPortEx()(portName.data(), printerName.data(), &handle, &below)) {
      error = "the language monitor could not open port " + Utf16ToUtf8(port) + ": " + ErrorMessage(GetLastError());
      return nullptr;
    }
    return std::make_unique<MonitorConnection>(handle, language->legacy, port);
  }
  if (!owner->OpenPort(portName.data(), &handle)) {
    error = "port " + Utf16ToUtf8(port) + " could not be opened: " + ErrorMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<MonitorConnection>(handle, owner->legacy, port);
}

bool Spooling(const Job& job) { return (job.status & JOB_STATUS_SPOOLING) != 0; }
bool Deleting(const Job& job) { return (job.status & JOB_STATUS_DELETING) != 0; }

// Waits until the job has something for its port, its first data or its
// end, and is not paused. False when it is deleted first.
bool WaitUntilReady(const Job& job) {
  auto& t = Jobs();
  std::unique_lock lock(t.mutex);
  WaitOnClock(lock, t.changed, [&] {
    const bool paused = (job.status & JOB_STATUS_PAUSED) != 0;
    return Deleting(job) || (!paused && (job.bytesSpooled > 0 || !Spooling(job)));
  }, INFINITE);
  return !Deleting(job);
}

// How many spooled bytes past `offset` the port may have now: waits while
// the job is paused, or while its application is still writing and nothing
// new has come. 0 once all of it went; none once the job is being deleted.
std::optional<std::uint64_t> WaitForData(const Job& job, std::uint64_t offset) {
  auto& t = Jobs();
  std::unique_lock lock(t.mutex);
  WaitOnClock(lock, t.changed, [&] {
    const bool paused = (job.status & JOB_STATUS_PAUSED) != 0;
    return Deleting(job) || (!paused && (job.bytesSpooled > offset || !Spooling(job)));
  }, INFINITE);
  if (Deleting(job)) return std::nullopt;
  return job.bytesSpooled - offset;
}

// What a delivery notes on its way: the record of how the job ended and
// the last error its caller gets.
struct Delivery {
  FinishedJob result;
  DWORD lastError = ERROR_SUCCESS;
  bool portGaveUp = false;

  // Notes why the job did not get through; false, for the step to return.
  bool Failed(DWORD error, std::string why) {
    lastError = error;
    result.error = std::move(why);
    return false;
  }
  // The same, when the port (or the way to it) failed the job.
  bool PortFailed(DWORD error, std::string why) {
    portGaveUp = true;
    return Failed(error, std::move(why));
  }
};

Delivery DeliveryOf(const Job& job) {
  Delivery d;
  d.result.jobId = job.id;
  d.result.printer = job.printer;
  d.result.document = job.document;
  return d;
}

// "the port KP2_1.2.3.4 failed a write (WritePort): The printer command is invalid (error 1803)".
std::string WithError(const PortConnection& port, const std::string& what, const char* call, DWORD error) {
  return "the " + port.Name() + " " + what + " (" + call + "): " + ErrorMessage(error);
}

void MarkPrinting(Job& job) {
  std::lock_guard lock(Jobs().mutex);
  job.status |= JOB_STATUS_PRINTING;
}

void NoteDelivered(Job& job, std::uint64_t bytes) {
  std::lock_guard lock(Jobs().mutex);
  job.bytesDelivered = bytes;
}

bool BeingDeleted(const Job& job) {
  std::lock_guard lock(Jobs().mutex);
  return Deleting(job);
}

std::string DeletedText(const Job& job) {
  std::lock_guard lock(Jobs().mutex);
  return job.abortedByApplication ? "aborted by the application" : "the job was deleted while it printed";
}

// Reads `size` bytes of the spool file from `offset` into `buffer`. The
// application may be appending to the file meanwhile: pread leaves its
// position alone.
bool ReadSpool(const Job& job, std::uint64_t offset, DWORD size, std::vector<BYTE>& buffer) {
  buffer.resize(size);
  DWORD done = 0;
  while (done < size) {
    const ssize_t got =
        ::pread(::fileno(job.spool), buffer.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<DWORD>(got);
  }
  return true;
}

// Feeds the spool file to the port in pieces as it grows, each offered
// again from where the port stopped taking it; a port that takes nothing
// many times running has stopped. A job being deleted stops being fed,
// without a failure.
bool SendSpoolFile(Job& job, PortConnection& port, Delivery& d) {
  constexpr int kMaxIdleWrites = 100;
  std::vector<BYTE> buffer;
  std::uint64_t offset = 0;
  int idle = 0;
  for (;;) {
    const auto available = WaitForData(job, offset);
    if (!available || *available == 0) break;
    DWORD piece = static_cast<DWORD>(std::min<std::uint64_t>(Pieces().Next(), *available));
    if (!ReadSpool(job, offset, piece, buffer)) return d.Failed(ERROR_READ_FAULT, "the spool file could not be read");
    DWORD written = 0;
    if (!port.Write(buffer.data(), piece, &written)) {
      DWORD error = GetLastError();
      if (BeingDeleted(job)) return d.PortFailed(ERROR_PRINT_CANCELLED, DeletedText(job));
      return d.PortFailed(error, WithError(port, "failed a write", "WritePort", error));
    }
    written = std::min(written, piece);
    offset += written;
    NoteDelivered(job, offset);
    if (written) idle = 0;
    else if (++idle >= kMaxIdleWrites) return d.PortFailed(ERROR_WRITE_FAULT, "the port stopped taking data");
  }
  return true;
}

// Ends the document on the port, whatever came before, and closes it. A job
// deleted while it printed did not get through, even if the port took it all.
bool EndOnPort(const Job& job, PortConnection& port, Delivery& d, bool sent) {
  bool cancelled = BeingDeleted(job);
  bool ok = sent;
  // A monitor may refuse to end a job that was deleted: that is no failure
  // of the port.
  if (!port.EndDoc() && ok && !cancelled) {
    DWORD error = GetLastError();
    ok = d.PortFailed(error, WithError(port, "failed to end the job", "EndDocPort", error));
  }
  port.Close();
  if (cancelled) port.Discard();
  if (ok && cancelled) ok = d.Failed(ERROR_PRINT_CANCELLED, DeletedText(job));
  return ok;
}

// A job's status once its delivery is over.
DWORD EndedStatus(DWORD status, bool delivered) {
  status &= ~JOB_STATUS_PRINTING;
  if (status & JOB_STATUS_DELETING) return (status & ~JOB_STATUS_DELETING) | JOB_STATUS_DELETED;
  return status | (delivered ? JOB_STATUS_PRINTED : JOB_STATUS_ERROR);
}

// Marks the job as ended, records how and sets the caller's last error.
bool Finish(Job& job, Delivery& d, bool delivered) {
  auto& t = Jobs();
  std::lock_guard lock(t.mutex);
  job.status = EndedStatus(job.status, delivered);
  job.despooled = true;
  job.deliveredOk = delivered;
  job.deliveryError = d.lastError;
  job.portGaveUp = d.portGaveUp;
  d.result.bytesSpooled = job.bytesSpooled;
  d.result.status = job.status;
  d.result.controls = job.controls;
  d.result.bytesDelivered = job.bytesDelivered;
  d.result.delivered = delivered;
  // What the port monitor last said of the job tells why it failed.
  if (!delivered && !job.statusText.empty()) d.result.error += ": " + Utf16ToUtf8(job.statusText);
  t.finished.push_back(d.result);
  if (!delivered) {
    LogSpoolerEvent("Job " + std::to_string(job.id) + " on \"" + Utf16ToUtf8(job.printer) +
                    "\" did not print: " + d.result.error);
  }
  t.changed.notify_all();
  SetLastError(d.lastError);
  return delivered;
}

// Where a job's port is, for taking turns on it: the file it is printed
// to, or the printer's port.
std::u16string TurnKey(const PrinterRecord& printer, const Job& job) {
  return job.outputFile.empty() ? printer.setup.portName : u"file " + job.outputFile;
}

// The port's part of a delivery: connected, started, fed and ended.
bool DeliverThroughPort(const std::shared_ptr<Job>& job, const PrinterRecord& printer, Delivery& d) {
  // What the port is told of the job, taken at once: SetJobW may rename the
  // document meanwhile from another thread.
  Job told;
  {
    std::lock_guard lock(Jobs().mutex);
    told = *job;
  }
  auto connection = Connect(printer, told, d.result.error);
  if (!connection) {
    d.portGaveUp = true;
    d.lastError = GetLastError() ? GetLastError() : ERROR_UNKNOWN_PORT;
    return false;
  }
  MarkPrinting(*job);
  if (!connection->StartDoc(told)) {
    DWORD error = GetLastError();
    d.PortFailed(error, WithError(*connection, "refused the job", "StartDocPort", error));
    connection->Close();
    return false;
  }
  bool sent = SendSpoolFile(*job, *connection, d);
  return EndOnPort(*job, *connection, d, sent);
}

}  // namespace

bool DeliverJob(const std::shared_ptr<Job>& job) {
  Delivery d = DeliveryOf(*job);
  // A job printed while it is spooled goes to its port with its first data;
  // deleted before that, it never reaches the port.
  if (!WaitUntilReady(*job)) {
    d.Failed(ERROR_PRINT_CANCELLED, DeletedText(*job));
    return Finish(*job, d, false);
  }
  auto printer = LoadPrinter(job->printer);
  if (!printer) {
    d.Failed(ERROR_INVALID_PRINTER_NAME, "the printer no longer exists");
    return Finish(*job, d, false);
  }
  d.result.port = printer->setup.portName;
  PortTurn turn(TurnKey(*printer, *job), *job);
  if (!turn.Held()) {
    d.Failed(ERROR_PRINT_CANCELLED, DeletedText(*job));
    return Finish(*job, d, false);
  }
  return Finish(*job, d, DeliverThroughPort(job, *printer, d));
}

}  // namespace k460::spooler

namespace k460 {

void SetDespoolPieceSize(DWORD size, std::optional<std::uint32_t> randomSeed) {
  auto& p = spooler::Pieces();
  std::lock_guard lock(p.mutex);
  p.size = size ? size : 1;
  p.random.reset();
  if (randomSeed) p.random.emplace(*randomSeed);
}

}  // namespace k460
