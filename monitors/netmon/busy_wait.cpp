#include "monitors/netmon/busy_wait.h"

#include <algorithm>
#include <string>

#include "platform/base/base.h"
#include "platform/base/text.h"
#include "platform/monitor/monitor.h"
#include "platform/spooler/spooler.h"

namespace netmon {
namespace {

// Sets the port's status text as a warning; "" clears it.
void ShowPortStatus(const IniPort* port, const std::string& text) {
  if (!port || !port->pName) return;
  const DWORD error = GetLastError();
  std::u16string status = k460::Utf8ToUtf16(text);
  PORT_INFO_3W info{0, status.empty() ? nullptr : status.data(), status.empty() ? 0 : PORT_STATUS_TYPE_WARNING};
  SetPortW(nullptr, port->pName, 3, reinterpret_cast<LPBYTE>(&info));
  SetLastError(error);
}

}  // namespace

BusyWait::BusyWait(IniJob& job) : job_(job) {}

BusyWait::~BusyWait() {
  if (shown_) ShowPortStatus(job_.pIniPort, "");
}

bool BusyWait::Pause(const std::function<bool()>& mayGoOn) {
  const ULONGLONG now = GetTickCount64();
  if (answers_++ == 0) {
    since_ = now;
  } else {
    // From the second busy answer on: a device that is merely warming up
    // never shows up here.
    ShowPortStatus(job_.pIniPort, "device busy, waiting since " + std::to_string((now - since_) / 1000) + " s");
    shown_ = true;
  }
  for (DWORD waited = 0; waited < kBusyWaitMs;) {
    if (!mayGoOn()) return false;
    const DWORD step = std::min(kBusyCheckMs, kBusyWaitMs - waited);
    Sleep(step);
    waited += step;
  }
  return true;
}

}  // namespace netmon
