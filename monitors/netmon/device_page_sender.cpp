/*
 * Delivers one encoded page to the device, and the end of the job: SendPrintData opens the device
 * job with CREATE on the first page, sends ADD when a page's settings differ from the last
 * announced ones, uploads the page file, and deletes that file on every path. SendPrintEndCommand
 * sends END only when the device accepted the job, and a broken job instead shows the write error
 * once. Each call makes its own ExchangeObjects and fails with ERROR_NOT_ENOUGH_MEMORY when they
 * cannot be made.
 */
#include "monitors/netmon/device_page_sender.h"

#include <array>
#include <cstring>

#include "monitors/common/command_keys.h"
#include "monitors/netmon/device_exchange.h"
#include "monitors/netmon/exchange_objects.h"
#include "monitors/netmon/job_files.h"
#include "monitors/netmon/monitor_strings.h"
#include "monitors/netmon/netmon_strings.h"
#include "monitors/netmon/user_session.h"
#include "platform/process/process.h"

namespace netmon {
namespace {

using namespace k460::command;
using k460::pagestream::PageHeader;

// Everything of a page header but `Length`: what decides whether a page
// needs its settings announced.
bool SameSettings(const PageHeader& a, const PageHeader& b) {
  std::array<std::uint8_t, k460::pagestream::kPageHeaderSize> x{}, y{};
  k460::pagestream::StorePageHeader(a, x);
  k460::pagestream::StorePageHeader(b, y);
  // The comparison skips the stored header's first four bytes, so two pages that differ only in
  // `Length` need no ADD.
  return std::memcmp(x.data() + 4, y.data() + 4, x.size() - 4) == 0;
}

// What the commands of `page` say: its header, and from its PageInfo the
// turn (ANGLE is corrected by it) and the kind of job (a fax asks no status).
void TakePage(k460::command::CommandJob& command, const EncodedPage& page) {
  command.header = page.header;
  command.bmpRotate = page.info.BmpRotate;
  command.devId = page.info.DevId;
}

}  // namespace

BOOL SendPrintData(IniJob& job, int portId, const EncodedPage& page) {
  BOOL result = FALSE;
  if (!job.commands) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    ExchangeObjects objects(job, portId);
    if (!objects.ok()) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } else {
      TakePage(job.command, page);
      result = TRUE;
      // The header is recorded before CREATE is sent, so after a failed CREATE the next page sends
      // ADD or nothing, never CREATE again.
      if (!job.BeforePageHeader) {
        job.BeforePageHeader = page.header;
        result = SendPrintCommand(job, kCmdCreate, portId, page.number);
      } else if (!SameSettings(*job.BeforePageHeader, page.header)) {
        job.BeforePageHeader = page.header;
        result = SendPrintCommand(job, kCmdAdd, portId, page.number);
      }
      if (result) result = SendData(job, portId, page.number, page.file);
      // Only pages whose upload the device accepted are counted.
      if (result) ++job.pagesDelivered;
    }
  }
  // Deleting the page file may change the last error, so the reason the send failed is saved
  // around it.
  const DWORD error = GetLastError();
  DeleteJobFile(page.file, job.Tracing());
  SetLastError(error);
  return result;
}

BOOL SendPrintEndCommand(IniJob& job, int portId, DWORD pages) {
  if (job.status & JOB_BROKEN) {
    ShowWriteErrorOnce(job);
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  // With no accepted CREATE or ADD the device holds nothing to close, so the job ends successfully
  // without any post.
  if (!(job.status & JOB_DEVICE_CREATED)) return TRUE;
  if (!job.commands) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ExchangeObjects objects(job, portId);
  if (!objects.ok()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return SendPrintCommand(job, kCmdEnd, portId, pages);
}

void ShowWriteErrorOnce(IniJob& job) {
  if (job.status & JOB_MESSAGE_SHOWN) return;
  // The flag is set before the port's setting is checked, so a port that suppresses messages still
  // counts the message as shown.
  job.status |= JOB_MESSAGE_SHOWN;
  if (job.pIniPort && (job.pIniPort->status & PP_NON_ERRORMESSAGE)) return;
  ShowMessageText(job.pIniPort, MonitorString(IDS_WRITE_ERROR), job.pszPrinterName, MB_OK | MB_ICONERROR);
}

}  // namespace netmon
