// StartDocPort, WritePort and EndDocPort: the life of one job on a port.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "monitors/common/booklet_send.h"
#include "monitors/netmon/debug_trace.h"
#include "monitors/netmon/device_exchange.h"
#include "monitors/netmon/device_page_sender.h"
#include "monitors/netmon/document_end.h"
#include "monitors/netmon/dotted_address.h"
#include "monitors/netmon/job_record.h"
#include "monitors/netmon/job_status.h"
#include "monitors/netmon/mmr_page_encoder.h"
#include "monitors/netmon/monitor_state.h"
#include "monitors/netmon/monitor_strings.h"
#include "monitors/netmon/netmon_strings.h"
#include "monitors/netmon/page_cutter.h"
#include "monitors/netmon/port_functions.h"
#include "monitors/netmon/printer_check.h"
#include "monitors/netmon/stream_end.h"
#include "monitors/netmon/tiff_document.h"
#include "monitors/netmon/user_session.h"
#include "platform/base/text.h"
#include "platform/process/process.h"
#include "platform/spooler/spooler.h"

namespace netmon {
namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

std::u16string Bounded(LPCWSTR text, std::size_t limit) {
  std::u16string out(text ? k460::WideView(text) : std::u16string_view());
  if (out.size() > limit) out.resize(limit);
  return out;
}

// Sets up a new job's record: printer, names, libraries and the stages.
// False with the last error set.
bool OpenJob(IniJob& job, LPWSTR printerName, DWORD jobId, const DOC_INFO_1W* doc) {
  job.pszPrinterName = std::u16string(k460::WideView(printerName));
  if (!OpenPrinterW(printerName, &job.hPrinter, nullptr)) {
    job.hPrinter = nullptr;
    return false;
  }
  job.JobId = jobId;
  std::u16string document = Bounded(doc ? doc->pDocName : nullptr, kDocumentNameLimit);
  if (document.empty()) document = u"No Document Name";
  job.szDatatype = Bounded(doc ? doc->pDatatype : nullptr, kDatatypeLimit);
  WCHAR computer[kComputerNameLimit + 1] = {};
  DWORD size = kComputerNameLimit + 1;
  if (!GetComputerNameW(computer, &size)) computer[0] = 0;
  job.command.documentName = ToAnsi(document);
  job.command.computerName = ToAnsi(k460::WideView(computer));
  job.command.senderIp = GetMyIPAddress();

  job.commands = k460::command::LoadNetworkCommandLibrary();
  if (!job.commands) return false;
  job.encoder = k460::encoder::LoadEncoderLibrary();
  if (!job.encoder) return false;
  job.booklet = std::make_unique<k460::monitor::BookletPages>(job.scratch, job.Tracing());
  job.pageEncoder = std::make_unique<MmrPageEncoder>(*job.encoder, job.Tracing());
  job.pageSender = std::make_unique<DevicePageSender>(job);
  job.document = std::make_unique<TiffDocument>(*job.encoder);
  job.pageCutter = std::make_unique<PageCutter>(*job.pageEncoder, *job.pageSender, *job.encoder, job.Tracing(),
                                                *job.booklet, *job.document);
  return true;
}

// A new job record for `port`, set up for the job; none, with the last
// error set, when it cannot be made.
std::unique_ptr<IniJob> NewJob(IniPort* port, LPWSTR printerName, DWORD jobId, const DOC_INFO_1W* doc) {
  std::unique_ptr<IniJob> job(new (std::nothrow) IniJob);
  if (!job) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  job->pIniPort = port;
  if (OpenJob(*job, printerName, jobId, doc)) return job;
  const DWORD error = GetLastError();
  job.reset();
  SetLastError(error ? error : ERROR_GEN_FAILURE);
  return nullptr;
}

// Whether the printer asks for no error messages (no bidirectional support).
bool ShowsNoErrors(HANDLE printer) {
  auto info = GetPrinterStatus(printer);
  return info && !(reinterpret_cast<const PRINTER_INFO_2W*>(info->data())->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);
}

// Message 314 (a print error occurred) for a job this port cannot print.
void ShowPrintError(const IniJob& job) {
  if (job.pIniPort->status & PP_NON_ERRORMESSAGE) return;
  ShowMessageText(job.pIniPort, MonitorString(IDS_PRINT_ERROR), job.pszPrinterName, MB_OK | MB_ICONERROR);
}

void CancelJob(IniJob& job) { SetJobW(job.hPrinter, job.JobId, 0, nullptr, JOB_CONTROL_CANCEL); }

void Trace(const IniJob& job, const std::string& text) {
  if (job.Tracing()) TraceLine(job.pIniPort, k460::Utf8ToUtf16(text));
}

// The sides of a booklet job whose pages all arrived, each sent as a page
// of the device job, the last one followed by END. Sides stop when the job
// is deleted meanwhile.
bool SendBooklet(IniJob& job, std::uint32_t pages) {
  MmrPageEncoder sideEncoder(*job.encoder, job.Tracing(), u"BKL");
  k460::monitor::BookletRoad road{*job.encoder, job.scratch, sideEncoder, *job.pageSender, job.Tracing(),
                                  [&job] { return CheckPrinter(job.hPrinter, job.JobId) != kJobDeleted; }};
  k460::monitor::BookletStop stop;
  if (k460::monitor::BookletSend(road, *job.booklet, pages, &stop)) {
    Trace(job, "booklet of " + std::to_string(pages) + " pages sent");
    return true;
  }
  const DWORD error = GetLastError();
  const auto& side = stop.side;
  const std::string text = "the booklet stopped at side " + std::to_string(side.side) + " (page " +
                           std::to_string(side.first) +
                           (side.second ? " and " + std::to_string(side.second) : std::string()) + "): " + stop.reason;
  // A deleted job needs no reason; a broken one has had its message.
  if (error != ERROR_PRINT_CANCELLED && !(job.status & JOB_BROKEN)) ShowJobStatus(job, text);
  Trace(job, text);
  SetLastError(error);
  return false;
}

// At EndDocPort: a job that was deleted meanwhile, or whose stream stopped
// short of a page's end or held no page, has failed. The spooler is told
// why the stream failed in the job's status text; a deleted job's stream
// ends wherever the deletion cut it, which says nothing more.
void NoteHowTheJobEnded(IniJob& job, const k460::pagestream::EndOfStream& end, std::uint32_t pagesStarted) {
  if (job.failed) return;
  if (CheckPrinter(job.hPrinter, job.JobId) == kJobDeleted) {
    job.failed = true;
    return;
  }
  const std::string unfinished = UnfinishedStreamText(end, pagesStarted);
  if (unfinished.empty()) return;
  job.failed = true;
  ShowJobStatus(job, unfinished);
  Trace(job, unfinished);
}

// The pages END announces: those the device took; for a failed job one
// more, the page that never arrived, so that the device closes the job as
// failed instead of showing it completed with fewer pages than were meant.
std::uint32_t PagesToAnnounce(const IniJob& job) { return job.pagesDelivered + (job.failed ? 1 : 0); }

}  // namespace

void DropJob(IniPort* port) { std::unique_ptr<IniJob> released(std::exchange(port->pIniJob, nullptr)); }

IniJob::IniJob() : reader(k460::pagestream::RecordForm::kFull) {}

// The printer goes first; the stages, then the libraries, go as members.
IniJob::~IniJob() {
  if (hPrinter) ClosePrinter(hPrinter);
}

BOOL StartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  SpoolerLock lock;
  IniPort* port = LivePort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  if (!pPrinterName || (Level != 1 && pDocInfo)) return Fail(ERROR_INVALID_PARAMETER);
  if (!(port->status & PP_STARTDOC)) port->bDbgTraceOut = ReadTraceSwitch(pPrinterName);
  if (!IsDevicePortName(k460::WideView(port->pName))) return Fail(ERROR_INVALID_HANDLE);
  port->status |= PP_DEVICE_JOB;
  // A second StartDocPort without EndDocPort (some applications printing
  // to a file do this): the job goes on, and ends at the last EndDocPort.
  if (port->status & PP_STARTDOC) {
    if (port->pIniJob) ++port->pIniJob->extraStarts;
    return TRUE;
  }

  std::unique_ptr<IniJob> made = NewJob(port, pPrinterName, JobId, reinterpret_cast<const DOC_INFO_1W*>(pDocInfo));
  if (!made) {
    port->status &= ~PP_DEVICE_JOB;
    port->bDbgTraceOut = FALSE;
    return FALSE;
  }
  // The port holds the job until DropJob releases it.
  IniJob* job = made.release();
  port->pIniJob = job;
  port->status &= ~PP_NON_ERRORMESSAGE;
  if (ShowsNoErrors(job->hPrinter)) port->status |= PP_NON_ERRORMESSAGE;
  port->status |= PP_STARTDOC;
  Trace(*job, "StartDocPort job " + std::to_string(JobId));
  return TRUE;
}

BOOL WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  if (pcbWritten) *pcbWritten = 0;
  SpoolerLock lock;
  IniPort* port = LivePort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  IniJob* job = port->pIniJob;
  if (!job || !pcbWritten || (!pBuffer && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);

  switch (CheckPrinter(job->hPrinter, job->JobId)) {
    case kPrinterOffline: return Fail(ERROR_NOT_READY);
    case kJobDeleted: return Fail(ERROR_PRINT_CANCELLED);
    case kPrinterReady: break;
  }
  // After the printer went offline or the network failed, the rest of the
  // job is taken and dropped, and the job cancelled once.
  if (job->status & JOB_BROKEN) {
    *pcbWritten = cbBuf;
    if (!(port->status & PP_JOB_CANCELLED)) {
      CancelJob(*job);
      port->status |= PP_JOB_CANCELLED;
    }
    return Fail(ERROR_PRINT_CANCELLED);
  }
  if (job->failed) return Fail(ERROR_PRINT_CANCELLED);

  const auto fed = job->reader.Feed(std::span<const std::uint8_t>(pBuffer, cbBuf), *job->pageCutter);
  if (fed.status != k460::pagestream::FeedStatus::kFailed) {
    *pcbWritten = static_cast<DWORD>(fed.consumed);
    return TRUE;
  }
  job->failed = true;
  if (job->pageCutter->sendFailed()) {
    // The page was taken; the device did not get it.
    *pcbWritten = cbBuf;
    if (job->status & JOB_BROKEN) ShowWriteErrorOnce(*job);
  } else {
    *pcbWritten = static_cast<DWORD>(fed.consumed);
  }
  DWORD error = job->pageCutter->error();
  if (error == ERROR_SUCCESS) {
    error = ERROR_INVALID_DATA;  // the stream itself is malformed
    ShowJobStatus(*job, "the page stream is malformed: " + k460::pagestream::DescribeFailure(job->reader.failure()));
  }
  if (error == ERROR_NOT_SUPPORTED) ShowPrintError(*job);  // a page of a kind no driver writes, or of another kind
  Trace(*job, "WritePort failed: " + std::string(job->reader.failed() ? "stream " : "") + "error " +
                  std::to_string(error));
  return Fail(error);
}

BOOL EndDocPort(HANDLE hPort) {
  SpoolerLock lock;
  IniPort* port = LivePort(hPort);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  IniJob* job = port->pIniJob;
  if (!job) return Fail(ERROR_INVALID_PARAMETER);
  if (!(port->status & PP_DEVICE_JOB) || !IsDevicePortName(k460::WideView(port->pName))) {
    DropJob(port);
    port->status &= ~(PP_DEVICE_JOB | PP_STARTDOC);
    return Fail(ERROR_INVALID_HANDLE);
  }
  if (job->extraStarts > 0) {
    --job->extraStarts;
    return TRUE;
  }

  const std::uint32_t pagesStarted = job->reader.pagesStarted();
  NoteHowTheJobEnded(*job, job->reader.Finish(*job->pageCutter), pagesStarted);
  BOOL result = TRUE;
  // A job that did not fail has all its pages complete.
  if (!job->failed && !job->booklet->empty()) {
    result = SendBooklet(*job, pagesStarted);
  } else if (!job->document->Empty()) {
    result = !job->failed && EndDocumentJob(*job);
  } else if (pagesStarted > 0) {
    result = job->pageSender->SendEnd(PagesToAnnounce(*job));
  }
  job->booklet->Clear();
  if (job->failed) result = FALSE;
  SetJobW(job->hPrinter, job->JobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
  // A job the user deleted is ended already; any other failure cancels it once.
  if (!result && !(port->status & PP_JOB_CANCELLED) && CheckPrinter(job->hPrinter, job->JobId) != kJobDeleted) {
    CancelJob(*job);
    SetLastError(ERROR_PRINT_CANCELLED);
  }
  Trace(*job, "EndDocPort job " + std::to_string(job->JobId) + (result ? " sent" : " failed"));
  DropJob(port);
  port->status &= ~(PP_DEVICE_JOB | PP_STARTDOC | PP_NON_ERRORMESSAGE | PP_JOB_CANCELLED);
  port->bDbgTraceOut = FALSE;
  if (!result) SetLastError(ERROR_PRINT_CANCELLED);
  return result;
}

}  // namespace netmon
