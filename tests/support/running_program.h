// A program run in the background through the shell, for tests that
// signal, kill or wait for it while it runs; its standard output and error
// are read as they come.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace k460::testing {

class RunningProgram {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RunningProgram(const std::string& shellCommand);
  // Kills the program if it still runs.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Reads until `text` has appeared or `limit` has passed; whether it did.
  bool WaitForOutput(const std::string& text, Clock::duration limit);
  void Signal(int signal);
  // SIGKILL, then waits for the end.
  void Kill();
  // The exit code once the program has ended within `limit` (-1: ended by
  // a signal, -2: still running).
  int Wait(Clock::duration limit);
  const std::string& output() const { return text_; }

 private:
  static constexpr int kRunning = -2;
  // False once the output has ended.
  bool ReadSome(int waitMs);

  pid_t pid_ = -1;
  int output_ = -1;
  int exitCode_ = kRunning;
  std::string text_;
};

}  // namespace k460::testing
