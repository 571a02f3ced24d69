// While `k460 print` has a job on its way to a printer: Ctrl-C (SIGINT) and
// SIGTERM delete the job through the spooler, so that the port monitor ends
// it as a deleted job and cleans up after it; and what the port monitor
// says the port waits for (its port status, a busy device for one) is
// shown now and then, so that a long wait is never silent.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/base.h"

namespace k460::tool {

class JobWatch {
 public:
  // Takes SIGINT and SIGTERM from here on, until it is destroyed. One
  // watch at a time.
  JobWatch();
  ~JobWatch();
  JobWatch(const JobWatch&) = delete;
  JobWatch& operator=(const JobWatch&) = delete;

  // The job under way on `port`, until Forget. A job watched after an
  // interruption is deleted at once.
  void Watch(HANDLE printer, DWORD jobId, const std::u16string& port);
  void Forget();

  // The signal that interrupted printing, or 0.
  int Interrupted() const { return signal_.load(); }
  // "interrupted (SIGINT)" and what became of the job, for the last word.
  std::string InterruptionText() const;

 private:
  void Run();
  void OnSignal(int signal);
  void ShowPortStatus();

  std::atomic<int> signal_{0};
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;  // the fields below
  HANDLE printer_ = nullptr;
  DWORD jobId_ = 0;
  std::u16string port_;
  DWORD deletedJob_ = 0;
  std::string shownText_;
  ULONGLONG shownAt_ = 0;
  std::thread thread_;
};

// The exit code of a program ended by `signal`, as shells give it.
inline int InterruptedExitCode(int signal) { return 128 + signal; }

}  // namespace k460::tool
