/*
 * Derives Windows attributes from stat mode bits and the file's claim state; folders report only
 * the directory flag.
 */
#include "platform/files/file_attributes.h"

#include "platform/files/file_claims.h"
#include "platform/files/files.h"

namespace k460 {

DWORD AttributesOf(const std::filesystem::path& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  // Only the owner's write bit is checked.
  if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (ClaimOf(path, st) != FileClaim::None) attributes |= FILE_ATTRIBUTE_TEMPORARY;
  return attributes;
}

}  // namespace k460
