// What the test monitors record, read by the tests through GetProcAddress.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

struct TestMonitorRecord {
  std::string events;                  // one line per call: "OpenPort TEST1:", "WritePort 7", ...
  std::string data;                    // the bytes WritePort took
  std::vector<std::u16string> ports;   // the ports it lists
  int deleteJobAfterWrites = -1;       // >= 0: delete the job through SetJobW after that many writes
  int writeLimit = 0;                  // > 0: take at most this many bytes a call
  bool failWrites = false;
  bool sawDeleting = false;            // GetJobW showed the job being deleted
  int startsWhileSpooling = 0;         // StartDocPorts that came while the application still wrote the job
  int failedWrites = 0;
};

using PFN_TestMonitorRecord = TestMonitorRecord* (*)();
// Wait until WritePort has taken `bytes` bytes in all, or until a line of
// the events holds `text`. False when that never comes: after half a
// minute, a guard against a test that would hang, not a measure of speed.
using PFN_TestMonitorWaitForData = bool (*)(std::size_t bytes);
using PFN_TestMonitorWaitForEvent = bool (*)(const char* text);
