// The conversation with the device over the network for one job: commands
// posted to "upcmd.cgi" and page files to "updata.cgi", with the waits of a
// busy device (busy_wait.h), and the settings the posts need (the device's
// HTTP port and this computer's address). The caller has made the job's
// command object (hCmd) and network object (hNet).
#pragma once

#include <string>

#include "monitors/netmon/job_record.h"

namespace netmon {

// The full exchange of `command` (see device_commands.h): TRUE when
// the device accepted it. Sets JOB_PRINTER_OFFLINE, JOB_NETWORK_FAILED and
// JOB_DEVICE_CREATED as the exchange finds.
BOOL SendPrintCommand(IniJob& job, int command, int portId, DWORD pages);

// The upload of `fileName` as the job's page number `pages`: TRUE when the
// device took it.
BOOL SendData(IniJob& job, int portId, DWORD pages, const std::u16string& fileName);

// The device's HTTP port: "HttpPort" of HKLM "Software\Velkaro\Ar+Vento\Common"
// as decimal text; 80 when missing or not a port number.
WORD GetHttpPortNoFromReg(const IniPort* port);

// This computer's IPv4 address as dotted text: the first address that name
// resolution gives for its own host name; "" when that fails.
std::string GetMyIPAddress();

// `text` in the ANSI code page.
std::string ToAnsi(std::u16string_view text);

}  // namespace netmon
