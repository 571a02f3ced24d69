// The machine root and the machine profile kept in it.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/base/host.h"
#include "platform/base/host_io.h"
#include "platform/base/text.h"

namespace k460 {
namespace {

// gMachineMutex guards the root, its set flag, the profile cache and the observer list. It is not
// recursive, so nothing that takes it may call MachineRoot.
std::mutex gMachineMutex;
std::filesystem::path gRoot;
bool gRootSet = false;
// The profile cache is emptied whenever the root changes and is filled from the root's file on the
// next GetMachineProfile.
std::optional<MachineProfile> gProfileCache;

std::vector<std::function<void()>>& Observers() {
  // The observer list is created once on the heap and never deleted, so it stays usable by calls
  // made during static destruction.
  static auto* observers = new std::vector<std::function<void()>>();
  return *observers;
}

std::filesystem::path ProfileFile() { return MachineRoot() / "machine.ini"; }

// A missing file yields the profile's defaults. Lines without "=" or starting with "#" are
// skipped, unknown keys are ignored, and the value is everything after the first "=".
MachineProfile ReadProfile(const std::filesystem::path& file) {
  MachineProfile p;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos || line[0] == '#') continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // strtoul with base 0 also reads "0x" numbers, which is how user_language is written.
    auto number = [&] { return static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 0)); };
    if (key == "os_major") p.osMajor = number();
    else if (key == "os_minor") p.osMinor = number();
    else if (key == "os_build") p.osBuild = number();
    else if (key == "ansi_code_page") p.ansiCodePage = number();
    else if (key == "oem_code_page") p.oemCodePage = number();
    else if (key == "user_language") p.userLanguage = static_cast<LANGID>(number());
    else if (key == "user_name") p.userName = value;
    else if (key == "computer_name") p.computerName = value;
    else if (key == "administrator") p.administrator = number() != 0;
  }
  return p;
}

}  // namespace

// The root is chosen in this order: K460_ROOT, then XDG_DATA_HOME/k460, then
// HOME/.local/share/k460, then the temporary directory's k460. An empty variable counts as unset.
std::filesystem::path DefaultMachineRoot() {
  if (const char* env = std::getenv("K460_ROOT"); env && *env) return env;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "k460";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "k460";
  return std::filesystem::temp_directory_path() / "k460";
}

void SetMachineRoot(const std::filesystem::path& root) {
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard lock(gMachineMutex);
    gRoot = std::filesystem::absolute(root);
    gRootSet = true;
    gProfileCache.reset();
    // The observers are copied under the lock and called after it is released, so an observer may
    // call MachineRoot or GetMachineProfile without blocking on this mutex.
    observers = Observers();
  }
  std::error_code ec;
  // A failure to create the directory is ignored here; it surfaces when a file in the root is
  // opened.
  std::filesystem::create_directories(gRoot, ec);
  for (auto& observer : observers) observer();
}

// The first use settles the default root without telling the observers:
// nothing can have been read from a root before there was one, and a
// facility may ask for the root while holding its own lock (a registry read
// that is the process's first call), which an observer would take again.
const std::filesystem::path& MachineRoot() {
  std::lock_guard lock(gMachineMutex);
  if (!gRootSet) {
    gRoot = std::filesystem::absolute(DefaultMachineRoot());
    gRootSet = true;
    std::error_code ec;
    std::filesystem::create_directories(gRoot, ec);
  }
  return gRoot;
}

void OnMachineRootChange(std::function<void()> observer) {
  std::lock_guard lock(gMachineMutex);
  Observers().push_back(std::move(observer));
}

MachineProfile GetMachineProfile() {
  // ProfileFile calls MachineRoot, which takes gMachineMutex, so the path is found before the lock
  // is taken. Taking the lock first would block forever.
  auto file = ProfileFile();
  std::lock_guard lock(gMachineMutex);
  // The file is read once per root, so later edits to it are not seen until the next
  // SetMachineRoot or SetMachineProfile.
  if (!gProfileCache) gProfileCache = ReadProfile(file);
  return *gProfileCache;
}

void SetMachineProfile(const MachineProfile& p) {
  auto file = ProfileFile();
  std::ostringstream out;
  // user_language is written in hex (255 becomes "0xff"). std::dec then switches the stream back
  // so the later numbers stay decimal.
  out << "# Machine profile of this root: what the operating system would report.\n"
      << "os_major=" << p.osMajor << "\nos_minor=" << p.osMinor << "\nos_build=" << p.osBuild
      << "\nansi_code_page=" << p.ansiCodePage << "\noem_code_page=" << p.oemCodePage << "\nuser_language=0x"
      << std::hex << p.userLanguage << std::dec << "\nuser_name=" << p.userName
      << "\ncomputer_name=" << p.computerName << "\nadministrator=" << (p.administrator ? 1 : 0) << "\n";
  // The write result is ignored: the cache takes the new profile even when the file could not be
  // replaced.
  ReplaceFileContents(file, out.str(), false);
  std::lock_guard lock(gMachineMutex);
  gProfileCache = p;
}

}  // namespace k460

namespace {
// Copies `text` with its terminator; *size is in characters, in and out.
BOOL CopyName(const std::string& text, LPWSTR buffer, LPDWORD size, bool countTerminatorOnSuccess) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string wide = k460::Utf8ToUtf16(text);
  // The buffer must hold the name and its terminator. For "bob" with *size 2, *size becomes 3 and
  // the call fails.
  if (!buffer || *size < wide.size() + 1) {
    *size = static_cast<DWORD>(wide.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(wide.begin(), wide.end(), buffer);
  buffer[wide.size()] = 0;
  *size = static_cast<DWORD>(wide.size() + (countTerminatorOnSuccess ? 1 : 0));
  return TRUE;
}
}  // namespace

K460_API UINT GetACP() { return k460::GetMachineProfile().ansiCodePage; }
K460_API UINT GetOEMCP() { return k460::GetMachineProfile().oemCodePage; }
K460_API LANGID GetUserDefaultLangID() { return k460::GetMachineProfile().userLanguage; }
K460_API LANGID GetSystemDefaultLangID() { return k460::GetMachineProfile().userLanguage; }

K460_API BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto p = k460::GetMachineProfile();
  info->dwMajorVersion = p.osMajor;
  info->dwMinorVersion = p.osMinor;
  info->dwBuildNumber = p.osBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

// The user name counts its terminator on success, the computer name does not,
// as on the original system.
K460_API BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  return CopyName(k460::GetMachineProfile().userName, buffer, size, true);
}
K460_API BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  return CopyName(k460::GetMachineProfile().computerName, buffer, size, false);
}
K460_API BOOL IsUserAnAdmin() { return k460::GetMachineProfile().administrator ? TRUE : FALSE; }

K460_API DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* value = std::getenv(k460::Utf16ToUtf8(name).c_str());
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::u16string wide = k460::Utf8ToUtf16(value);
  // A buffer that is too small gets nothing and the last error is left untouched. For "abc", size
  // 3 returns 4 and size 4 returns 3.
  if (!buffer || size < wide.size() + 1) return static_cast<DWORD>(wide.size() + 1);
  std::copy(wide.begin(), wide.end(), buffer);
  buffer[wide.size()] = 0;
  return static_cast<DWORD>(wide.size());
}

K460_API DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
K460_API DWORD GetCurrentThreadId() {
  return static_cast<DWORD>(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7FFFFFFF);
}
