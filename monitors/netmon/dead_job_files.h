// At start the monitor removes what jobs of processes that died (killed in
// the middle of a job) left in its temporary folder. A live job's files,
// in this or another process, and files kept on purpose stay.
#pragma once

#include <string>

namespace netmon {

// `folder` ends in a backslash. Returns how many files were removed.
int RemoveDeadJobFiles(const std::u16string& folder);

}  // namespace netmon
