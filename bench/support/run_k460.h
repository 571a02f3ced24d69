// Running the built k460 from a benchmark: in a process of its own, its
// output thrown away, measured from the outside (wall time, peak resident
// size). K460_BENCH_K460=PATH measures another build's k460 instead.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace k460::bench {

struct Run {
  double seconds = 0;
  double peakMiB = 0;
  int exitCode = -1;
};

inline Run RunK460(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  const char* other = std::getenv("K460_BENCH_K460");
  std::string program = other ? other : std::string(K460_BENCH_BIN_DIR) + "/k460";
  argv.push_back(program.data());
  std::vector<std::string> copy = arguments;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) && std::freopen("/dev/null", "w", stderr)) execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMiB = usage.ru_maxrss / 1024.0;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace k460::bench
