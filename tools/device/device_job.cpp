/*
 * Text helpers for jobs: the service id as eight uppercase hex digits, the name the device reports
 * for a job state, and numbered file names.
 */
#include "tools/device/device_job.h"

#include <cstdio>

namespace k460::device {

std::string ServiceIdText(std::uint32_t id) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  // Filled from the right, four bits a digit: 0x1A2B gives 00001A2B.
  for (int i = 7; i >= 0; --i, id >>= 4) text[static_cast<std::size_t>(i)] = kDigits[id & 0xF];
  return text;
}

std::string_view JobStateName(JobState state) {
  switch (state) {
    case JobState::Open: return "PROCEEDING";
    case JobState::Completed: return "COMPLETED";
    case JobState::Failed: return "FAILED";
  }
  return "";
}

std::string NumberedFile(const char* stem, int number, const char* extension) {
  char text[48];
  std::snprintf(text, sizeof text, "%s-%03d.%s", stem, number, extension);
  return text;
}

}  // namespace k460::device
