#include "platform/spooler/spool_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "platform/base/host.h"

namespace k460::spooler {
namespace {

namespace fs = std::filesystem;

fs::path SpoolFolder() {
  const fs::path folder = MachineRoot() / "spool";
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  return folder;
}

// Whether `path` still names the open file `fd`: a spooler in another
// process may have taken the file for a dead job's between our open and
// our lock.
bool StillNamed(const fs::path& path, int fd) {
  struct stat named {}, open {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

}  // namespace

std::FILE* CreateSpoolFile(DWORD jobId, std::string* path) {
  *path = (SpoolFolder() / (std::to_string(::getpid()) + "-" + std::to_string(jobId) + ".spl")).string();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // a live job's: job ids are never handed out twice
      ::close(fd);
      return nullptr;
    }
    if (StillNamed(*path, fd) && ::ftruncate(fd, 0) == 0) {
      if (std::FILE* file = ::fdopen(fd, "w+b")) return file;
    }
    ::close(fd);
  }
  return nullptr;
}

void RemoveDeadJobsSpoolFiles() {
  static std::mutex mutex;
  static fs::path done;
  std::lock_guard lock(mutex);
  const fs::path folder = SpoolFolder();
  if (done == folder) return;
  done = folder;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".spl") continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // The lock is free only when no live process spools into the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(it->path(), fd)) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

}  // namespace k460::spooler
