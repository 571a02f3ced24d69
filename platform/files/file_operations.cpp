// Files and folders by name: delete, move, copy, attributes, folders.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/files/file_attributes.h"
#include "platform/files/file_claims.h"
#include "platform/files/file_paths.h"
#include "platform/files/file_sharing.h"
#include "platform/files/files.h"

namespace {

namespace fs = std::filesystem;

// Sets the thread's last error and returns FALSE, so that each failure path is a single return
// statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Deleting or renaming a file that is open without FILE_SHARE_DELETE is a
// sharing violation, as on Windows.
const k460::OpenMode kRemoving{false, false, true, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};

// Only the owner's write bit counts: mode 0444 is read-only, 0644 is not, and group and other bits
// are ignored.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// A temporary file of a live job in another process stays where it is.
bool HeldByAnotherProcess(const fs::path& path, const struct stat& st) {
  // Only regular files are checked; a claim that is this process's own, or one left only by dead
  // processes, does not block removal.
  return S_ISREG(st.st_mode) && k460::ClaimOf(path, st) == k460::FileClaim::Live;
}

// The last component of a caller's name as written, for renames that only
// change the case of a name (which resolve to the existing entry).
fs::path LiteralLeaf(LPCWSTR name) {
  std::u16string_view view = k460::WideView(name);
  std::size_t slash = view.find_last_of(u"\\/");
  // Both separators count: "C:\Docs/Report.TXT" gives "Report.TXT", and a name with neither is
  // used whole.
  return fs::path(k460::Utf16ToUtf8(slash == std::u16string_view::npos ? view : view.substr(slash + 1)));
}

BOOL Move(LPCWSTR from, LPCWSTR to, DWORD flags) {
  fs::path source, target;
  DWORD error = ERROR_SUCCESS;
  if (!k460::ResolveFileName(from, &source, &error)) return Fail(error);
  if (!to) {
    // Deletion at the next start of the machine: this machine never restarts,
    // so the request is taken and nothing else happens.
    if (!(flags & MOVEFILE_DELAY_UNTIL_REBOOT)) return Fail(ERROR_INVALID_PARAMETER);
    struct stat st {};
    // Succeeds only if the source exists; the file itself is left untouched.
    return ::lstat(source.c_str(), &st) == 0 ? TRUE : Fail(k460::ErrorFromErrno(errno, source));
  }
  if (!k460::ResolveFileName(to, &target, &error)) return Fail(error);

  // The sharing lock is held until the function returns, so the sharing checks and the rename or
  // copy happen under one lock.
  auto lock = k460::LockSharing();
  struct stat from_st {}, to_st {};
  // lstat, not stat: a symbolic link is moved as itself, not as the file it points to.
  if (::lstat(source.c_str(), &from_st) != 0) return Fail(k460::ErrorFromErrno(errno, source));
  k460::FileId from_id{from_st.st_dev, from_st.st_ino};
  if (k460::SharingConflict(from_id, kRemoving) || HeldByAnotherProcess(source, from_st))
    return Fail(ERROR_SHARING_VIOLATION);
  if (::lstat(target.c_str(), &to_st) == 0) {
    k460::FileId to_id{to_st.st_dev, to_st.st_ino};
    // The same device and inode means the target name already resolves to the source, as in
    // renaming "a.txt" to "A.TXT"; the rename then uses the caller's spelling of the last
    // component.
    if (to_id == from_id) {
      target = target.parent_path() / LiteralLeaf(to);  // only the case changes
    } else {
      // Replacing needs MOVEFILE_REPLACE_EXISTING, and the file replaced must be neither a folder
      // nor read-only, nor open in a way that forbids its deletion.
      if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
      if (S_ISDIR(to_st.st_mode) || IsReadOnly(to_st)) return Fail(ERROR_ACCESS_DENIED);
      if (k460::SharingConflict(to_id, kRemoving)) return Fail(ERROR_SHARING_VIOLATION);
    }
  }
  if (std::rename(source.c_str(), target.c_str()) == 0) {
    // The source name no longer exists, so its claims are dropped through the stat taken before
    // the rename.
    k460::DropClaims(source, from_st);
    return TRUE;
  }
  // errno is saved before later calls can change it.
  int err = errno;
  // Only a regular file crossing devices, and only with MOVEFILE_COPY_ALLOWED, falls back to
  // copying the data and unlinking the source; folders and links fail with the rename error.
  if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(from_st.st_mode)) {
    std::error_code ec;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(k460::ErrorFromErrno(ec.value(), target));
    ::unlink(source.c_str());
    k460::DropClaims(source, from_st);
    return TRUE;
  }
  // ENOENT is reported against the target, since the source was just found by lstat;
  // ErrorFromErrno then tells a missing target folder (ERROR_PATH_NOT_FOUND) from a missing file.
  return Fail(k460::ErrorFromErrno(err, err == ENOENT ? target : source));
}

}  // namespace

K460_API BOOL DeleteFileW(LPCWSTR lpFileName) {
  // When CallFailsSetError answers true for this call and name, the call fails before the name is
  // even resolved.
  if (k460::CallFailsSetError("DeleteFileW", k460::Utf16ToUtf8(k460::WideView(lpFileName)))) return FALSE;
  fs::path path;
  DWORD error = ERROR_SUCCESS;
  if (!k460::ResolveFileName(lpFileName, &path, &error)) return Fail(error);
  auto lock = k460::LockSharing();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Fail(k460::ErrorFromErrno(errno, path));
  // Folders and read-only files are refused with ERROR_ACCESS_DENIED before sharing is checked, so
  // a read-only file that is also open reports access denied.
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return Fail(ERROR_ACCESS_DENIED);
  if (k460::SharingConflict(k460::FileId{st.st_dev, st.st_ino}, kRemoving) || HeldByAnotherProcess(path, st))
    return Fail(ERROR_SHARING_VIOLATION);
  if (::unlink(path.c_str()) != 0) return Fail(k460::ErrorFromErrno(errno, path));
  // Claims are dropped only after unlink succeeded, through the stat taken before it.
  k460::DropClaims(path, st);
  return TRUE;
}

// MoveFileW moves across volumes by copying, as on Windows.
K460_API BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  if (k460::CallFailsSetError("MoveFileW", k460::Utf16ToUtf8(k460::WideView(lpExistingFileName)))) return FALSE;
  // Without MOVEFILE_REPLACE_EXISTING, an existing target makes this move fail with
  // ERROR_ALREADY_EXISTS.
  return Move(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

K460_API BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (k460::CallFailsSetError("MoveFileExW", k460::Utf16ToUtf8(k460::WideView(lpExistingFileName)))) return FALSE;
  return Move(lpExistingFileName, lpNewFileName, dwFlags);
}

K460_API BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (k460::CallFailsSetError("CopyFileW", k460::Utf16ToUtf8(k460::WideView(lpExistingFileName)))) return FALSE;
  fs::path source, target;
  DWORD error = ERROR_SUCCESS;
  if (!k460::ResolveFileName(lpExistingFileName, &source, &error)) return Fail(error);
  if (!k460::ResolveFileName(lpNewFileName, &target, &error)) return Fail(error);

  auto lock = k460::LockSharing();
  struct stat from_st {}, to_st {};
  // stat, unlike Move's lstat, follows symbolic links, so the file a link points to is copied.
  if (::stat(source.c_str(), &from_st) != 0) return Fail(k460::ErrorFromErrno(errno, source));
  if (S_ISDIR(from_st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // The copy reads the source sharing reading, and writes the target alone.
  if (k460::SharingConflict(k460::FileId{from_st.st_dev, from_st.st_ino}, k460::OpenMode{true, false, false, FILE_SHARE_READ}))
    return Fail(ERROR_SHARING_VIOLATION);
  if (::stat(target.c_str(), &to_st) == 0) {
    // bFailIfExists reports ERROR_FILE_EXISTS, where Move reports ERROR_ALREADY_EXISTS for the
    // same situation.
    if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(to_st.st_mode) || IsReadOnly(to_st)) return Fail(ERROR_ACCESS_DENIED);
    k460::FileId to_id{to_st.st_dev, to_st.st_ino};
    // A target that is the source itself (same device and inode, for example through a hard link)
    // is reported as a sharing violation.
    if (to_id == k460::FileId{from_st.st_dev, from_st.st_ino} ||
        k460::SharingConflict(to_id, k460::OpenMode{false, true, false, 0}))
      return Fail(ERROR_SHARING_VIOLATION);
  }
  std::error_code ec;
  // overwrite_existing is needed because an existing target gets past the checks above only when
  // bFailIfExists is FALSE.
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return Fail(k460::ErrorFromErrno(ec.value(), target));
  return TRUE;
}

K460_API DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  fs::path path;
  DWORD error = ERROR_SUCCESS;
  if (!k460::ResolveFileName(lpFileName, &path, &error)) {
    SetLastError(error);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat st {};
  // stat follows symbolic links, so a link reports the attributes of what it points to, and a
  // dangling link fails like a missing file.
  if (::stat(path.c_str(), &st) != 0) {
    SetLastError(k460::ErrorFromErrno(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  return k460::AttributesOf(path, st);
}

K460_API BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  fs::path path;
  DWORD error = ERROR_SUCCESS;
  if (!k460::ResolveFileName(lpPathName, &path, &error)) return Fail(error);
  // Folders under the temporary folder get mode 0700 so only the user can enter them; elsewhere
  // 0777, narrowed by the process umask.
  const mode_t mode = k460::InTemporaryFolder(path) ? k460::kOwnerOnlyFolderMode : 0777;
  if (::mkdir(path.c_str(), mode) == 0) return TRUE;
  int err = errno;
  // EEXIST maps to ERROR_ALREADY_EXISTS here, where ErrorFromErrno would give ERROR_FILE_EXISTS;
  // ENOENT means a missing parent, so always ERROR_PATH_NOT_FOUND.
  if (err == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (err == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  return Fail(k460::ErrorFromErrno(err, path));
}

K460_API BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  fs::path path;
  DWORD error = ERROR_SUCCESS;
  if (!k460::ResolveFileName(lpPathName, &path, &error)) return Fail(error);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Fail(k460::ErrorFromErrno(errno, path));
  // Because of lstat, a symbolic link to a folder counts as a non-folder and gets ERROR_DIRECTORY.
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (::rmdir(path.c_str()) == 0) return TRUE;
  int err = errno;
  // POSIX lets rmdir report a non-empty folder as EEXIST or ENOTEMPTY; both end as
  // ERROR_DIR_NOT_EMPTY, the latter through ErrorFromErrno.
  return Fail(err == EEXIST ? ERROR_DIR_NOT_EMPTY : k460::ErrorFromErrno(err, path));
}
