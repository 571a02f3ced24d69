#include "monitors/netmon/tiff_saving.h"

#include <array>
#include <cstdio>

#include "monitors/netmon/monitor_state.h"
#include "monitors/netmon/monitor_strings.h"
#include "monitors/netmon/netmon_strings.h"
#include "monitors/netmon/temp_folder.h"
#include "monitors/netmon/user_session.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/ui.h"

namespace netmon {
namespace {

constexpr char16_t kTiffMakerKey[] = u"SOFTWARE\\Velkaro\\AR+Vento2 TiffMaker";
constexpr char16_t kPrintFolderValue[] = u"PrintFolder";
constexpr DWORD kFolderBytes = 260;
constexpr char16_t kSaveProgram[] = u"qtxweb.exe";
constexpr DWORD kSaveDialogWaitMs = 60 * 60 * 1000;  // a person choosing where to save

// What the save dialog offers: one pair of description and pattern.
constexpr char16_t kTiffFilter[] = u"Tiff files\0*.tif\0";
constexpr char16_t kTiffExtension[] = u"tif";
constexpr DWORD kSaveDialogFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;

// The block the program's window takes: five NUL-terminated ANSI fields.
constexpr ULONG_PTR kSaveDialogData = 2;
constexpr std::size_t kFieldBytes = 260;
using SaveDialogBlock = std::array<char, 5 * kFieldBytes>;

bool SameFile(const std::u16string& a, const std::u16string& b) { return k460::EqualsNoCase(a, b); }

std::u16string FileTitle(const std::u16string& path) { return path.substr(path.find_last_of(u"\\/") + 1); }

// The ANSI form of `text` in field `index`, cut to leave its NUL and never
// inside a double-byte character.
void PutField(SaveDialogBlock& block, std::size_t index, std::u16string_view text) {
  char ansi[4 * kFieldBytes] = {};
  const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi, sizeof ansi,
                                         nullptr, nullptr);
  std::size_t kept = 0;
  while (kept < static_cast<std::size_t>(std::max(length, 0))) {
    const std::size_t step = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(ansi[kept])) ? 2 : 1;
    if (kept + step > kFieldBytes - 1) break;
    kept += step;
  }
  std::copy(ansi, ansi + kept, block.begin() + index * kFieldBytes);
}

// Hands the texts of the save dialog to the resident program's window,
// which asks the user where to save.
void SendToProgramWindow(HWND window, const std::u16string& tiffFile, const std::u16string& folder) {
  SaveDialogBlock block{};
  PutField(block, 0, std::u16string_view(kTiffFilter, std::size(kTiffFilter) - 2));  // "Tiff files", NUL, "*.tif"
  PutField(block, 1, kTiffExtension);
  PutField(block, 2, MonitorString(IDS_SAVE_AS_TITLE));
  PutField(block, 3, tiffFile);
  PutField(block, 4, folder);
  COPYDATASTRUCT data{kSaveDialogData, static_cast<DWORD>(block.size()), block.data()};
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

std::string DialogErrorText(DWORD error) {
  char text[96];
  std::snprintf(text, sizeof text, "the save dialog failed (error 0x%04X)", static_cast<unsigned>(error));
  return text;
}

// The system's save dialog; a name other than the file's own gets a copy.
BOOL SaveThroughDialog(const std::u16string& tiffFile, const std::u16string& folder, std::string* failure) {
  const std::u16string title = MonitorString(IDS_SAVE_AS_TITLE);
  WCHAR chosen[MAX_PATH] = {};
  const std::u16string proposed = FileTitle(tiffFile).substr(0, MAX_PATH - 1);
  std::copy(proposed.begin(), proposed.end(), chosen);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = kTiffFilter;
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.Flags = kSaveDialogFlags;
  dialog.lpstrDefExt = kTiffExtension;
  BOOL saved = GetSaveFileNameW(&dialog);
  if (!saved) {
    const DWORD error = CommDlgExtendedError();
    *failure = error ? DialogErrorText(error) : "saving the TIFF file was cancelled";
    SetLastError(error ? ERROR_GEN_FAILURE : ERROR_CANCELLED);
  } else if (SameFile(chosen, tiffFile)) {
    return TRUE;  // saved as itself: the file stays
  } else if (!CopyFileW(tiffFile.c_str(), chosen, FALSE)) {
    *failure = "the TIFF file could not be copied to " + k460::Utf16ToUtf8(k460::WideView(chosen));
    saved = FALSE;
  }
  const DWORD error = GetLastError();
  DeleteFileW(tiffFile.c_str());
  SetLastError(error);
  return saved;
}

// Windows XP and later: the user-session program shows the save dialog and
// saves; true when it started.
bool SaveThroughUserProgram(const std::u16string& tiffFile, const std::u16string& folder) {
  const std::u16string arguments = u"/S" + QuoteArgument(tiffFile) + u" /D" + QuoteArgument(folder) + u" /C" +
                                   QuoteArgument(MonitorString(IDS_SAVE_AS_TITLE));
  ProgramRun run = StartUserProgram(kSaveProgram, arguments, true);
  if (run.process) {
    WaitForProgram(run.process, kSaveDialogWaitMs);
    CloseHandle(run.process);
  }
  return run.started;
}

// The program saved the file: it goes, unless it was saved where it already
// is, under its own name, and so is the copy.
void RemoveUnlessSavedInPlace(const std::u16string& tiffFile, const std::u16string& folder) {
  const std::u16string kept = folder + (folder.empty() || folder.back() == u'\\' ? u"" : u"\\");
  if (!SameFile(kept + FileTitle(tiffFile), tiffFile)) DeleteFileW(tiffFile.c_str());
}

// Without the user-session program: the resident program's window, else
// the system's dialog, both as the spooler itself.
BOOL SaveAsSpooler(const std::u16string& tiffFile, const std::u16string& folder, std::string* failure) {
  HANDLE client = RevertToPrinterSelf();
  BOOL saved = TRUE;
  if (HWND window = FindWindowW(MonitorString(IDS_WEB_WINDOW_CLASS).c_str(), nullptr)) {
    SendToProgramWindow(window, tiffFile, folder);
    RemoveUnlessSavedInPlace(tiffFile, folder);
  } else {
    saved = SaveThroughDialog(tiffFile, folder, failure);
  }
  const DWORD error = GetLastError();
  if (client) ImpersonatePrinterClient(client);
  SetLastError(error);
  return saved;
}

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

BOOL SaveTiff(IniJob& job, const std::u16string& tiffFile, std::string* failure) {
  const std::u16string folder = GetTiffSaveFolderPathFromReg(job.pIniPort);
  if (IsXpOrLater() && SaveThroughUserProgram(tiffFile, folder)) {
    RemoveUnlessSavedInPlace(tiffFile, folder);
    return TRUE;
  }
  return SaveAsSpooler(tiffFile, folder, failure);
}

}  // namespace netmon
