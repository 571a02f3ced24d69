// The stages of netmon's printer jobs: the interfaces both port monitors
// share, under the names this monitor uses.
#pragma once

#include "monitors/common/page_pipeline.h"

namespace netmon {

using k460::monitor::EncodedPage;
using k460::monitor::PageEncoder;
using k460::monitor::PageGeometry;
using k460::monitor::PageSender;

}  // namespace netmon
