// What hosts, tests and the platform's stand-in programs use for windows and
// dialogs: a program registers a window and serves its messages; hosts queue
// the names chosen in save dialogs. The suite itself never calls this.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace k460 {

// One message received by a program's window.
struct ReceivedMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;               // for WM_COPYDATA: 0
  ULONG_PTR dataKind = 0;          // WM_COPYDATA's dwData
  std::vector<std::uint8_t> data;  // WM_COPYDATA's bytes
};

// A window of this process that other programs of the machine find with
// FindWindowW and send messages to. Gone when destroyed or when the process
// ends.
class ProgramWindow {
 public:
  ProgramWindow(const std::u16string& className, const std::u16string& title);
  ~ProgramWindow();
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  bool valid() const { return listener_ >= 0; }
  HWND handle() const;

  // Answers messages with `handler`'s result, one at a time, until WM_CLOSE
  // (answered 0) or until no message came for `idleLimitMs` of real time.
  void Serve(const std::function<LRESULT(const ReceivedMessage&)>& handler, std::uint32_t idleLimitMs);

 private:
  std::uint64_t id_ = 0;
  int listener_ = -1;
};

// Names the person chooses in the next save dialogs, one per dialog (a bare
// name lands in the dialog's folder); a dialog with none queued keeps the
// name it proposed. Changing the machine root clears them.
void QueueChosenFileNames(const std::vector<std::u16string>& names);
std::optional<std::u16string> TakeChosenFileName();

}  // namespace k460
