/*
 * Makes a job's scratch files in the monitor's temporary folder. TempFile::Create goes through
 * MonitorScratchFolder, which makes the folder again if it has vanished, takes a unique name from
 * GetTempFileName and opens the file. DeleteJobFile removes a file that was handed on by name.
 */
#include "monitors/netmon/job_files.h"

#include "monitors/netmon/temp_folder.h"
#include "platform/files/files.h"

namespace netmon {

bool TempFile::Create(const char16_t* prefix, const char16_t* extension) {
  MonitorScratchFolder folder;
  return ScratchFile::Create(folder, prefix, extension);
}

bool MonitorScratchFolder::Create(const char16_t* prefix, const char16_t* extension, HANDLE* handle,
                                  std::u16string* name) {
  std::u16string folder = MonitorTempPath();
  if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    folder = PrepareTempFolder();
    SetMonitorTempPath(folder);
  }
  WCHAR path[MAX_PATH] = {};
  // With 0 as the unique number, GetTempFileName also creates the empty file, which reserves the
  // name.
  if (GetTempFileNameW(folder.c_str(), prefix, 0, path) == 0) return false;
  std::u16string made(path);
  if (extension) {
    // Only the renamed file is used, so the reserving ".tmp" file goes; for example "Mmr1A2B.tmp"
    // with "tif" becomes "Mmr1A2B.tif".
    DeleteFileW(made.c_str());
    if (made.size() < 3) return false;
    made.replace(made.size() - 3, 3, extension);
  }
  // No sharing, and CREATE_ALWAYS empties any file already there.
  HANDLE file = CreateFileW(made.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileW(made.c_str());
    SetLastError(error);
    return false;
  }
  *handle = file;
  *name = std::move(made);
  return true;
}

void DeleteJobFile(const std::u16string& name, bool keep) {
  if (!keep && !name.empty()) DeleteFileW(name.c_str());
}

}  // namespace netmon
