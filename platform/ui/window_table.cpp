/*
 * Keeps the machine's windows as files in <machine root>/windows: for each id a ".window" record
 * holding process id, class and title on three lines, and a ".sock" socket, both named by the id
 * in hex. PublishWindow writes a record whole through a temporary file and a rename. LiveWindow
 * and FindLiveWindow read records through ReadLive, which deletes the files of any window whose
 * process has ended, so the table clears out dead windows as it is searched. Ids join the process
 * id with a per-process counter.
 */
#include "platform/ui/window_table.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/base/host.h"
#include "platform/base/text.h"

namespace k460::ui {
namespace {

// Lowercase hex without padding: id 0x12340005 becomes "12340005".
std::string IdName(std::uint64_t id) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id));
  return text;
}

std::filesystem::path RecordPath(std::uint64_t id) { return WindowFolder() / (IdName(id) + ".window"); }

// A program that has ended, or only waits to be reaped, has no windows.
bool ProcessLives(pid_t pid) {
  // Signal 0 only probes; only ESRCH means no such process, so a process of another user still
  // counts as alive.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // Without a readable stat line the process is taken to be alive.
  if (!std::getline(stat, line)) return true;
  // The state letter follows the last ')' and one space, since the program name inside the
  // parentheses can hold any character; 'Z' means it only waits to be reaped.
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

std::optional<WindowRecord> ReadRecord(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string pid, className, title;
  // A record with fewer than three lines is ignored, not removed.
  if (!std::getline(in, pid) || !std::getline(in, className) || !std::getline(in, title)) return std::nullopt;
  WindowRecord record;
  // The id comes back from the file's hex stem.
  record.id = std::strtoull(file.stem().c_str(), nullptr, 16);
  record.processId = static_cast<pid_t>(std::atol(pid.c_str()));
  record.className = Utf8ToUtf16(className);
  record.title = Utf8ToUtf16(title);
  return record;
}

std::optional<WindowRecord> ReadLive(const std::filesystem::path& file) {
  auto record = ReadRecord(file);
  if (!record) return std::nullopt;
  if (ProcessLives(record->processId)) return record;
  RemoveWindow(record->id);
  return std::nullopt;
}

}  // namespace

std::filesystem::path WindowFolder() { return MachineRoot() / "windows"; }

std::filesystem::path WindowSocketPath(std::uint64_t id) { return WindowFolder() / (IdName(id) + ".sock"); }

std::uint64_t NewWindowId() {
  static std::atomic<std::uint32_t> count{0};
  // The process id shifted left 16 bits, plus a counter kept to 16 bits: process 0x1234's first
  // window is 0x12340001. The counter wraps after 65535 windows.
  return (static_cast<std::uint64_t>(::getpid()) << 16) | (++count & 0xFFFF);
}

bool PublishWindow(const WindowRecord& window) {
  const auto file = RecordPath(window.id);
  const auto partial = file.string() + ".new";
  {
    // Written under ".new" first: its extension is not ".window", so searches skip it until the
    // rename.
    std::ofstream out(partial, std::ios::trunc);
    out << window.processId << "\n" << Utf16ToUtf8(window.className) << "\n" << Utf16ToUtf8(window.title) << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  return !ec;
}

void RemoveWindow(std::uint64_t id) {
  std::error_code ec;
  // Errors are ignored, so removing an id with no files does nothing.
  std::filesystem::remove(RecordPath(id), ec);
  std::filesystem::remove(WindowSocketPath(id), ec);
}

std::optional<WindowRecord> LiveWindow(std::uint64_t id) {
  std::error_code ec;
  // A missing record is answered without reading or touching anything.
  if (!std::filesystem::exists(RecordPath(id), ec)) return std::nullopt;
  return ReadLive(RecordPath(id));
}

std::optional<WindowRecord> FindLiveWindow(std::u16string_view className, const std::u16string* title) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(WindowFolder(), ec))
    if (entry.path().extension() == ".window") files.push_back(entry.path());
  // Sorted by path, so when several windows match, every search returns the same one.
  std::sort(files.begin(), files.end());  // the same window for every search
  for (const auto& file : files) {
    auto record = ReadLive(file);
    // Class names compare without regard to case; titles must match exactly.
    if (record && EqualsNoCase(record->className, className) && (!title || record->title == *title)) return record;
  }
  return std::nullopt;
}

}  // namespace k460::ui
