// The system's texts for the error codes the platform sets, and
// FormatMessageW over them.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/base.h"
#include "platform/base/text.h"

namespace {

// ErrorText pairs a code with its UTF-8 text. The text becomes UTF-16 only when a message is asked
// for.
struct ErrorText {
  DWORD code;
  const char* text;
};

// The table has one entry per code, and each text ends with a period but no line end. The order
// does not matter because lookup scans every entry; a duplicated code would answer with its first
// entry.
constexpr ErrorText kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_PRINT_CANCELLED, "Your file waiting to be printed was deleted."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_INVALID_LEVEL, "The system call level is not correct."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid program library."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_PIPE_BUSY, "All pipe instances are busy."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
    {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for this message number."},
    {ERROR_PIPE_CONNECTED, "There is a process on other end of the pipe."},
    {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_BADDB, "The configuration registry database is corrupt."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_INVALID_MSGBOX_STYLE, "Invalid message box style."},
    {ERROR_INVALID_USER_BUFFER, "The supplied user buffer is not valid for the requested operation."},
    {ERROR_UNKNOWN_PORT, "The specified port is unknown."},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "The printer driver is unknown."},
    {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
    {ERROR_PRINTER_ALREADY_EXISTS, "The printer already exists."},
    {ERROR_INVALID_PRINTER_COMMAND, "The printer command is invalid."},
    {ERROR_INVALID_DATATYPE, "The specified datatype is invalid."},
    {ERROR_INVALID_ENVIRONMENT, "The environment specified is invalid."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file."},
    {ERROR_RESOURCE_LANG_NOT_FOUND, "The specified resource language ID cannot be found in the image file."},
    {ERROR_UNKNOWN_PRINT_MONITOR, "The specified print monitor is unknown."},
    {ERROR_PRINTER_DRIVER_IN_USE, "The specified printer driver is currently in use."},
    {ERROR_SPL_NO_STARTDOC, "No StartDocPrinter call was issued."},
    {ERROR_PRINT_MONITOR_ALREADY_INSTALLED, "The specified print monitor has already been installed."},
    {ERROR_INVALID_PRINT_MONITOR, "The specified print monitor does not have the required functions."},
    {ERROR_PRINT_MONITOR_IN_USE, "The specified print monitor is currently in use."},
    {ERROR_PRINTER_HAS_JOBS_QUEUED, "The requested operation is not allowed when there are jobs queued to the printer."},
};

// TextOf scans the table linearly and returns nullptr for a code it does not list (7, for one),
// which FormatMessageW turns into ERROR_MR_MID_NOT_FOUND.
const char* TextOf(DWORD code) {
  for (const ErrorText& entry : kTexts)
    if (entry.code == code) return entry.text;
  return nullptr;
}

// Fail records the reason and returns 0, the failure result. A found text can never yield 0, since
// it has at least its "\r\n".
DWORD Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

K460_API DWORD FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPWSTR lpBuffer, DWORD nSize,
                              void*) {
  // These are the only flags taken. Anything else, or a missing FORMAT_MESSAGE_FROM_SYSTEM, fails
  // before any lookup.
  constexpr DWORD kTaken = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                           FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK;
  // Only the system's texts are known here, and they have no inserts.
  if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || (dwFlags & ~kTaken) || !lpBuffer) return Fail(ERROR_INVALID_PARAMETER);
  const char* text = TextOf(dwMessageId);
  if (!text) return Fail(ERROR_MR_MID_NOT_FOUND);
  // The line end is part of the result. "Access is denied." has 17 characters, so the message has
  // 19 and needs 20 with its terminator.
  const std::u16string message = k460::Utf8ToUtf16(text) + u"\r\n";
  const DWORD length = static_cast<DWORD>(message.size());
  LPWSTR out = lpBuffer;
  // When allocating, the buffer holds at least the text and its terminator, or nSize characters if
  // that is larger. With nSize 0, the access-denied text gets 20 characters.
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    const SIZE_T chars = std::max<SIZE_T>(length + 1, nSize);
    out = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, chars * sizeof(char16_t)));
    if (!out) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    *reinterpret_cast<LPWSTR*>(lpBuffer) = out;
  } else if (nSize < length + 1) {
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  // The copy takes the terminator too, so the buffer is a complete string even though the count
  // leaves the terminator out.
  std::memcpy(out, message.c_str(), (length + 1) * sizeof(char16_t));
  return length;
}

namespace k460 {

// ErrorMessage builds a one-line message of the form "Access is denied (error 5)", or just "error
// N" when the code has no text. The caller's last error is left as it was.
std::string ErrorMessage(DWORD error) {
  const DWORD last = GetLastError();  // a message is made on the way out of a failure: keep its code
  // A text that did not fit in 512 characters would make FormatMessageW return 0, and only the
  // code would be reported.
  char16_t text[512];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, sizeof text / sizeof text[0], nullptr);
  // FormatMessageW may have set the last error (ERROR_MR_MID_NOT_FOUND for an unknown code), so
  // the saved value is put back.
  SetLastError(last);
  const std::string code = "error " + std::to_string(error);
  if (!length) return code;
  std::string message = Utf16ToUtf8(std::u16string_view(text, length));
  // Trailing line-end characters and periods are stripped so the code can follow in parentheses:
  // "Access is denied.\r\n" becomes "Access is denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message + " (" + code + ")";
}

}  // namespace k460
