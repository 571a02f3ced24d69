/*
 * Page files are created with exclusive, create-new access, written in full or failed, and read
 * back in 500-byte pieces through the printer stream's staging buffer.
 */
#include "driver/pcl/printer_common/nt/pclxl/xlstore_files.h"

#include "driver/pcl/printer_common/nt/pclxl/xlsink.h"
#include "driver/pcl/printer_common/nt/pclxl/xlstore_folder.h"
#include "platform/files/files.h"

namespace {

constexpr DWORD kReadPiece = 500;

}  // namespace

HANDLE CreateBooklet_Reverse_File(const std::u16string& name) {
  return CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kPageFileAttributes, nullptr);
}

BOOL UpdateBooklet_Reverse_File(HANDLE hFile, const BYTE* pData, DWORD cbData) {
  DWORD written = 0;
  if (!WriteFile(hFile, pData, cbData, &written, nullptr)) return FALSE;
  // WriteFile can succeed yet write fewer bytes; that case is reported as a full disk.
  if (written == cbData) return TRUE;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

BOOL SendPageFileToPrinter(const std::u16string& name, StagingBuffer* pStaging, HANDLE hPrinter) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  BYTE piece[kReadPiece];
  BOOL ok = TRUE;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, piece, kReadPiece, &read, nullptr)) {
      ok = FALSE;
      break;
    }
    if (read == 0) break;
    if (!StreamWritePrinter(pStaging, hPrinter, piece, read, nullptr)) {
      ok = FALSE;
      break;
    }
  }
  // Saved so that closing and deleting cannot overwrite the read or write error; a file that
  // failed to send is kept for the store to remove.
  DWORD error = GetLastError();
  CloseHandle(file);
  if (ok) DeleteFileW(name.c_str());
  SetLastError(error);
  return ok;
}
