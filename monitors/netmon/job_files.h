// The temporary files of a job, made in the monitor's temporary folder by
// GetTempFileName with a three-letter prefix. A file is closed and deleted
// when its owner lets it go, unless it is kept (the debug trace keeps them).
#pragma once

#include <string>

#include "monitors/common/scratch_file.h"
#include "platform/base/base.h"

namespace netmon {

class TempFile : public k460::monitor::ScratchFile {
 public:
  // Makes "<prefix>XXXX.tmp" in the temporary folder (made again if it has
  // gone), open for reading and writing. With `extension` the name ends in
  // that instead: the empty ".tmp" file is deleted and the last three
  // characters of its name replaced. False with the last error set.
  bool Create(const char16_t* prefix, const char16_t* extension = nullptr);
};

// The monitor's temporary folder as the shared page machinery sees it.
class MonitorScratchFolder final : public k460::monitor::ScratchFolder {
 public:
  bool Create(const char16_t* prefix, const char16_t* extension, HANDLE* handle, std::u16string* name) override;
};

// Deletes a file that was handed on by name, unless tracing keeps it.
void DeleteJobFile(const std::u16string& name, bool keep);

}  // namespace netmon
