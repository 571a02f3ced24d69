// CreateFileW: opening and creating files with Windows dispositions and
// share modes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/files/file_claims.h"
#include "platform/files/file_object.h"
#include "platform/files/file_paths.h"
#include "platform/files/files.h"

namespace {

// Sets the last error and returns INVALID_HANDLE_VALUE.
HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

int OpenFlags(DWORD disposition, bool read, bool write, bool truncates) {
  int flags = O_CLOEXEC;
  // Truncating needs a writable descriptor even when the caller asked only
  // to read; what the handle may do is checked by the access bits.
  if (write || truncates) flags |= read || truncates ? O_RDWR : O_WRONLY;
  else flags |= O_RDONLY;
  // OPEN_EXISTING adds no flags; its missing-file case is rejected before open.
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    // O_TRUNC without O_CREAT, so a file that vanished after the stat makes open fail.
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
  }
  return flags;
}

}  // namespace

K460_API HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                            LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                            DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
  std::u16string_view name = k460::WideView(lpFileName);
  if (k460::CallFailsSetError("CreateFileW", k460::Utf16ToUtf8(name))) return INVALID_HANDLE_VALUE;
  // Accepts only dispositions from CREATE_NEW through TRUNCATE_EXISTING.
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
    return Fail(ERROR_INVALID_PARAMETER);

  k460::OpenMode mode;
  // GENERIC_ALL grants both read and write.
  mode.read = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
  mode.write = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  mode.remove = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  // Any other share bits are dropped.
  mode.share = dwShareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (dwCreationDisposition == TRUNCATE_EXISTING && !mode.write) return Fail(ERROR_INVALID_PARAMETER);

  if (name.substr(0, 4) == u"\\\\.\\") {
    auto opener = k460::FindDeviceOpener(name);
    if (!opener) return Fail(ERROR_FILE_NOT_FOUND);
    return opener(name, dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
  }

  std::filesystem::path path;
  DWORD error = ERROR_SUCCESS;
  if (!k460::ResolveFileName(lpFileName, &path, &error)) return Fail(error);

  // Held until return, so the stat, sharing check, open and RecordOpen act as one step against
  // other opens.
  auto lock = k460::LockSharing();
  struct stat st {};
  bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed) {
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (dwCreationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS);
    if (k460::SharingConflict(k460::FileId{st.st_dev, st.st_ino}, mode)) return Fail(ERROR_SHARING_VIOLATION);
  } else if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING) {
    return Fail(k460::ErrorFromErrno(ENOENT, path));
  }

  // A file created here starts empty, so only an existing file counts as truncated.
  bool truncates = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING);
  // The mode applies only when open creates the file.
  mode_t permissions = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // A file made in the temporary folder, or made anywhere as a temporary
  // file, is the user's alone and claimed by this process.
  const bool temporary = k460::InTemporaryFolder(path) || (dwFlagsAndAttributes & FILE_ATTRIBUTE_TEMPORARY);
  if (temporary) permissions &= k460::kOwnerOnlyFileMode;
  // The pending entry is written before the file exists, so the file is claimed from the moment it
  // appears.
  if (!existed && temporary) k460::PendClaim(path);
  int fd = ::open(path.c_str(), OpenFlags(dwCreationDisposition, mode.read, mode.write, truncates), permissions);
  if (fd < 0) {
    const int err = errno;
    // errno is saved first because dropping the claim makes further calls.
    if (!existed && temporary) k460::DropPendingClaim(path);
    return Fail(k460::ErrorFromErrno(err, path));
  }
  // The id comes from the opened descriptor, because a file created just now had no earlier stat.
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return Fail(k460::ErrorFromErrno(err, path));
  }

  // This entry replaces the pending one.
  if (!existed && temporary) k460::ClaimFile(path);
  k460::FileId id{st.st_dev, st.st_ino};
  std::uint64_t token = k460::RecordOpen(id, mode, mode.remove, path);
  HANDLE handle = k460::InsertHandle(std::make_shared<k460::FileObject>(fd, path, mode, id, token));
  bool opensExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // Reports ERROR_ALREADY_EXISTS only for CREATE_ALWAYS or OPEN_ALWAYS on an existing file; every
  // other success clears the last error.
  SetLastError(existed && opensExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}
