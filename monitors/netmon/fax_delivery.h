// The end of a fax job: its TIFF document announced with CREATE FAX and
// uploaded as page 1, then the device's fax login page opened for the user
// through the user-session program, where the user completes the
// transmission.
#pragma once

#include <cstdint>
#include <string>

#include "monitors/netmon/job_record.h"

namespace netmon {

// "http://ADDRESS:PORT/FAXLOGIN.HTM?SERVICE=" and the service id as 8
// lower-case hexadecimal digits.
std::u16string FaxLoginAddress(std::u16string_view address, WORD httpPort, std::uint32_t serviceId);

// CREATE FAX with the document's size, then its upload as page `pages`;
// the file is deleted either way. TRUE when the device took both.
BOOL SendFaxData(IniJob& job, DWORD pages);

// Opens `address` in the user's session: the user-session program with the
// address on Windows XP and later; on older systems, or when that fails,
// the resident program started by the shell unless its window exists, then
// the program started by the shell with the address.
BOOL StartFaxBrowser(const std::u16string& address);

}  // namespace netmon
