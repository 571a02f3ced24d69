// Taking a hive's lock file within a bounded time.
#include "platform/registry/hive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/host_io.h"
#include "platform/registry/registry_host.h"

namespace k460 {
namespace {

std::mutex gWaitMutex;
RegistryLockWait gWait;

RegistryLockWait CurrentWait() {
  std::lock_guard lock(gWaitMutex);
  return gWait;
}

}  // namespace

void SetRegistryLockWait(RegistryLockWait wait) {
  std::lock_guard lock(gWaitMutex);
  gWait = std::move(wait);
}

}  // namespace k460

namespace k460::registry {
namespace {

using Clock = std::chrono::steady_clock;

bool TryLock(int fd) {
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// The process id the holder wrote into the lock file; 0 when none is there.
long Holder(int fd) {
  char text[24] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

void WriteHolder(int fd) {
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)::pwrite(fd, pid.data(), pid.size(), 0);
}

}  // namespace

// The file is opened afresh each time: a descriptor inherited across fork()
// would share its lock with the parent.
HiveLock::HiveLock(const std::filesystem::path& hiveFile) {
  std::filesystem::path lockFile = hiveFile;
  lockFile.replace_extension(".lock");
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  const RegistryLockWait wait = CurrentWait();
  const auto start = Clock::now();
  bool told = false;
  auto pause = std::chrono::milliseconds(1);
  while (!TryLock(fd_)) {
    if (errno != EWOULDBLOCK) return;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (waited >= wait.giveUpAfter) {
      result_ = ERROR_TIMEOUT;
      return;
    }
    if (!told && waited >= wait.noticeAfter) {
      told = true;
      if (wait.onWaiting) wait.onWaiting(hiveFile, Holder(fd_));
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  WriteHolder(fd_);
  result_ = ERROR_SUCCESS;
}

HiveLock::~HiveLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace k460::registry
