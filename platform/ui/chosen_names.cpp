// The names a person chooses in save dialogs, queued by the host or test.
#include <deque>
#include <mutex>

#include "platform/base/host.h"
#include "platform/ui/window_host.h"

namespace k460 {
namespace {

std::mutex gMutex;
std::deque<std::u16string> gNames;

void ClearChosenFileNames() {
  std::lock_guard lock(gMutex);
  gNames.clear();
}

const bool gClearedWithTheMachine = (OnMachineRootChange(ClearChosenFileNames), true);

}  // namespace

void QueueChosenFileNames(const std::vector<std::u16string>& names) {
  std::lock_guard lock(gMutex);
  gNames.insert(gNames.end(), names.begin(), names.end());
}

std::optional<std::u16string> TakeChosenFileName() {
  std::lock_guard lock(gMutex);
  if (gNames.empty()) return std::nullopt;
  std::u16string name = std::move(gNames.front());
  gNames.pop_front();
  return name;
}

}  // namespace k460
