/*
 * Locks a per-name file under the machine root with flock in the constructor, and frees it by
 * closing the descriptor in the destructor.
 */
#include "platform/base/machine_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/base/host.h"

namespace k460 {

MachineLock::MachineLock(const std::string& name) {
  const auto folder = MachineRoot() / "locks";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  fd_ = ::open((folder / (name + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  int rc;
  // EINTR means a signal cut the wait short, so the loop waits again.
  do rc = ::flock(fd_, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  held_ = rc == 0;
}

MachineLock::~MachineLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace k460
