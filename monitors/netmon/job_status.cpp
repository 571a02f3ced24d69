#include "monitors/netmon/job_status.h"

#include <string>

#include "monitors/netmon/printer_check.h"
#include "platform/base/text.h"
#include "platform/spooler/spooler.h"

namespace netmon {

void ShowJobStatus(const IniJob& job, std::string_view text) {
  const DWORD error = GetLastError();
  // The entry is read first and given back with only its text changed.
  if (auto entry = GetJobStatus(job.hPrinter, job.JobId)) {
    auto* info = reinterpret_cast<JOB_INFO_1W*>(entry->data());
    std::u16string status = k460::Utf8ToUtf16(text);
    info->pStatus = status.empty() ? nullptr : status.data();
    info->Position = 0;  // the job keeps its place in the queue
    SetJobW(job.hPrinter, job.JobId, 1, entry->data(), 0);
  }
  SetLastError(error);
}

}  // namespace netmon
