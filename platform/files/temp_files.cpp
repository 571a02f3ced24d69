// The temporary folder and unique temporary file names.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/files/file_claims.h"
#include "platform/files/file_paths.h"
#include "platform/files/files.h"
#include "platform/files/standard_folders.h"

namespace {

// Guards gSeeded and gNext across threads.
std::mutex gMutex;
bool gSeeded = false;
UINT gNext = 0;

// Where the search for a free number starts: seeded from the clock and the
// process like the original, then moving on from the last number used.
UINT NextNumber() {
  std::lock_guard lock(gMutex);
  if (!gSeeded) {
    gSeeded = true;
    // Mixing in the process id gives processes started in the same tick different starting points.
    gNext = GetTickCount() ^ (GetCurrentProcessId() * 2654435761u);
  }
  // Wraps past the UINT maximum; callers use only the low 16 bits.
  return gNext++;
}

void ContinueAfter(UINT used) {
  std::lock_guard lock(gMutex);
  // The next search starts just past the number taken, not past the numbers skipped on the way.
  gNext = used + 1;
}

std::u16string Hex(UINT value) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    // Digits are prepended, so 0x1A3 gives "1A3" with no leading zeros, and 0 gives "0".
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value);
  return out;
}

}  // namespace

K460_API DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  k460::EnsureStandardFolders();
  std::u16string folder = k460::TempDirectory();
  // Made again here in case it was removed after EnsureStandardFolders ran once for this root.
  k460::EnsureOwnerOnlyFolder(folder);
  return k460::CopyOutString(folder + u"\\", lpBuffer, nBufferLength);
}

K460_API UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string base(k460::WideView(lpPathName));
  if (k460::CallFailsSetError("GetTempFileNameW", k460::Utf16ToUtf8(base))) return 0;
  // Leaves room within MAX_PATH for a separator, 3 prefix characters, 4 hex digits, ".tmp" and the
  // terminator.
  if (base.size() > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
  // Only the first three prefix characters are kept.
  base += k460::WideView(lpPrefixString).substr(0, 3);
  // Only the low 16 bits name the file: 0x12345 gives "...2345.tmp".
  auto nameFor = [&](UINT number) { return base + Hex(number & 0xFFFF) + u".tmp"; };
  auto deliver = [&](const std::u16string& name) {
    name.copy(lpTempFileName, name.size());
    lpTempFileName[name.size()] = 0;
  };
  if (uUnique != 0) {  // the caller's number: only the name is formed
    deliver(nameFor(uUnique));
    // The caller's number is returned as given, with no check of the folder or of an existing
    // file.
    return uUnique;
  }

  std::filesystem::path folder;
  DWORD error = ERROR_SUCCESS;
  std::error_code ec;
  if (!k460::ResolveFileName(lpPathName, &folder, &error) || !std::filesystem::is_directory(folder, ec)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // Numbers are tried one after another until a file can be created anew.
  UINT start = NextNumber();
  // Each of the 65536 values is tried at most once, wrapping around: start 0xFFFF tries 0xFFFF,
  // skips 0 (which asks for a number to be chosen), then 1, 2 and so on.
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT number = (start + i) & 0xFFFF;
    if (number == 0) continue;
    std::u16string name = nameFor(number);
    std::filesystem::path path = k460::HostPath(name);
    // O_EXCL makes the open fail with EEXIST when the name is taken, even by another process at
    // the same moment, so a delivered name was newly created.
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, k460::kOwnerOnlyFileMode);
    if (fd >= 0) {
      ::close(fd);
      // The file is claimed only once it exists, from then on reporting FILE_ATTRIBUTE_TEMPORARY
      // and kept from other live processes.
      k460::ClaimFile(path);
      ContinueAfter(number);
      deliver(name);
      return number;
    }
    // EACCES and EISDIR count as a taken name and the search goes on; any other failure, such as a
    // full disk, ends it.
    if (errno != EEXIST && errno != EACCES && errno != EISDIR) {
      SetLastError(k460::ErrorFromErrno(errno, path));
      return 0;
    }
  }
  // Every number from 1 to 0xFFFF was taken.
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
