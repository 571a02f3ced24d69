// A PCL XL job as the driver's tests compare it: one formatted line per
// item, read back with the PCL XL reader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pclxl_reader/pclxl_reader.h"

namespace xltest {

// One line per item of a job, as `k460 dump` prints it but without offsets:
// "UEL", "PJL @PJL SET ...", "HEADER ...", "BeginPage Orientation=ubyte(0) ...".
inline std::vector<std::string> Items(const std::string& bytes, bool expectComplete = true) {
  k460::pclxl::Job job = k460::pclxl::ParseJob(bytes);
  if (expectComplete && job.error) ADD_FAILURE() << k460::pclxl::FormatError(*job.error);
  std::vector<std::string> items;
  for (const auto& item : job.items) items.push_back(k460::pclxl::FormatItem(item).substr(10));
  return items;
}

// The items that begin with `prefix`, or the one that does.
inline std::vector<std::string> Matching(const std::vector<std::string>& items, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& item : items)
    if (item.compare(0, prefix.size(), prefix) == 0) found.push_back(item);
  return found;
}
inline std::string First(const std::vector<std::string>& items, const std::string& prefix) {
  auto found = Matching(items, prefix);
  return found.empty() ? "(none)" : found.front();
}

}  // namespace xltest
