// Which process a temporary file belongs to. A file made in the machine's
// temporary folder (by GetTempFileNameW, or by CreateFileW creating it
// there), or made anywhere by CreateFileW with FILE_ATTRIBUTE_TEMPORARY, is
// claimed by the process that made it until it is deleted or the
// process ends normally. A process that dies instead (killed, crashed)
// leaves its claims behind: its files are then known as left by a dead job,
// and whoever finds them may remove them, while the files of live processes
// cannot be deleted by anyone else.
//
// Claims live in <root>/run: each process that claims holds its lock file
// "<pid>-<nonce>.lock" locked (flock) for its whole life and keeps one entry
// per claimed file, named after the file's device and inode and holding its
// path, in the folder "<pid>-<nonce>". A process ending normally removes
// both; a lock file nobody holds belongs to a dead process.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace k460 {

enum class FileClaim {
  None,   // nobody claims it (made elsewhere, or kept on purpose)
  Own,    // this process claims it
  Live,   // another live process claims it
  Dead,   // only processes that died claim it
};

// Records that this process is about to make `path`, before it exists, so
// that the file is claimed even if the process dies before ClaimFile; and
// takes that back when the file could not be made.
void PendClaim(const std::filesystem::path& path);
void DropPendingClaim(const std::filesystem::path& path);
// Records that this process made `path` (which exists).
void ClaimFile(const std::filesystem::path& path);

// Who claims the file `path`, of which `st` is the stat.
FileClaim ClaimOf(const std::filesystem::path& path, const struct stat& st);

// The file `path` (of which `st` was the stat) is gone: this process's
// claim and those of dead processes are dropped.
void DropClaims(const std::filesystem::path& path, const struct stat& st);

}  // namespace k460
