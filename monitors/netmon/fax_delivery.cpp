#include "monitors/netmon/fax_delivery.h"

#include <cstdio>

#include "monitors/common/device_commands.h"
#include "monitors/netmon/device_exchange.h"
#include "monitors/netmon/exchange_objects.h"
#include "monitors/netmon/job_files.h"
#include "monitors/netmon/monitor_state.h"
#include "monitors/netmon/tiff_document.h"
#include "monitors/netmon/user_session.h"
#include "platform/files/files.h"
#include "platform/process/process.h"
#include "platform/sync/sync.h"
#include "platform/ui/ui.h"

namespace netmon {
namespace {

using namespace k460::command;

constexpr char16_t kBrowserProgram[] = u"qtxweb.exe";
// The program's window class, in the spelling this search has always used:
// classes match without regard to case.
constexpr char16_t kBrowserWindowClass[] = u"QtxwebWndClass";
constexpr DWORD kShellStartWaitMs = 500;
constexpr DWORD kShellAddressWaitMs = 100;
// ShellExecute results below this are failures.
constexpr INT_PTR kShellFirstSuccess = 32;

std::u16string SystemProgramPath(const char16_t* program) {
  WCHAR folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return program;
  return std::u16string(folder, length) + u"\\" + program;
}

bool ShellStarts(const std::u16string& program, const std::u16string& arguments) {
  const HINSTANCE result = ShellExecuteW(nullptr, u"open", program.c_str(),
                                         arguments.empty() ? nullptr : arguments.c_str(), nullptr, SW_HIDE);
  return reinterpret_cast<INT_PTR>(result) >= kShellFirstSuccess;
}

}  // namespace

std::u16string FaxLoginAddress(std::u16string_view address, WORD httpPort, std::uint32_t serviceId) {
  char tail[64];
  std::snprintf(tail, sizeof tail, ":%u/FAXLOGIN.HTM?SERVICE=%08x", static_cast<unsigned>(httpPort),
                static_cast<unsigned>(serviceId));
  std::u16string text = u"http://";
  text += address;
  for (const char* c = tail; *c; ++c) text += static_cast<char16_t>(*c);
  return text;
}

BOOL SendFaxData(IniJob& job, DWORD pages) {
  TiffDocument& document = *job.document;
  // The commands speak of the job's first page: its kind and fax fields.
  job.command.devId = document.firstInfo().DevId;
  job.command.bmpRotate = 0;
  job.command.header = document.firstHeader();
  job.command.faxFileBytes = document.CloseAndMeasure();
  const std::u16string file = document.Release();
  BOOL result = FALSE;
  {
    ExchangeObjects objects(job, kPortIdNetwork);
    if (!objects.ok()) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } else {
      result = SendPrintCommand(job, kCmdCreateFax, kPortIdNetwork, pages) &&
               SendData(job, kPortIdNetwork, pages, file);
    }
  }
  const DWORD error = GetLastError();
  // The fax file goes even while tracing: the device has it, or never will.
  DeleteJobFile(file, false);
  SetLastError(error);
  return result;
}

BOOL StartFaxBrowser(const std::u16string& address) {
  if (IsXpOrLater() && StartUserProgram(kBrowserProgram, address, false).started) return TRUE;
  const std::u16string program = SystemProgramPath(kBrowserProgram);
  // The resident program first, unless its window is already there; then
  // the address handed to it.
  if (!FindWindowW(kBrowserWindowClass, nullptr)) {
    if (!ShellStarts(program, u"")) return FALSE;
    Sleep(kShellStartWaitMs);
  }
  if (!ShellStarts(program, address)) return FALSE;
  Sleep(kShellAddressWaitMs);
  return TRUE;
}

}  // namespace netmon
