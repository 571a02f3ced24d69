#include "tools/k460/job_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/base/text.h"
#include "platform/spooler/host.h"
#include "platform/spooler/spooler.h"

namespace k460::tool {
namespace {

// How often the watch looks at the port, and how long a status it has
// shown stays unrepeated: a device that stays busy is reported every few of
// the monitor's ten-second rounds.
constexpr int kLookMs = 250;
constexpr ULONGLONG kRepeatMs = 30000;

// The signal handler only writes the signal's number into this pipe; the
// watch's thread does the rest.
int gSignalPipe[2] = {-1, -1};
struct sigaction gPrevious[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void OnStopSignal(int signal) {
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = write(gSignalPipe[1], &byte, 1);
}

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal"; }

void SayLine(const std::string& line) {
  const std::string text = "k460 print: " + line + "\n";
  std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cerr.flush();
}

}  // namespace

JobWatch::JobWatch() {
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default action
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;  // the libraries' reads and waits go on; the job's deletion ends them
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
  thread_ = std::thread([this] { Run(); });
}

JobWatch::~JobWatch() {
  if (!thread_.joinable()) return;
  stop_ = true;
  const unsigned char wake = 0;  // no signal: the thread looks at stop_ at once
  [[maybe_unused]] const ssize_t ignored = write(gSignalPipe[1], &wake, 1);
  thread_.join();
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
  close(gSignalPipe[0]);
  close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
}

void JobWatch::Watch(HANDLE printer, DWORD jobId, const std::u16string& port) {
  std::lock_guard lock(mutex_);
  printer_ = printer;
  jobId_ = jobId;
  port_ = port;
  shownText_.clear();
  if (signal_ && SetJobW(printer_, jobId_, 0, nullptr, JOB_CONTROL_DELETE)) deletedJob_ = jobId_;
}

void JobWatch::Forget() {
  std::lock_guard lock(mutex_);
  printer_ = nullptr;
  jobId_ = 0;
}

std::string JobWatch::InterruptionText() const {
  std::lock_guard lock(mutex_);
  std::string text = std::string("interrupted (") + SignalName(signal_) + ")";
  if (deletedJob_) return text + ": job " + std::to_string(deletedJob_) + " was deleted";
  return text + " while no job was under way";
}

void JobWatch::Run() {
  while (!stop_) {
    pollfd wake{gSignalPipe[0], POLLIN, 0};
    if (poll(&wake, 1, kLookMs) > 0) {
      unsigned char byte = 0;
      while (read(gSignalPipe[0], &byte, 1) == 1)
        if (byte) OnSignal(byte);
    }
    ShowPortStatus();
  }
}

void JobWatch::OnSignal(int signal) {
  std::lock_guard lock(mutex_);
  if (signal_) {
    // A second Ctrl-C does not wait for the job to end.
    SayLine(std::string(SignalName(signal)) + " again: stopping at once");
    std::_Exit(InterruptedExitCode(signal));
  }
  signal_ = signal;
  const std::string name = SignalName(signal);
  if (!jobId_) {
    SayLine(name + ": stopping (a second signal stops at once)");
    return;
  }
  SayLine(name + ": deleting job " + std::to_string(jobId_) + " (a second signal stops at once)");
  if (SetJobW(printer_, jobId_, 0, nullptr, JOB_CONTROL_DELETE)) deletedJob_ = jobId_;
}

// A status is shown when it first appears, and again, changed, once
// kRepeatMs have passed; an interrupted job says no more.
void JobWatch::ShowPortStatus() {
  std::lock_guard lock(mutex_);
  if (!jobId_ || signal_) return;
  const auto status = GetPortStatus(port_);
  const std::string text = status ? Utf16ToUtf8(status->text) : "";
  if (text.empty()) {
    shownText_.clear();
    return;
  }
  const ULONGLONG now = GetTickCount64();
  if (text == shownText_ || (!shownText_.empty() && now - shownAt_ < kRepeatMs)) return;
  SayLine(text + "; Ctrl-C cancels");
  shownText_ = text;
  shownAt_ = now;
}

}  // namespace k460::tool
