// How shown messages are answered: queued answers first, then the host's or
// test's answerer, then the default. Reset whenever the machine changes.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/base/host.h"
#include "platform/base/text.h"
#include "platform/process/message_log.h"
#include "platform/process/message_policy.h"

namespace k460 {
namespace {

// One mutex guards the queue, the answerer and the environment flag together, so a queued answer
// is taken by only one message even across threads.
std::mutex gMutex;
std::deque<int> gQueue;
MessageAnswerer gAnswerer;
// Set on the first read and never cleared, not even by ResetMessagePolicy, so the environment's
// answers are queued once per process and do not return after a machine root change.
bool gEnvironmentRead = false;

// Splits on commas, trims spaces, drops an optional "ID" prefix in any case, then matches a name
// or up to nine digits; an empty or unknown item rejects the whole text. " idYes, 2" gives {IDYES,
// 2}, "yes,,no" gives nothing, and a trailing comma as in "yes," is accepted.
std::optional<std::vector<int>> ParseAnswers(std::string_view text) {
  static const std::pair<const char*, int> kNames[] = {{"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT},
                                                       {"RETRY", IDRETRY},   {"IGNORE", IDIGNORE}, {"YES", IDYES},
                                                       {"NO", IDNO},         {"FAILED", kAnswerFailed}};
  std::vector<int> answers;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item.empty()) return std::nullopt;
    if (EqualsNoCase(item.substr(0, 2), "ID")) item.remove_prefix(2);
    std::optional<int> answer;
    for (auto [name, value] : kNames)
      if (EqualsNoCase(item, name)) answer = value;
    // Nine digits at most keeps atoi within int range; a sign is not accepted, so the only
    // negative answer is "failed".
    if (!answer && item.find_first_not_of("0123456789") == std::string_view::npos && item.size() <= 9)
      answer = std::atoi(std::string(item).c_str());
    if (!answer) return std::nullopt;
    answers.push_back(*answer);
  }
  return answers;
}

// Called with gMutex held.
void ReadEnvironmentOnce() {
  if (gEnvironmentRead) return;
  gEnvironmentRead = true;
  // A malformed variable queues nothing and is not read again.
  if (const char* env = std::getenv("K460_MESSAGE_ANSWERS"); env && *env)
    if (auto answers = ParseAnswers(env)) gQueue.insert(gQueue.end(), answers->begin(), answers->end());
}

// Registered during static initialization, so every change of the machine root clears the queue
// and the answerer.
const bool gResetWithTheMachine = (OnMachineRootChange(ResetMessagePolicy), true);

}  // namespace

void SetMessageAnswerer(MessageAnswerer answerer) {
  std::lock_guard lock(gMutex);
  gAnswerer = std::move(answerer);
}

void QueueMessageAnswers(const std::vector<int>& answers) {
  std::lock_guard lock(gMutex);
  ReadEnvironmentOnce();
  gQueue.insert(gQueue.end(), answers.begin(), answers.end());
}

bool QueueMessageAnswersFromText(std::string_view text) {
  auto answers = ParseAnswers(text);
  if (!answers) return false;
  QueueMessageAnswers(*answers);
  return true;
}

std::size_t QueuedMessageAnswerCount() {
  std::lock_guard lock(gMutex);
  ReadEnvironmentOnce();
  return gQueue.size();
}

void ResetMessagePolicy() {
  std::lock_guard lock(gMutex);
  gQueue.clear();
  gAnswerer = nullptr;
}

// A queued answer is consumed even when it is not among the choices; the answerer is only asked
// when the queue is empty. An answer that is rejected or missing leaves message.answer as the
// caller's default.
void ChooseMessageAnswer(ShownMessage& message, std::span<const int> choices) {
  auto offered = [&](int answer) {
    return choices.empty() || std::find(choices.begin(), choices.end(), answer) != choices.end();
  };
  std::optional<int> answer;
  const char* source = nullptr;
  MessageAnswerer answerer;
  {
    std::lock_guard lock(gMutex);
    ReadEnvironmentOnce();
    if (!gQueue.empty()) {
      answer = gQueue.front();
      gQueue.pop_front();
      source = "queue";
    } else {
      // Copied under the lock so that a concurrent SetMessageAnswerer cannot destroy the function
      // while it runs.
      answerer = gAnswerer;
    }
  }
  // The answerer runs without the lock, so that it may queue answers or
  // signal other threads itself.
  if (answerer) {
    answer = answerer(message);
    source = "callback";
  }
  if (answer && offered(*answer)) {
    message.answer = *answer;
    message.answeredBy = source;
  } else {
    message.answeredBy = "default";
  }
}

}  // namespace k460
