// What arrives on the device's raw port (the "9100" face of a network
// printer): a byte stream of print jobs, each begun by a Universal Exit
// Language sequence and PJL lines, the last of which names the language
// of the data that follows (ENTER LANGUAGE). The device reads PJL itself;
// the page description is handed to the interpreter of its language.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace k460::device {

inline constexpr std::string_view kUel = "\x1B%-12345X";

struct PdlJob {
  std::string language;  // "PCLXL", "PCL", or "" when no PJL named one
  std::string name;      // @PJL JOB NAME, else ""
  // @PJL SET and @PJL JOB settings as sent, in order (upper-case names).
  std::vector<std::pair<std::string, std::string>> settings;
  std::string bytes;     // the job from its first UEL on: PJL frame and data
};

// The jobs of a raw-port stream. A UEL-separated piece that enters a
// language begins a job; PJL-only pieces (JOB, EOJ, SET) belong to the job
// they come with. Data without PJL is taken as the language its first bytes
// show (a PCL XL stream header, or PCL's ESC E), else as unknown.
std::vector<PdlJob> SplitPdlJobs(std::string_view stream);

// The value of a setting (the last one sent), or "".
std::string PjlSetting(const PdlJob& job, std::string_view name);

}  // namespace k460::device
