/*
 * Runs `k460 device` as a child process through posix_spawn, with its standard output piped back
 * and an environment whose K460_ROOT names the given root. Start reads the child's first line to
 * learn its port, CpuSeconds reads its times from /proc while it runs, and Stop sends SIGTERM,
 * reaps it and closes the pipe. Stop does nothing once pid_ is zero, so it may be called again
 * from the destructor.
 */
#include "bench/netmon/device_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <vector>

extern char** environ;

namespace bench {
namespace {

// The environment of this process with K460_ROOT set to `root`.
std::vector<std::string> EnvironmentWithRoot(const std::filesystem::path& root) {
  std::vector<std::string> env;
  // Any inherited K460_ROOT entry is dropped, so the child sees only the one appended below.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "K460_ROOT=", 10) != 0) env.emplace_back(*e);
  env.push_back("K460_ROOT=" + root.string());
  return env;
}

// The pointers point into `strings`, which must outlive the result; the trailing nullptr ends the
// array as posix_spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::filesystem::path K460BesideThisProgram() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "k460";
}

std::string DeviceProcess::Start(const std::filesystem::path& k460, const std::filesystem::path& root,
                                 const std::filesystem::path& jobsFolder) {
  int out[2];
  if (pipe(out) != 0) return "cannot make a pipe: " + std::string(std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {k460.string(), "device", "--port", "0", "--dir", jobsFolder.string()};
  std::vector<std::string> env = EnvironmentWithRoot(root);
  auto argv = Pointers(args), envp = Pointers(env);
  const int spawned = posix_spawn(&pid_, k460.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that fgets sees end of file, instead of blocking, if the
  // device exits before writing.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    pid_ = 0;
    return "cannot start " + k460.string() + ": " + std::strerror(spawned);
  }
  // "k460 device: listening on http://127.0.0.1:PORT/ (port PORT)" comes first.
  // The pipe stays open until the device ends, so its few later lines find
  // a reader.
  output_ = fdopen(out[0], "r");
  char line[512] = {};
  // Captures the digits of "(port N)": "(port 8123)" gives 8123.
  static const std::regex listening(R"(\(port (\d+)\))");
  std::cmatch match;
  if (std::fgets(line, sizeof line, output_) && std::regex_search(line, match, listening))
    port_ = static_cast<unsigned>(std::stoul(match[1].str()));
  if (port_) return "";
  // port_ still zero means no line or no match; Stop ends the child and closes the pipe.
  Stop();
  return "the device did not say where it listens (\"" + std::string(line) + "\")";
}

double DeviceProcess::CpuSeconds() const {
  if (!pid_) return 0;
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
  if (!stat) return 0;
  char text[1024] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  // Fields after the command's closing parenthesis: state is the 3rd field,
  // user and system time the 14th and 15th.
  const char* rest = std::strrchr(text, ')');
  if (!got || !rest) return 0;
  unsigned long long user = 0, system = 0;
  if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2) return 0;
  // Ticks become seconds: 250 ticks at 100 per second give 2.5.
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void DeviceProcess::Stop() {
  if (!pid_) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Reaping the child keeps it from lingering as a zombie.
  waitpid(pid_, &status, 0);
  pid_ = 0;
  if (output_) std::fclose(output_);
  output_ = nullptr;
}

}  // namespace bench
