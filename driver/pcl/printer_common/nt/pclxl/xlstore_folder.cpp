/*
 * Finds a writable folder for the page files and builds names in it. Candidate folders are tried
 * in order until one exists and accepts a test file. A random WBL prefix that no file uses yet is
 * then drawn, and each page file's name is that prefix, the page number and .txt.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlstore_folder.h"

#include <mutex>
#include <random>

#include "platform/files/files.h"
#include "platform/module/module.h"

static_assert(kPageFileAttributes == FILE_ATTRIBUTE_TEMPORARY);

namespace {

constexpr DWORD kFolderBufferLength = MAX_PATH;
constexpr int kWritableTries = 256;
constexpr int kPrefixTries = 64;
constexpr DWORD kPrefixLow = 100000000, kPrefixHigh = 999999999;

// One engine, seeded once and shared under a mutex; both bounds are inclusive.
DWORD RandomNumber(DWORD low, DWORD high) {
  static std::mutex mutex;
  static std::mt19937 engine{std::random_device{}()};
  std::lock_guard lock(mutex);
  return std::uniform_int_distribution<DWORD>(low, high)(engine);
}

// Always at least one digit: 0 gives "0" and 407 gives "407".
std::u16string Decimal(DWORD value) {
  std::u16string text;
  do text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
  while (value /= 10);
  return text;
}

std::u16string Hexadecimal(DWORD value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  do text.insert(text.begin(), kDigits[value % 16]);
  while (value /= 16);
  return text;
}

// The all-users profile folder, asked of the system's user-environment
// library, which older systems may lack.
std::u16string AllUsersProfileFolder() {
  using GetFolder = BOOL (*)(LPWSTR, LPDWORD);
  HMODULE library = LoadLibraryW(u"USERENV.DLL");
  if (!library) return {};
  std::u16string folder;
  if (auto get = reinterpret_cast<GetFolder>(GetProcAddress(library, "GetAllUsersProfileDirectoryW"))) {
    WCHAR buffer[kFolderBufferLength] = {};
    DWORD length = kFolderBufferLength;
    // A missing library, a missing function or a failed call all leave the folder empty.
    if (get(buffer, &length)) folder = buffer;
  }
  FreeLibrary(library);
  return folder;
}

std::u16string EnvironmentFolder(const WCHAR* name) {
  WCHAR buffer[kFolderBufferLength] = {};
  DWORD length = GetEnvironmentVariableW(name, buffer, kFolderBufferLength);
  // A result of 0 means the variable is missing; a result of at least the buffer length is the
  // size needed, so a value that is too long is dropped.
  return length > 0 && length < kFolderBufferLength ? std::u16string(buffer, length) : std::u16string();
}

bool IsFolder(const std::u16string& folder) {
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file of a name not yet taken can be made there; it is removed at once.
bool CanWriteIn(const std::u16string& folder) {
  for (int i = 0; i < kWritableTries; ++i) {
    std::u16string name = folder + u"\\" + Hexadecimal(RandomNumber(0, 0xFFFFFFFF)) + u".tmp";
    // A name that already exists is skipped; after 256 such names the folder counts as not
    // writable.
    if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kPageFileAttributes, nullptr);
    // If a file with a free name cannot be created, the folder is not writable.
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    // A test file that cannot be deleted now is scheduled for deletion at restart.
    if (!DeleteFileW(name.c_str())) MoveFileExW(name.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return true;
  }
  return false;
}

bool AnyFileStartsWith(const std::u16string& prefix) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((prefix + u"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

}  // namespace

std::vector<std::u16string> PageStoreFolderCandidates() {
  std::vector<std::u16string> folders;
  auto add = [&](std::u16string folder) {
    while (folder.size() > 1 && folder.back() == u'\\') folder.pop_back();
    if (!folder.empty() && folder.size() < kFolderBufferLength) folders.push_back(std::move(folder));
  };
  add(AllUsersProfileFolder());
  for (const WCHAR* name : {u"TEMP", u"TMP", u"ALLUSERSPROFILE", u"USERPROFILE"}) add(EnvironmentFolder(name));
  return folders;
}

std::u16string ChoosePageStoreFolder() {
  for (const std::u16string& folder : PageStoreFolderCandidates())
    if (IsFolder(folder) && CanWriteIn(folder)) return folder;
  // When no candidate works, the result is empty and the last error is ERROR_PATH_NOT_FOUND.
  SetLastError(ERROR_PATH_NOT_FOUND);
  return {};
}

std::u16string NewPageFilePrefix(const std::u16string& folder) {
  std::u16string prefix;
  for (int i = 0; i < kPrefixTries; ++i) {
    // Draws nine-digit numbers, up to 64 times, until no existing file starts with the prefix.
    prefix = folder + u"\\WBL" + Decimal(RandomNumber(kPrefixLow, kPrefixHigh));
    if (!AnyFileStartsWith(prefix)) break;
  }
  return prefix;
}

// The page number is appended in decimal: prefix C:\Temp\WBL123456789 and page 3 give
// C:\Temp\WBL1234567893.txt.
std::u16string PageFileName(const std::u16string& prefix, DWORD page) { return prefix + Decimal(page) + u".txt"; }
