// The status text of a job's entry in the spooler (JOB_INFO_1 pStatus):
// what the monitor is waiting for, or why the job did not print. The
// spooler keeps it with the job and names it when the job fails.
#pragma once

#include <string_view>

#include "monitors/netmon/job_record.h"

namespace netmon {

// Sets the job's status text; "" clears it. A job the spooler no longer
// knows is left alone, and the caller's last error is kept.
void ShowJobStatus(const IniJob& job, std::string_view text);

}  // namespace netmon
