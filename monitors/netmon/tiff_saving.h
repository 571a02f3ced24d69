// The end of a TIFF job: the job's multi-page TIFF file offered to the user
// for saving, into the folder an installer of the TIFF maker chose.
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
// Windows XP and later start the user-session program with the texts of
// the dialog; older systems, or when it cannot start, hand them to the
// resident program's window ("QtxWebWndClass") or else show the system's
// save dialog, copying the file to the name chosen. TRUE when saved (or
// handed to a program that saves it); FALSE when the person cancelled or
// the dialog or the copy failed, with `failure` saying which.
BOOL SaveTiff(IniJob& job, const std::u16string& tiffFile, std::string* failure);

}  // namespace netmon
