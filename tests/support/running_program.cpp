/*
 * Runs a shell command in a forked child whose standard output and error share one pipe,
 * collecting everything read into text_. ReadSome is the only reader: WaitForOutput and Wait both
 * call it, so output keeps being gathered while a test waits for text or for the end. exitCode_
 * stays kRunning until waitpid reaps the child. Kill, and so the destructor, sends SIGKILL only to
 * a child still running and then reaps it within ten seconds.
 */
#include "tests/support/running_program.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace k460::testing {

RunningProgram::RunningProgram(const std::string& shellCommand) {
  // Builds the request as "exec " plus the command so that the shell replaces itself with the
  // program: pid_ is then the program's own pid, and Signal and Kill reach it rather than the
  // shell.
  const std::string command = "exec " + shellCommand;  // made before fork: the child of threads only execs
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    // Both pipe ends are closed in the child after dup2, so that only the program's standard
    // output and error keep the write end open, and the parent's read sees end of file once the
    // program ends.
    close(out[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent drops its write end, since otherwise read would never return 0 and ReadSome could
  // not report that the output has ended.
  close(out[1]);
  output_ = out[0];
}

RunningProgram::~RunningProgram() {
  Kill();
  if (output_ >= 0) close(output_);
}

bool RunningProgram::WaitForOutput(const std::string& text, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (text_.find(text) == std::string::npos) {
    if (Clock::now() >= end || !ReadSome(100)) return text_.find(text) != std::string::npos;
  }
  return true;
}

void RunningProgram::Signal(int signal) {
  if (pid_ > 0 && exitCode_ == kRunning) kill(pid_, signal);
}

void RunningProgram::Kill() {
  if (pid_ <= 0 || exitCode_ != kRunning) return;
  kill(pid_, SIGKILL);
  Wait(std::chrono::seconds(10));
}

int RunningProgram::Wait(Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (pid_ > 0 && exitCode_ == kRunning && Clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A program ended by a signal has no exit status, so it is recorded as -1. Any other end
      // gives its WEXITSTATUS, which is 127 when execl itself failed in the child.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    ReadSome(50);
  }
  // Drains whatever the pipe still holds after the end or the time limit. With a 0 ms poll, a
  // quiet pipe returns false and stops the loop.
  while (ReadSome(0)) {
  }
  return exitCode_;
}

bool RunningProgram::ReadSome(int waitMs) {
  if (output_ < 0) return false;
  pollfd ready{output_, POLLIN, 0};
  // A poll timeout counts as true when waitMs is above 0, so WaitForOutput and Wait keep looping
  // until their own deadline. With 0, as in the drain, it means nothing more is ready.
  if (poll(&ready, 1, waitMs) <= 0) return waitMs > 0;
  char buffer[4096];
  const ssize_t n = read(output_, buffer, sizeof buffer);
  if (n <= 0) return false;
  text_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace k460::testing
