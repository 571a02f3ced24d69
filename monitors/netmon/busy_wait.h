// The wait for a device that answers busy. Each busy answer is followed by
// a pause of kBusyWaitMs, taken in short steps so that a job deleted
// meanwhile (or a printer set offline) ends the wait within a step rather
// than after the whole pause. While the device stays busy the port's status
// (SetPort level 3) says since when the job has waited, for whoever shows
// the printer's state.
#pragma once

#include <functional>

#include "monitors/netmon/job_record.h"

namespace netmon {

// Milliseconds the sender waits after each busy answer.
inline constexpr DWORD kBusyWaitMs = 10000;
// The step in which the wait looks at the job again.
inline constexpr DWORD kBusyCheckMs = 500;

class BusyWait {
 public:
  explicit BusyWait(IniJob& job);
  // Clears the port's status, if the wait set one.
  ~BusyWait();
  BusyWait(const BusyWait&) = delete;
  BusyWait& operator=(const BusyWait&) = delete;

  // The pause after a busy answer. `mayGoOn` is asked before each step;
  // its false ends the wait (with the last error it set) and is answered.
  bool Pause(const std::function<bool()>& mayGoOn);

 private:
  IniJob& job_;
  ULONGLONG since_ = 0;  // the first busy answer
  int answers_ = 0;
  bool shown_ = false;
};

}  // namespace netmon
