#include "monitors/netmon/dead_job_files.h"

#include "platform/files/files.h"

namespace netmon {
namespace {

// The monitor's kinds of job file, by the prefix it gives their names.
bool IsJobFileName(std::u16string_view name) {
  static constexpr std::u16string_view kPrefixes[] = {u"Mmr", u"Fax", u"Tif", u"Rot", u"Bok", u"Tmp", u"18R",
                                                      u"Bmt", u"Prt", u"BKL"};
  for (auto prefix : kPrefixes)
    if (name.substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

int RemoveDeadJobFiles(const std::u16string& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((folder + u"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    // A temporary file that the platform can delete is no live job's: a
    // live one in another process answers a sharing violation. Files no
    // job holds any more (kept by the debug trace) are no temporary files.
    const std::u16string name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !(found.dwFileAttributes & FILE_ATTRIBUTE_TEMPORARY) ||
        !IsJobFileName(name))
      continue;
    if (DeleteFileW((folder + name).c_str())) ++removed;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return removed;
}

}  // namespace netmon
