// The lock a change of a hive holds: the hive's lock file beside it
// (<root>/registry/HKEY_LOCAL_MACHINE.lock), locked with flock by one
// process at a time, which writes its process id into the file so that a
// waiting one can say who it waits for.
//
// A change never waits for ever: after the notice time the host's callback
// is told (once), and after the limit the change gives up with
// ERROR_TIMEOUT. Both times are real time, whatever the platform clock.
#pragma once

#include <filesystem>

#include "platform/base/base.h"

namespace k460::registry {

class HiveLock {
 public:
  explicit HiveLock(const std::filesystem::path& hiveFile);
  ~HiveLock();
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;

  // ERROR_SUCCESS while held; ERROR_TIMEOUT when another process held it
  // past the limit; ERROR_CANTWRITE when the lock file cannot be opened.
  LONG result() const { return result_; }

 private:
  int fd_ = -1;
  LONG result_ = ERROR_CANTWRITE;
};

}  // namespace k460::registry
