// Caller's names to host paths; host errors to Windows errors.
#include "platform/files/file_paths.h"

#include <cerrno>
#include <system_error>

#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/files/files.h"
#include "platform/files/standard_folders.h"

namespace k460 {
namespace {

bool IsValidWindowsName(std::u16string_view name) {
  std::size_t start = 0;
  // A drive prefix such as "C:" is skipped so its colon is allowed; any later colon, as in
  // "C:\a:b", makes the name invalid.
  if (name.size() >= 2 && name[1] == u':') start = 2;
  for (std::size_t i = start; i < name.size(); ++i) {
    char16_t c = name[i];
    // Backslash and slash are not in this set, since they separate components.
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*' || c == u':')
      return false;
  }
  return true;
}

}  // namespace

bool ResolveFileName(LPCWSTR name, std::filesystem::path* hostPath, DWORD* error) {
  std::u16string_view view = WideView(name);
  if (view.empty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  // "\\?\C:\..." is the long form of "C:\...".
  if (view.substr(0, 4) == u"\\\\?\\") view.remove_prefix(4);
  // A name starting with '/' is taken as host-style and skips the Windows character check.
  if (view.front() != u'/' && !IsValidWindowsName(view)) {
    *error = ERROR_INVALID_NAME;
    return false;
  }
  EnsureStandardFolders();
  *hostPath = HostPath(view);
  return true;
}

bool InTemporaryFolder(const std::filesystem::path& hostPath) {
  const auto temp = HostPath(TempDirectory()).lexically_normal();
  const auto relative = hostPath.lexically_normal().lexically_relative(temp);
  // lexically_relative gives "." for the folder itself (true), a path starting with ".." for
  // places outside it (false), and an empty path when none can be formed, such as across different
  // roots (false).
  return !relative.empty() && *relative.begin() != "..";
}

DWORD ErrorFromErrno(int err, const std::filesystem::path& path) {
  switch (err) {
    case ENOENT: {
      std::error_code ec;
      // The parent folder decides: "dir\missing.txt" in an existing dir gives
      // ERROR_FILE_NOT_FOUND, while "nodir\x.txt" gives ERROR_PATH_NOT_FOUND.
      return std::filesystem::is_directory(path.parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
      return ERROR_BUSY;
    default:
      // Every errno value not listed above becomes ERROR_GEN_FAILURE.
      return ERROR_GEN_FAILURE;
  }
}

DWORD CopyOutString(std::u16string_view text, LPWSTR buffer, DWORD size) {
  // A null buffer also gets the size needed; a 5-character text needs size 6, so size 5 returns 6
  // with the buffer untouched.
  if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  // On success the length without terminator is returned, 5 in that example, so the caller tells
  // success (result below size) from a short buffer.
  return static_cast<DWORD>(text.size());
}

}  // namespace k460
