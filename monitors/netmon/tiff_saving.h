// The end of a TIFF job: the job's multi-page TIFF file offered to the user
// for saving, into the folder an installer of the TIFF maker chose, through
// the user-session program's save dialog.
#pragma once

#include <string>

#include "monitors/netmon/job_record.h"

namespace netmon {

// Where the TIFF maker keeps its files: "PrintFolder" of HKLM
// "SOFTWARE\Velkaro\AR+Vento2 TiffMaker". When the key cannot be opened the
// user is told which key is missing (through `port`'s way of showing
// messages); when the folder cannot be read, the monitor's temporary folder.
std::u16string GetTiffSaveFolderPathFromReg(const IniPort* port);

// Offers `tiffFile` for saving and deletes it afterwards (a copy saved
// under its own name in its own folder is the file itself, and stays).
// TRUE when the save dialog was shown.
BOOL SaveTiff(IniJob& job, const std::u16string& tiffFile);

}  // namespace netmon
