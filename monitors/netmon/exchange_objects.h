// The command and network objects of one exchange with the device (a
// page's commands and upload, END, or a fax's CREATE FAX and upload), made
// for the job's port and released on every path.
#pragma once

#include "monitors/common/command_keys.h"
#include "monitors/netmon/device_exchange.h"
#include "monitors/netmon/job_record.h"

namespace netmon {

class ExchangeObjects {
 public:
  ExchangeObjects(IniJob& job, int portId) : job_(job) {
    const k460::command::CommandLibrary& library = *job.commands;
    job.hCmd = library.McmdCreateCommandObject(k460::command::kCommandKeyTable);
    if (portId == k460::command::kPortIdNetwork && job.hCmd) {
      job.hNet = library.MnetCreateNetworkObject(ToAnsi(job.pIniPort->szIpAddress).c_str());
    }
    ok_ = job.hCmd && (portId != k460::command::kPortIdNetwork || job.hNet);
  }
  ~ExchangeObjects() {
    const DWORD error = GetLastError();
    if (job_.hNet) job_.commands->MnetDeleteNetworkObject(job_.hNet);
    if (job_.hCmd) job_.commands->McmdDeleteCommandObject(job_.hCmd);
    job_.hNet = job_.hCmd = nullptr;
    SetLastError(error);
  }
  bool ok() const { return ok_; }

 private:
  IniJob& job_;
  bool ok_ = false;
};

}  // namespace netmon
