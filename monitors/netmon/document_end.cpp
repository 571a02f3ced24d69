/*
 * Ends a job whose pages were collected into one TIFF document, choosing the fax path or the TIFF
 * path by the document's kind. The fax path uploads the document as the device job's page 1, then
 * opens the device's fax login address in the user's session. If either step fails, the
 * print-error message is shown and the last error is kept. The TIFF path closes the file, takes
 * its name and offers it for saving, and puts any failure reason into the job's status text.
 */
#include "monitors/netmon/document_end.h"

#include "monitors/netmon/debug_trace.h"
#include "monitors/netmon/device_exchange.h"
#include "monitors/netmon/fax_delivery.h"
#include "monitors/netmon/job_status.h"
#include "monitors/netmon/monitor_strings.h"
#include "monitors/netmon/netmon_strings.h"
#include "monitors/netmon/tiff_document.h"
#include "monitors/netmon/tiff_saving.h"
#include "monitors/netmon/user_session.h"
#include "platform/base/text.h"
#include "platform/process/process.h"

namespace netmon {
namespace {

// The fax is uploaded as the device job's one page.
constexpr DWORD kFaxUploadPage = 1;

void Trace(const IniJob& job, const std::u16string& text) {
  if (job.Tracing()) TraceLine(job.pIniPort, text);
}

BOOL EndFaxJob(IniJob& job) {
  // Counted before SendFaxData, which closes and releases the document.
  const std::uint32_t pages = job.document->pages();
  BOOL result = SendFaxData(job, kFaxUploadPage);
  if (result) {
    const std::u16string address = FaxLoginAddress(k460::WideView(job.pIniPort->szIpAddress),
                                                    GetHttpPortNoFromReg(job.pIniPort), job.command.serviceId);
    result = StartFaxBrowser(address);
    Trace(job, u"fax of " + k460::Utf8ToUtf16(std::to_string(pages)) + u" pages sent; " +
                   (result ? u"opened " : u"could not open ") + address);
  } else {
    Trace(job, u"the fax of " + k460::Utf8ToUtf16(std::to_string(pages)) + u" pages was not sent");
  }
  if (!result) {
    // Saved around the message box so the caller still sees why the send or the opening failed.
    const DWORD error = GetLastError();
    ShowMessageText(job.pIniPort, MonitorString(IDS_PRINT_ERROR), job.pszPrinterName, MB_OK);
    SetLastError(error);
  }
  return result;
}

BOOL EndTiffJob(IniJob& job) {
  job.document->CloseAndMeasure();
  const std::u16string file = job.document->Release();
  std::string failure;
  const BOOL result = SaveTiff(job, file, &failure);
  Trace(job, (result ? u"offered " : u"could not offer ") + file + u" for saving");
  if (!result) ShowJobStatus(job, failure);
  return result;
}

}  // namespace

BOOL EndDocumentJob(IniJob& job) { return job.document->IsFax() ? EndFaxJob(job) : EndTiffJob(job); }

}  // namespace netmon
