// One job at a time on a port: a job that is ready to print queues for its
// port and waits until the jobs that queued before it have ended there, so
// that a monitor never sees a second StartDocPort before the first job's
// EndDocPort, and jobs reach the port in the order they became ready.
#pragma once

#include <string>

#include "platform/spooler/jobs.h"

namespace k460::spooler {

class PortTurn {
 public:
  // Queues `job` for the port `key` (a port name, or the file a document is
  // printed to) and waits for its turn. Returns without the turn when the
  // job is deleted while it waits.
  PortTurn(std::u16string key, const Job& job);
  ~PortTurn();
  PortTurn(const PortTurn&) = delete;
  PortTurn& operator=(const PortTurn&) = delete;

  bool Held() const { return held_; }

 private:
  std::u16string key_;
  DWORD jobId_;
  bool held_ = false;
};

}  // namespace k460::spooler
