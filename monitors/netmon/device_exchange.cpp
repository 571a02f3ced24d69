/*
 * Carries one job's commands and page uploads to the device: every step checks the printer and
 * job, fills the job's command object, posts it through the command library and parses the answer.
 * Before posting, SendPrintCommand (except for END) and SendData wait out a busy printer by asking
 * GETSTATUS; on a busy answer to the post itself they start over, with fax jobs pausing in the
 * BusyWait instead. A failed post marks the job JOB_NETWORK_FAILED, an offline printer
 * JOB_PRINTER_OFFLINE, and an accepted CREATE or ADD marks JOB_DEVICE_CREATED so that END is sent
 * later.
 */
#include "monitors/netmon/device_exchange.h"

#include <charconv>
#include <cstdio>

#include "monitors/netmon/busy_wait.h"
#include "monitors/netmon/debug_trace.h"
#include "monitors/netmon/printer_check.h"
#include "platform/base/text.h"
#include "platform/net/net.h"
#include "platform/registry/registry.h"

namespace netmon {
namespace {

using namespace k460::command;

constexpr char kCommandCgi[] = "upcmd.cgi";
constexpr char kDataCgi[] = "updata.cgi";
constexpr char16_t kCommonKey[] = u"Software\\Velkaro\\Ar+Vento\\Common";
constexpr WORD kDefaultHttpPort = 80;

bool IsFaxJob(const IniJob& job) {
  return job.command.devId == k460::pagestream::PI_DEVID_FAX || job.command.devId == k460::pagestream::PI_DEVID_FAX2;
}

// Used only for trace text; an unknown command number traces as "?".
const char* CommandName(int command) {
  switch (command) {
    case kCmdCreate: return "CREATE";
    case kCmdAdd: return "ADD";
    case kCmdEnd: return "END";
    case kCmdGetStatus: return "GETSTATUS";
    case kCmdCreateFax: return "CREATE FAX";
    case kCmdData: return "DATA";
  }
  return "?";
}

void Trace(const IniJob& job, const std::string& text) {
  if (job.Tracing()) TraceLine(job.pIniPort, k460::Utf8ToUtf16(text));
}

// Lets a failing path set its reason and return in one expression; in the bool helpers FALSE
// converts to false.
BOOL Refuse(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The printer and job checks in front of each step. `endGoesOn`: a job
// being deleted still gets its END.
bool PrinterAllows(IniJob& job, bool endGoesOn) {
  switch (CheckPrinter(job.hPrinter, job.JobId)) {
    case kPrinterOffline:
      // The flag is set as well as the error, so the job records that the printer, not the
      // exchange, stopped it.
      job.status |= JOB_PRINTER_OFFLINE;
      Trace(job, "printer offline");
      SetLastError(ERROR_NOT_READY);
      return false;
    case kJobDeleted:
      if (endGoesOn) return true;
      Trace(job, "job deleted");
      SetLastError(ERROR_PRINT_CANCELLED);
      return false;
    case kPrinterReady:
      break;
  }
  return true;
}

// Posts the command object to `cgi`. A failed post marks the job: the
// rest of its data is swallowed and it is cancelled. A failed post always
// fails the exchange, whatever code the library gives for it.
bool Post(IniJob& job, const char* cgi, int command) {
  const CommandLibrary& library = *job.commands;
  // The port is read from the registry for every post, so a changed setting applies from the next
  // post on.
  const WORD httpPort = GetHttpPortNoFromReg(job.pIniPort);
  if (library.MnetPostFile(job.hNet, httpPort, cgi, job.hCmd)) return true;
  const DWORD error = library.MnetGetLastError(job.hNet);
  job.status |= JOB_NETWORK_FAILED;
  Trace(job, std::string(CommandName(command)) + ": post failed, error " + std::to_string(error));
  // A library error of zero would leave the failure without a reason, so ERROR_GEN_FAILURE is set
  // in its place.
  SetLastError(error != 0 ? error : ERROR_GEN_FAILURE);
  return false;
}

// The answer code of the last post, or -1 (last error set).
int Answer(IniJob& job, int command, int portId, int* error) {
  *error = 0;
  const int code = ParseResponse(*job.commands, job.hCmd, &job.command, command, portId, error);
  Trace(job, std::string(CommandName(command)) + ": answer " + std::to_string(code) +
                 (code < 0 ? ", error " + std::to_string(*error) : std::string()));
  // Every negative code, whatever its detail in *error, becomes ERROR_INVALID_DATA for the caller.
  if (code < 0) SetLastError(ERROR_INVALID_DATA);
  return code;
}

// Asks the device's state until it is not busy: true once it answers 600.
// Busy answers pause through `wait`, which ends early when the job is
// deleted or the printer goes offline.
bool WaitWhileBusy(IniJob& job, int portId, BusyWait& wait) {
  for (;;) {
    // Checked on every round, so a job deleted or a printer set offline during a long busy spell
    // ends the loop at the next query.
    if (!PrinterAllows(job, false)) return false;
    // A build result other than the one expected for GETSTATUS means the command object could not
    // be filled.
    if (SetCommandData(*job.commands, job.hCmd, job.command, kCmdGetStatus, portId, 0) !=
        ExpectedBuildResult(kCmdGetStatus))
      return Refuse(ERROR_INVALID_DATA);
    if (!Post(job, kCommandCgi, kCmdGetStatus)) return false;
    int error = 0;
    const int code = Answer(job, kCmdGetStatus, portId, &error);
    if (code == kAnswerAccepted) return true;
    // An unparsable answer keeps the ERROR_INVALID_DATA set by Answer; any other code that is
    // neither accepted nor busy is ERROR_INVALID_PRINTER_COMMAND.
    if (!IsBusyAnswer(code)) return code < 0 ? false : Refuse(ERROR_INVALID_PRINTER_COMMAND);
    if (!wait.Pause([&] { return PrinterAllows(job, false); })) return false;
  }
}

}  // namespace

BOOL SendPrintCommand(IniJob& job, int command, int portId, DWORD pages) {
  // All three objects must exist before anything is posted.
  if (!job.commands || !job.hCmd || !job.hNet) return Refuse(ERROR_INVALID_PARAMETER);
  const bool end = command == kCmdEnd;
  BusyWait wait(job);
  for (;;) {
    if (!PrinterAllows(job, end)) return FALSE;
    // END and fax jobs skip the status wait; END also passes the printer check for a deleted job,
    // so a job the device holds is still closed.
    if (!IsFaxJob(job) && !end && !WaitWhileBusy(job, portId, wait)) return FALSE;
    for (;;) {
      // Checked again because the status wait can have taken many pauses.
      if (!PrinterAllows(job, end)) return FALSE;
      if (SetCommandData(*job.commands, job.hCmd, job.command, command, portId, pages) !=
          ExpectedBuildResult(command))
        return Refuse(ERROR_INVALID_DATA);
      if (!Post(job, kCommandCgi, command)) return FALSE;
      int error = 0;
      const int code = Answer(job, command, portId, &error);
      const bool opens = command == kCmdCreate || command == kCmdAdd;
      if (code < 0) {
        // The device answered, so it may well hold the job: END is owed.
        if (opens && error >= kErrorCodeNotNumber && error <= kErrorServiceIdNotNumber)
          job.status |= JOB_DEVICE_CREATED;
        return FALSE;
      }
      if (code == kAnswerAccepted) {
        if (opens) job.status |= JOB_DEVICE_CREATED;
        return TRUE;
      }
      // A CREATE answered with kAnswerCreateAgain is rebuilt and posted again at once, without a
      // new status wait.
      if (code == kAnswerCreateAgain && command == kCmdCreate) continue;
      if (IsBusyAnswer(code) && (opens || command == kCmdCreateFax)) {
        // Printers pass the status wait again; a fax job has none, so it
        // waits here rather than asking again at once.
        if (IsFaxJob(job) && !wait.Pause([&] { return PrinterAllows(job, false); })) return FALSE;
        // Leaving the inner loop sends the outer loop round: a printer check and, for printers,
        // the status wait before the command is posted again.
        break;
      }
      // A busy answer to END or to any other command not handled above, and every other unexpected
      // code, fails the command.
      return Refuse(ERROR_INVALID_PRINTER_COMMAND);
    }
  }
}

BOOL SendData(IniJob& job, int portId, DWORD pages, const std::u16string& fileName) {
  if (!job.commands || !job.hCmd || !job.hNet) return Refuse(ERROR_INVALID_PARAMETER);
  // The name is converted once, outside the retry loop, since the upload names the file in the
  // ANSI code page.
  const std::string ansiName = ToAnsi(fileName);
  BusyWait wait(job);
  for (;;) {
    if (!PrinterAllows(job, false)) return FALSE;
    if (!IsFaxJob(job) && !WaitWhileBusy(job, portId, wait)) return FALSE;
    // Checked again after the status wait, which can have taken many pauses.
    if (!PrinterAllows(job, false)) return FALSE;
    if (!SetUploadData(*job.commands, job.hCmd, job.command, portId, pages, ansiName))
      return Refuse(ERROR_INVALID_DATA);
    if (!Post(job, kDataCgi, kCmdData)) return FALSE;
    int error = 0;
    const int code = Answer(job, kCmdData, portId, &error);
    if (code == kAnswerAccepted) return TRUE;
    if (!IsBusyAnswer(code)) return code < 0 ? FALSE : Refuse(ERROR_INVALID_PRINTER_COMMAND);
    // Printers go straight back to the status wait, which does their pausing; only fax jobs pause
    // here.
    if (IsFaxJob(job) && !wait.Pause([&] { return PrinterAllows(job, false); })) return FALSE;
  }
}

WORD GetHttpPortNoFromReg(const IniPort*) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCommonKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return kDefaultHttpPort;
  BYTE data[260] = {};
  // One WCHAR is held back from the size, so the zeroed buffer keeps a terminator even when the
  // stored text fills it.
  DWORD type = 0, size = sizeof data - sizeof(WCHAR);
  const LONG read = RegQueryValueExW(key, u"HttpPort", nullptr, &type, data, &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return kDefaultHttpPort;
  const std::string text = k460::Utf16ToUtf8(k460::WideView(reinterpret_cast<const WCHAR*>(data)));
  // Leading spaces are skipped and from_chars stops at the first non-digit: " 8080" and "8080 x"
  // give 8080, while "0", "70000", "-1" or no digits give 80.
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return kDefaultHttpPort;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
  if (ec != std::errc() || value == 0 || value > 0xFFFF) return kDefaultHttpPort;
  (void)end;
  return static_cast<WORD>(value);
}

std::string GetMyIPAddress() {
  WCHAR name[256] = {};
  // GetHostNameW answers nonzero on failure; then, as when resolution fails, the address is "".
  if (GetHostNameW(name, 256) != 0) return {};
  PADDRINFOW found = nullptr;
  if (GetAddrInfoW(name, nullptr, nullptr, &found) != 0 || !found) return {};
  const ULONG address = found->ai_addr ? found->ai_addr->sin_addr.S_addr : 0;
  FreeAddrInfoW(found);
  const auto* octets = reinterpret_cast<const BYTE*>(&address);  // network byte order
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
  return text;
}

std::string ToAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The first call measures and the second converts; passing the length means no terminator is
  // counted or written, and a failed measure gives "".
  const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
  return out;
}

}  // namespace netmon
