#include "monitors/netmon/tiff_saving.h"

#include "monitors/netmon/monitor_state.h"
#include "monitors/netmon/monitor_strings.h"
#include "monitors/netmon/netmon_strings.h"
#include "monitors/netmon/temp_folder.h"
#include "monitors/netmon/user_session.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"

namespace netmon {
namespace {

constexpr char16_t kTiffMakerKey[] = u"SOFTWARE\\Velkaro\\AR+Vento2 TiffMaker";
constexpr char16_t kPrintFolderValue[] = u"PrintFolder";
constexpr DWORD kFolderBytes = 260;
constexpr char16_t kSaveProgram[] = u"qtxweb.exe";
constexpr DWORD kSaveDialogWaitMs = 60 * 60 * 1000;  // a person choosing where to save

bool SameFile(const std::u16string& a, const std::u16string& b) { return k460::EqualsNoCase(a, b); }

}  // namespace

std::u16string GetTiffSaveFolderPathFromReg(const IniPort* port) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTiffMakerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    ShowMessageText(port, FormatText(u"KEY = (%s)\n", {kTiffMakerKey}, 255), u"RegOpenKeyEx(Get Folders Path Error)",
                    MB_OK);
    return MonitorTempPath();
  }
  WCHAR folder[kFolderBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = 0, size = kFolderBytes;
  const LONG read = RegQueryValueExW(key, kPrintFolderValue, nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ || folder[0] == 0) return MonitorTempPath();
  return std::u16string(k460::WideView(folder));
}

BOOL SaveTiff(IniJob& job, const std::u16string& tiffFile) {
  const std::u16string folder = GetTiffSaveFolderPathFromReg(job.pIniPort);
  const std::u16string arguments = u"/S" + QuoteArgument(tiffFile) + u" /D" + QuoteArgument(folder) + u" /C" +
                                   QuoteArgument(MonitorString(IDS_SAVE_AS_TITLE));
  BOOL shown = FALSE;
  if (IsXpOrLater()) {
    ProgramRun run = StartUserProgram(kSaveProgram, arguments, true);
    if (run.process) {
      WaitForProgram(run.process, kSaveDialogWaitMs);
      CloseHandle(run.process);
    }
    shown = run.started ? TRUE : FALSE;
    if (!shown) SetLastError(ERROR_FILE_NOT_FOUND);  // the program is not there to start
  } else {
    // Older systems hand the file to the program's window or show the save
    // dialog themselves; this machine has neither.
    SetLastError(ERROR_NOT_SUPPORTED);
  }
  const DWORD error = GetLastError();
  // Saved where it already is, under its own name: the file is the copy.
  const std::u16string kept = folder + (folder.empty() || folder.back() == u'\\' ? u"" : u"\\");
  if (!SameFile(kept + tiffFile.substr(tiffFile.find_last_of(u"\\/") + 1), tiffFile) || !shown)
    DeleteFileW(tiffFile.c_str());
  SetLastError(error);
  return shown;
}

}  // namespace netmon
