// The attributes a file or folder reports (GetFileAttributesW and the
// entries of FindFirstFileW).
#pragma once

#include <sys/stat.h>

#include <filesystem>

#include "platform/base/base.h"

namespace k460 {

// Folders report FILE_ATTRIBUTE_DIRECTORY. Files report
// FILE_ATTRIBUTE_ARCHIVE (as freshly written files do on Windows), plus
// FILE_ATTRIBUTE_READONLY when they cannot be written and
// FILE_ATTRIBUTE_TEMPORARY while a process claims them (file_claims.h).
DWORD AttributesOf(const std::filesystem::path& path, const struct stat& st);

}  // namespace k460
