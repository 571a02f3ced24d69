// The common save dialog without a screen: logged, and answered by the
// answer policy and the queued chosen names.
#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/process/message_log.h"
#include "platform/ui/ui.h"
#include "platform/ui/window_host.h"

namespace {

// Each thread keeps its own last dialog error for CommDlgExtendedError.
thread_local DWORD tDialogError = 0;

// Every failing or cancelled dialog returns FALSE through here, recording why.
BOOL DialogEnds(DWORD error) {
  tDialogError = error;
  return FALSE;
}

std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// The index just after the last slash or backslash: "C:\out\a.tif" gives 7, "a.tif" gives 0.
std::size_t TitleStart(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? 0 : slash + 1;
}

// "Tiff files|*.tif" for the pairs "Tiff files\0*.tif\0\0".
std::u16string FilterText(LPCWSTR filter) {
  std::u16string text;
  // Each item ends at its own NUL and the list ends at an empty item; a null filter gives an empty
  // text.
  for (LPCWSTR item = filter; item && *item; item += std::u16string_view(item).size() + 1) {
    if (!text.empty()) text += u'|';
    text += item;
  }
  return text;
}

// The name as a path: a bare name lands in the folder; a name without an
// extension gets the default one.
std::u16string Place(std::u16string name, const std::u16string& folder, const std::u16string& extension) {
  // A colon also counts as a folder, so "C:a" is kept as given. "scan" with folder "C:\out" and
  // extension "tif" becomes "C:\out\scan.tif".
  const bool hasFolder = name.find_first_of(u"\\/:") != std::u16string::npos;
  if (!hasFolder && !folder.empty()) name = folder + (folder.back() == u'\\' ? u"" : u"\\") + name;
  // Only the part after the last separator is searched, so a dot in a folder name does not count
  // as an extension.
  if (!extension.empty() && name.find(u'.', TitleStart(name)) == std::u16string::npos) name += u"." + extension;
  return name;
}

bool FolderExists(const std::u16string& path) {
  const std::size_t start = TitleStart(path);
  // A bare name has no folder to check.
  if (start == 0) return true;
  // The folder is everything before the last separator: "C:\out\a.tif" checks "C:\out".
  const DWORD attributes = GetFileAttributesW(path.substr(0, start - 1).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The person confirms replacing an existing file; "No" is the safe default.
bool ReplaceConfirmed(const OPENFILENAMEW& ofn, const std::u16string& path, const std::u16string& caption) {
  // Without the flag, or when nothing is at the path yet, no question is asked.
  if (!(ofn.Flags & OFN_OVERWRITEPROMPT) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  const std::u16string text = path + u" already exists.\nDo you want to replace it?";
  return MessageBoxW(ofn.hwndOwner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
         IDYES;
}

BOOL HandBack(OPENFILENAMEW& ofn, const std::u16string& path) {
  // The buffer needs room for the terminating NUL: with nMaxFile 10 a path of 10 characters does
  // not fit.
  if (path.size() + 1 > ofn.nMaxFile) {
    // The first character tells how many the path needs.
    if (ofn.nMaxFile >= 1) ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(path.size() + 1, 0xFFFF));
    return DialogEnds(FNERR_BUFFERTOOSMALL);
  }
  std::copy(path.begin(), path.end(), ofn.lpstrFile);
  ofn.lpstrFile[path.size()] = 0;
  const std::size_t title = TitleStart(path);
  const std::size_t dot = path.find_last_of(u'.');
  ofn.nFileOffset = static_cast<WORD>(title);
  // For "C:\out\a.tif", nFileOffset is 7 and nFileExtension 9; a name without a dot after the last
  // separator gets 0.
  ofn.nFileExtension = static_cast<WORD>(dot == std::u16string::npos || dot < title ? 0 : dot + 1);
  // The title is copied only when it fits with its NUL; otherwise lpstrFileTitle is left as it
  // was.
  if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > path.size() - title) {
    std::copy(path.begin() + title, path.end(), ofn.lpstrFileTitle);
    ofn.lpstrFileTitle[path.size() - title] = 0;
  }
  tDialogError = 0;
  return TRUE;
}

}  // namespace

K460_API BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) {
  // Read before anything else, so the log names the module that called.
  const void* caller = __builtin_return_address(0);
  if (k460::CallFailsSetError("GetSaveFileNameW")) return DialogEnds(CDERR_DIALOGFAILURE);
  if (!lpofn || lpofn->lStructSize != sizeof(OPENFILENAMEW)) return DialogEnds(CDERR_STRUCTSIZE);
  if (!lpofn->lpstrFile || lpofn->nMaxFile == 0) return DialogEnds(FNERR_INVALIDFILENAME);
  const std::u16string folder = Text(lpofn->lpstrInitialDir), extension = Text(lpofn->lpstrDefExt);
  const std::u16string proposed = lpofn->lpstrFile;
  // The queued name is used up here, even if the dialog is then cancelled or fails.
  const std::u16string chosen = Place(k460::TakeChosenFileName().value_or(proposed), folder, extension);
  k460::ShownMessage shown;
  shown.kind = "SaveDialog";
  shown.caption = lpofn->lpstrTitle ? Text(lpofn->lpstrTitle) : u"Save As";
  shown.text = chosen;
  shown.style = lpofn->Flags;
  shown.answer = IDOK;
  shown.module = k460::ModuleNameAt(caller);
  shown.details["file"] = proposed;
  shown.details["folder"] = folder;
  shown.details["filter"] = FilterText(lpofn->lpstrFilter);
  shown.details["extension"] = extension;
  // The answers the policy may choose from.
  const int choices[] = {IDOK, IDCANCEL, k460::kAnswerFailed};
  // Kept because `shown` is moved into the log below.
  const std::u16string caption = shown.caption;
  const int answer = k460::LogShownMessage(std::move(shown), choices);
  if (answer == k460::kAnswerFailed) return DialogEnds(CDERR_DIALOGFAILURE);
  // Any answer other than OK counts as a cancel, with error 0.
  if (answer != IDOK) return DialogEnds(0);
  if ((lpofn->Flags & OFN_PATHMUSTEXIST) && !FolderExists(chosen)) return DialogEnds(FNERR_INVALIDFILENAME);
  // Declining to replace is also a cancel, not an error.
  if (!ReplaceConfirmed(*lpofn, chosen, caption)) return DialogEnds(0);
  return HandBack(*lpofn, chosen);
}

K460_API DWORD CommDlgExtendedError() { return tDialogError; }
