// Raw jobs of `k460 print -o raw` (or --raw, as `lp -o raw`): each file's
// bytes go unchanged, as one job of datatype RAW, through the spooler to
// the printer's port (or to --output, or over the road to a network device).
// No driver sees them, so options that change a job's settings are refused.
#pragma once

#include <string>
#include <vector>

#include "tools/k460/print_job.h"

namespace k460::tool {

// Takes the item `raw` (in any case) out of the blank-separated items of
// the -o arguments, before the driver's option table would see it; an
// argument left empty is dropped. Answers whether it was there.
bool TakeRawOption(std::vector<std::string>& options);

// One job per file; progress on stderr, a summary line on stdout. Answers
// 0 or an exit code of print_job.h.
int SendRawFiles(const PrintOptions& options);

}  // namespace k460::tool
