// The page files of the page store: made, written, and sent to the printer
// (and then removed) one at a time. Every failure answers FALSE or no
// handle with the reason in the last error.
#pragma once

#include <string>

#include "driver/pcl/printer_common/nt/pclxl/xlstream.h"

// A new page file for writing; fails when the name is taken.
HANDLE CreateBooklet_Reverse_File(const std::u16string& name);

// All cbData bytes into the file; a short write counts as a full disk.
BOOL UpdateBooklet_Reverse_File(HANDLE hFile, const BYTE* pData, DWORD cbData);

// The file's bytes in pieces of 500 through the staging buffer to the
// printer; the file is removed once it is sent.
BOOL SendPageFileToPrinter(const std::u16string& name, StagingBuffer* pStaging, HANDLE hPrinter);
