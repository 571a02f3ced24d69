// EndDocPort for a job whose pages went into one TIFF document: a fax is
// sent and its login page opened, a TIFF job's file offered for saving.
#pragma once

#include "monitors/netmon/job_record.h"

namespace netmon {

// TRUE when the fax was sent and its page opened, or the TIFF file was
// offered for saving. A fax that could not be sent, or whose page could not
// be opened, shows message 314 (a print error occurred).
BOOL EndDocumentJob(IniJob& job);

}  // namespace netmon
