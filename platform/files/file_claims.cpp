// Claims of temporary files: one lock file and one folder of entries per
// process under <root>/run.
#include "platform/files/file_claims.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/host.h"
#include "platform/files/file_paths.h"

namespace k460 {
namespace {

namespace fs = std::filesystem;

struct Owner {
  fs::path run;     // <root>/run, for the root the owner was made in
  std::string name; // "<pid>-<nonce>"; empty: none yet
  pid_t pid = 0;
  int lockFd = -1;
};

std::mutex gMutex;
Owner gOwner;

fs::path RunFolder() { return MachineRoot() / "run"; }

std::string EntryName(const struct stat& st) {
  return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

// The entry of a file about to be made, named after its path: a process
// killed between making the file and claiming it still leaves it claimed.
constexpr char kPendingPrefix[] = "pending-";
std::string PendingName(const fs::path& path) {
  std::ostringstream name;
  name << kPendingPrefix << std::hex << std::hash<std::string>{}(path.string());
  return name.str();
}
bool IsPending(const fs::path& entry) { return entry.filename().string().starts_with(kPendingPrefix); }

// Whether the owner of `lockFile` is alive: it holds the lock. When it is
// not, the lock is taken and its descriptor handed back in *held (so that
// the dead owner's leftovers can be cleared without a new owner of the
// same name, which cannot exist, getting in the way).
bool OwnerAlive(const fs::path& lockFile, int* held) {
  *held = -1;
  int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // gone: the owner ended
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return true;
  }
  *held = fd;
  return false;
}

bool EntryNames(const fs::path& entry, const fs::path& path) {
  std::ifstream in(entry, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str() == path.string();
}

// Removes the entries of a dead owner whose files are gone, and the owner
// when none is left. Called with its lock held.
void ClearDeadOwner(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    struct stat st {};
    const bool gone = ::stat(text.str().c_str(), &st) != 0;
    if (gone || (!IsPending(it->path()) && EntryName(st) != it->path().filename().string())) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
  if (fs::is_empty(folder, ec) && !ec) {
    fs::remove(folder, ec);
    fs::path lockFile = folder;
    lockFile += ".lock";
    fs::remove(lockFile, ec);
  }
}

void ClearDeadOwners(const fs::path& run, const std::string& self) {
  std::error_code ec;
  for (fs::directory_iterator it(run, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory() || it->path().filename() == self) continue;
    fs::path lockFile = it->path();
    lockFile += ".lock";
    int held = -1;
    if (OwnerAlive(lockFile, &held)) continue;
    ClearDeadOwner(it->path());
    if (held >= 0) ::close(held);
  }
}

void EndOwner() {
  std::lock_guard lock(gMutex);
  if (gOwner.name.empty() || gOwner.pid != ::getpid()) return;  // a forked child leaves its parent's claims
  std::error_code ec;
  fs::remove_all(gOwner.run / gOwner.name, ec);
  fs::remove(gOwner.run / (gOwner.name + ".lock"), ec);
  ::close(gOwner.lockFd);
  gOwner = Owner{};
}

// This process's owner in the current root, made on first need. Called
// with gMutex held.
const Owner* CurrentOwner() {
  const fs::path run = RunFolder();
  if (!gOwner.name.empty() && gOwner.run == run && gOwner.pid == ::getpid()) return &gOwner;
  std::error_code ec;
  fs::create_directories(run, ec);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace, ec);
  std::random_device random;
  Owner owner;
  owner.run = run;
  owner.pid = ::getpid();
  owner.name = std::to_string(owner.pid) + "-" + std::to_string(random()) + std::to_string(random());
  owner.lockFd = ::open((run / (owner.name + ".lock")).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (owner.lockFd < 0 || ::flock(owner.lockFd, LOCK_EX) != 0) return nullptr;
  // The lock is held before the folder exists, so nobody takes it for dead.
  if (!fs::create_directory(run / owner.name, ec)) return nullptr;
  ClearDeadOwners(run, owner.name);
  if (!gOwner.name.empty() && gOwner.pid == ::getpid()) {
    // The root changed: the claims made in the old one end with it.
    fs::remove_all(gOwner.run / gOwner.name, ec);
    fs::remove(gOwner.run / (gOwner.name + ".lock"), ec);
    ::close(gOwner.lockFd);
  }
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(EndOwner); });
  gOwner = owner;
  return &gOwner;
}

}  // namespace

void PendClaim(const fs::path& path) {
  std::lock_guard lock(gMutex);
  const Owner* owner = CurrentOwner();
  if (!owner) return;
  std::ofstream out(owner->run / owner->name / PendingName(path), std::ios::binary | std::ios::trunc);
  out << path.string();
}

void DropPendingClaim(const fs::path& path) {
  std::lock_guard lock(gMutex);
  if (gOwner.name.empty() || gOwner.pid != ::getpid()) return;
  std::error_code ignored;
  fs::remove(gOwner.run / gOwner.name / PendingName(path), ignored);
}

void ClaimFile(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  {
    std::lock_guard lock(gMutex);
    const Owner* owner = CurrentOwner();
    if (!owner) return;
    std::ofstream out(owner->run / owner->name / EntryName(st), std::ios::binary | std::ios::trunc);
    out << path.string();
  }
  DropPendingClaim(path);
}

FileClaim ClaimOf(const fs::path& path, const struct stat& st) {
  const fs::path run = RunFolder();
  const std::string entry = EntryName(st);
  std::string self;
  {
    std::lock_guard lock(gMutex);
    if (!gOwner.name.empty() && gOwner.run == run && gOwner.pid == ::getpid()) self = gOwner.name;
  }
  const std::string pending = PendingName(path);
  FileClaim claim = FileClaim::None;
  std::error_code ec;
  for (fs::directory_iterator it(run, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory() ||
        (!EntryNames(it->path() / entry, path) && !EntryNames(it->path() / pending, path)))
      continue;
    const std::string name = it->path().filename().string();
    if (name == self) return FileClaim::Own;
    fs::path lockFile = it->path();
    lockFile += ".lock";
    int held = -1;
    if (OwnerAlive(lockFile, &held)) return FileClaim::Live;
    if (held >= 0) ::close(held);
    claim = FileClaim::Dead;
  }
  return claim;
}

void DropClaims(const fs::path& path, const struct stat& st) {
  const fs::path run = RunFolder();
  const std::string entry = EntryName(st);
  const std::string pending = PendingName(path);
  std::error_code ec;
  for (fs::directory_iterator it(run, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory() ||
        (!EntryNames(it->path() / entry, path) && !EntryNames(it->path() / pending, path)))
      continue;
    std::lock_guard lock(gMutex);
    const bool own = it->path().filename() == gOwner.name && gOwner.pid == ::getpid();
    fs::path lockFile = it->path();
    lockFile += ".lock";
    int held = -1;
    if (own) {
      std::error_code ignored;
      fs::remove(it->path() / entry, ignored);
      fs::remove(it->path() / pending, ignored);
    } else if (!OwnerAlive(lockFile, &held)) {
      ClearDeadOwner(it->path());
      if (held >= 0) ::close(held);
    }
  }
}

}  // namespace k460
