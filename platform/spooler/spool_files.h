// The spool folder <root>/spool: one file a job, "<pid>-<job>.spl", owned by
// the user alone. The process spooling a job keeps its file open and locked
// (flock) until the job is done, so that a spooler starting in another
// process can tell the files of jobs whose process died, which it removes,
// from those of live jobs, which it leaves alone.
#pragma once

#include <cstdio>
#include <string>

#include "platform/base/types.h"

namespace k460::spooler {

// Opens a new, empty spool file for the job, for reading and writing, and
// locks it. Null when it cannot be made; *path names it either way.
std::FILE* CreateSpoolFile(DWORD jobId, std::string* path);

// Removes the spool files of jobs whose process has ended: once for each
// machine root a process uses, before its first job.
void RemoveDeadJobsSpoolFiles();

}  // namespace k460::spooler
