#include "platform/spooler/port_turns.h"

#include <algorithm>
#include <deque>
#include <map>

#include "platform/base/internal.h"
#include "platform/base/text.h"

namespace k460::spooler {
namespace {

// Port names are compared without regard to case, as the spooler does.
std::u16string Folded(std::u16string key) {
  for (char16_t& c : key)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return key;
}

// The jobs queued for each port, the one printing first. Guarded by the
// job table's lock, whose `changed` wakes the waiters.
std::map<std::u16string, std::deque<DWORD>>& Queues() {
  static auto* queues = new std::map<std::u16string, std::deque<DWORD>>();
  return *queues;
}

void Leave(const std::u16string& key, DWORD jobId) {
  auto& queue = Queues()[key];
  queue.erase(std::remove(queue.begin(), queue.end(), jobId), queue.end());
  if (queue.empty()) Queues().erase(key);
  Jobs().changed.notify_all();
}

}  // namespace

PortTurn::PortTurn(std::u16string key, const Job& job) : key_(Folded(std::move(key))), jobId_(job.id) {
  auto& t = Jobs();
  std::unique_lock lock(t.mutex);
  auto& queue = Queues()[key_];
  queue.push_back(jobId_);
  WaitOnClock(lock, t.changed,
              [&] { return Queues()[key_].front() == jobId_ || (job.status & JOB_STATUS_DELETING) != 0; }, INFINITE);
  held_ = Queues()[key_].front() == jobId_;
  if (!held_) Leave(key_, jobId_);
}

PortTurn::~PortTurn() {
  if (!held_) return;
  std::lock_guard lock(Jobs().mutex);
  Leave(key_, jobId_);
}

}  // namespace k460::spooler
