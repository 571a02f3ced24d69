// The emulated device as a process of its own, as a real device is another
// machine: `k460 device` started on a free port of 127.0.0.1 with its own
// machine root, and stopped (SIGTERM, then waited for) when done.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace bench {

class DeviceProcess {
 public:
  DeviceProcess() = default;
  ~DeviceProcess() { Stop(); }
  DeviceProcess(const DeviceProcess&) = delete;
  DeviceProcess& operator=(const DeviceProcess&) = delete;

  // Starts `k460` (the program's path) as the device, keeping its jobs in
  // `jobsFolder` and its own state below `root`. Empty, or what went wrong.
  std::string Start(const std::filesystem::path& k460, const std::filesystem::path& root,
                    const std::filesystem::path& jobsFolder);
  void Stop();
  unsigned port() const { return port_; }
  // The processor time the device has used so far (user and system), in
  // seconds: on this machine it shares the cores with the printing process.
  double CpuSeconds() const;

 private:
  pid_t pid_ = 0;
  unsigned port_ = 0;
  std::FILE* output_ = nullptr;  // the device's standard output
};

// The k460 program built beside the running one.
std::filesystem::path K460BesideThisProgram();

}  // namespace bench
