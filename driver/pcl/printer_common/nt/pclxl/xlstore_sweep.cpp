#include "driver/pcl/printer_common/nt/pclxl/xlstore_sweep.h"

#include <mutex>
#include <string>

#include "driver/pcl/printer_common/nt/pclxl/xlstore_folder.h"
#include "platform/files/files.h"

namespace {

int RemoveDeadPageFilesIn(const std::u16string& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((folder + u"\\" + kPageFilePattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    // Only temporary files: a file of that name kept by someone on purpose
    // is not ours. A live job's file refuses to be deleted.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !(found.dwFileAttributes & FILE_ATTRIBUTE_TEMPORARY))
      continue;
    if (DeleteFileW((folder + u"\\" + found.cFileName).c_str())) ++removed;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return removed;
}

}  // namespace

int RemoveDeadPageFiles() {
  DWORD error = GetLastError();
  int removed = 0;
  for (const std::u16string& folder : PageStoreFolderCandidates()) removed += RemoveDeadPageFilesIn(folder);
  SetLastError(error);
  return removed;
}

void RemoveDeadPageFilesOnce() {
  static std::once_flag once;
  std::call_once(once, [] { RemoveDeadPageFiles(); });
}
