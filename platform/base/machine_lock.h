// A lock of the machine root shared by every process that uses the root:
// for work that checks and then changes several things (setting up a road
// to a device, numbering jobs), which no single registry call covers.
#pragma once

#include <string>

namespace k460 {

// Holds <root>/locks/<name>.lock locked (flock) for its life; waits for
// the process holding it. A process that dies lets go of it.
class MachineLock {
 public:
  explicit MachineLock(const std::string& name);
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

  // False when the lock file could not be made or locked; the work then
  // goes on unguarded, as it did before there was a lock.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace k460
