// Where the machine's windows live (internal to the ui facility): each
// window is a record file and a local socket in <root>/windows, named by
// the window's number; the record holds its program's process id, class
// and title.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace k460::ui {

struct WindowRecord {
  std::uint64_t id = 0;
  pid_t processId = 0;
  std::u16string className;
  std::u16string title;
};

std::filesystem::path WindowFolder();
std::filesystem::path WindowSocketPath(std::uint64_t id);

// A number no other window of the machine has had: the process id and a
// count within the process.
std::uint64_t NewWindowId();

// Writes the record in one rename, so that a search never reads half of it.
bool PublishWindow(const WindowRecord& window);
// Removes the record and the socket.
void RemoveWindow(std::uint64_t id);

// The live window of `id`; records of programs that have ended are removed.
std::optional<WindowRecord> LiveWindow(std::uint64_t id);
// The first live window whose class matches without regard to case (and
// whose title matches exactly, unless `title` is null).
std::optional<WindowRecord> FindLiveWindow(std::u16string_view className, const std::u16string* title);

}  // namespace k460::ui
