// FindFirstFileW, FindNextFileW and FindClose over a folder of the machine.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/files/file_attributes.h"
#include "platform/files/file_paths.h"
#include "platform/files/files.h"

namespace {

namespace fs = std::filesystem;

// The entries found, handed out one by one.
struct FindObject : k460::KernelObject {
  // The resolved host folder, joined with each name when it is delivered.
  fs::path folder;
  // Matching entry names in host encoding, sorted, each delivered at most once.
  std::vector<std::string> names;
  // Index of the next name to try; Deliver advances it past skipped entries too.
  std::size_t next = 0;
};

bool Matches(std::u16string_view pattern, std::u16string_view name) {
  if (pattern.empty()) return name.empty();
  // A star tries every split of the rest of the name, from matching nothing to matching all of it:
  // "*.tmp" against "a1.TMP" succeeds when the star takes "a1".
  if (pattern.front() == u'*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip)
      if (Matches(pattern.substr(1), name.substr(skip))) return true;
    return false;
  }
  if (name.empty()) return false;
  // '?' takes exactly one character; other characters compare without case, one UTF-16 unit at a
  // time.
  const bool same = pattern.front() == u'?' || k460::EqualsNoCase(pattern.substr(0, 1), name.substr(0, 1));
  return same && Matches(pattern.substr(1), name.substr(1));
}

// 11644473600 is the number of seconds from 1601-01-01 to the Unix epoch; nanoseconds are
// truncated to whole 100-nanosecond ticks.
FILETIME FileTimeOf(const struct timespec& time) {
  // 100-nanosecond intervals since 1601-01-01.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.tv_sec) + 11644473600ull) * 10000000ull +
                              static_cast<std::uint64_t>(time.tv_nsec) / 100;
  // Split into the low and high 32-bit halves that FILETIME holds.
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Fills `data` with the next entry that still exists; false at the end.
bool Deliver(FindObject& find, LPWIN32_FIND_DATAW data) {
  while (find.next < find.names.size()) {
    const fs::path path = find.folder / find.names[find.next++];
    struct stat st {};
    // An entry removed since the listing is skipped rather than ending the search.
    if (::lstat(path.c_str(), &st) != 0) continue;
    const std::u16string name = k460::Utf8ToUtf16(path.filename().string());
    // A name that would leave no room for the terminator in cFileName is skipped.
    if (name.size() >= MAX_PATH) continue;
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = k460::AttributesOf(path, st);
    // The modification time stands in for the creation time as well.
    data->ftCreationTime = data->ftLastWriteTime = FileTimeOf(st.st_mtim);
    data->ftLastAccessTime = FileTimeOf(st.st_atim);
    data->nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
    data->nFileSizeLow = static_cast<DWORD>(st.st_size);
    std::copy(name.begin(), name.end(), data->cFileName);
    return true;
  }
  return false;
}

}  // namespace

K460_API HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (k460::CallFailsSetError("FindFirstFileW", k460::Utf16ToUtf8(k460::WideView(lpFileName))))
    return INVALID_HANDLE_VALUE;
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view name = k460::WideView(lpFileName);
  const std::size_t slash = name.find_last_of(u"\\/");
  std::u16string_view patternView = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
  // Without this, Matches would demand a literal dot and skip names such as "README".
  if (patternView == u"*.*") patternView = u"*";  // every name, with a dot or without
  const std::u16string pattern(patternView);
  // With no separator the folder "." is searched; otherwise the folder keeps its trailing
  // separator, so "C:\Temp\*.tmp" gives "C:\Temp\" and the pattern "*.tmp".
  const std::u16string folderName(slash == std::u16string_view::npos ? std::u16string_view(u".")
                                                                      : name.substr(0, slash + 1));
  auto find = std::make_shared<FindObject>();
  DWORD error = ERROR_SUCCESS;
  // A name ending in a separator has an empty pattern and reports ERROR_FILE_NOT_FOUND without
  // resolving the folder.
  if (pattern.empty() || !k460::ResolveFileName(folderName.c_str(), &find->folder, &error)) {
    SetLastError(pattern.empty() ? ERROR_FILE_NOT_FOUND : error);
    return INVALID_HANDLE_VALUE;
  }
  std::error_code ec;
  // directory_iterator never yields "." or "..", and the error_code form ends the loop instead of
  // throwing.
  for (fs::directory_iterator it(find->folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (Matches(pattern, k460::Utf8ToUtf16(entry))) find->names.push_back(std::move(entry));
  }
  // A folder that cannot be opened or read reports ERROR_PATH_NOT_FOUND, whatever the cause.
  if (ec) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Sorting by bytes gives the same order from one search to the next.
  std::sort(find->names.begin(), find->names.end());
  // No handle is made when nothing matches, or when every match vanished before delivery.
  if (!Deliver(*find, lpFindFileData)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return k460::InsertHandle(find);
}

K460_API BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto find = k460::LookupHandleAs<FindObject>(hFindFile);
  if (!find || !lpFindFileData) {
    // The handle is checked first, so a bad handle with a null buffer reports
    // ERROR_INVALID_HANDLE.
    SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (Deliver(*find, lpFindFileData)) return TRUE;
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

K460_API BOOL FindClose(HANDLE hFindFile) {
  // Checking the type first keeps FindClose from closing a handle of another kind.
  if (!k460::LookupHandleAs<FindObject>(hFindFile) || !k460::RemoveHandle(hFindFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
