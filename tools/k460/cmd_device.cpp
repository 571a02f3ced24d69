// k460 device: runs the emulated K-410/460 device on 127.0.0.1 until it is
// interrupted, printing where it listens and where it keeps its jobs.
#include <csignal>
#include <iostream>
#include <pthread.h>

#include "platform/base/host.h"
#include "tools/device/emulator.h"
#include "tools/k460/commands.h"

namespace {

// The command line's settings for `device`. CLI11 writes them while parsing, and RunDevice reads
// them once afterwards.
struct DeviceOptions {
  // 0 asks for a free port. The port actually used is read back from device.port() after Start, so
  // the printout always shows a real number.
  int port = 0;
  std::string folder;
  std::vector<std::string> faults;
  int users = 3;
  // -1 when --raw-port is not given; the option itself accepts only 0 to 65535. The value is
  // passed to the emulator unchanged.
  int rawPort = -1;
};

// Returns 2 when a --fault text is rejected, 1 when the emulator cannot start, and 0 once a stop
// signal has been waited for and the device stopped.
int RunDevice(const DeviceOptions& options) {
  // SIGINT and SIGTERM are taken by sigwait below; the server's threads,
  // started after this, inherit the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This must come before the Emulator is built and started. Otherwise a server thread could keep
  // SIGINT unblocked, and the signal's default action there would end the process without Stop
  // being called.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  k460::device::EmulatorOptions settings;
  settings.port = options.port;
  settings.rawPort = options.rawPort;
  // An empty --dir falls back to the machine root: a root of /m gives /m/device.
  settings.jobsFolder = options.folder.empty() ? k460::MachineRoot() / "device" : std::filesystem::path(options.folder);
  k460::device::Emulator device(settings);
  // The fault texts are added in order. The first rejected one ends the command with code 2 before
  // anything listens, and the texts after it are never parsed.
  for (const std::string& fault : options.faults) {
    if (std::string failure = device.core().faults().AddText(fault); !failure.empty()) {
      std::cerr << "k460 device: " << failure << "\n";
      return 2;
    }
  }
  device.core().SetFaxUsers(k460::device::DeviceCore::SampleFaxUsers(options.users));
  if (std::string failure = device.Start(); !failure.empty()) {
    std::cerr << "k460 device: " << failure << "\n";
    return 1;
  }
  std::cout << "k460 device: listening on " << device.url() << " (port " << device.port() << ")\n"
            << "k460 device: jobs in " << settings.jobsFolder.string() << "\n"
            << "k460 device: commands at " << device.url() << "upcmd.cgi, data at " << device.url()
            << "updata.cgi; Ctrl-C stops\n";
  // A raw port of 0 after Start is taken to mean that no raw listener runs, so the line is printed
  // only when one does.
  if (device.rawPort()) std::cout << "k460 device: PJL/PCL XL print jobs on raw port " << device.rawPort() << "\n";
  // Flushed so the lines reach a pipe or file before sigwait blocks the thread indefinitely.
  std::cout << std::flush;
  int signal = 0;
  // Returns once SIGINT or SIGTERM is pending. Which of the two arrived is stored in `signal`, but
  // both lead to the same stop.
  sigwait(&stopSignals, &signal);
  device.Stop();
  std::cout << "k460 device: stopped\n";
  return 0;
}

K460_COMMAND("device", "Run the emulated K-410/460 device on 127.0.0.1", [](CLI::App& app) -> std::function<int()> {
  // Held by a shared pointer because CLI11 fills the fields after this lambda returns, and the
  // returned runner must still see them.
  auto options = std::make_shared<DeviceOptions>();
  app.add_option("--port", options->port, "HTTP port (default: a free one, printed)")->check(CLI::Range(0, 65535));
  app.add_option("--dir", options->folder, "Jobs folder (default: <machine root>/device)");
  app.add_option("--fault", options->faults,
                 "Fault to answer with, KIND[=VALUE][@TARGET][*TIMES]: busy, refuse, retry, nocode, noserviceid, "
                 "badcode, badserviceid, drop, delay, garbage, huge, httperror, wrongtype (repeatable)");
  app.add_option("--fax-users", options->users, "Users in the fax user list")->check(CLI::Range(0, 1000));
  app.add_option("--raw-port", options->rawPort,
                 "Take PJL/PCL XL print jobs on this TCP port, as a network printer on port 9100 does (0: a free "
                 "one, printed; default: none)")
      ->check(CLI::Range(0, 65535));
  return [options] { return RunDevice(*options); };
});

}  // namespace
