// The message log file: one JSON object per line, appended with one write
// under an exclusive file lock, so that records of threads and processes
// never mix.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/base/host.h"
#include "platform/base/text.h"
#include "platform/process/json_line.h"
#include "platform/process/message_log.h"
#include "platform/process/message_policy.h"

namespace k460 {
namespace {

// Gives ISO 8601 UTC text with milliseconds, in the form YYYY-MM-DDTHH:MM:SS.mmmZ. The seconds and
// the millisecond digits come from the same millisecond count, so the two always agree.
std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[40];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms % 1000));
  return text;
}

// Every text member goes through Stored, which json_line::Write depends on, and every number is
// stored as int64 so that Read's check takes it back. The details member is written only when
// there are details.
json_line::Json ToJson(const ShownMessage& m) {
  using json_line::Stored;
  auto object = json_line::Json::object();
  object["time"] = Stored(Utf8ToUtf16(m.time));
  object["tick"] = static_cast<std::int64_t>(m.tick);
  object["pid"] = std::int64_t{m.processId};
  object["program"] = Stored(Utf8ToUtf16(m.program));
  object["module"] = Stored(Utf8ToUtf16(m.module));
  object["kind"] = Stored(Utf8ToUtf16(m.kind));
  object["caption"] = Stored(m.caption);
  object["text"] = Stored(m.text);
  object["style"] = std::int64_t{m.style};
  object["answer"] = std::int64_t{m.answer};
  object["answeredBy"] = Stored(Utf8ToUtf16(m.answeredBy));
  if (!m.details.empty()) {
    auto details = json_line::Json::object();
    for (auto& [key, value] : m.details) details[Stored(Utf8ToUtf16(key))] = Stored(value);
    object["details"] = std::move(details);
  }
  return object;
}

// A member of any other kind reads as empty.
std::u16string TextOf(const json_line::Json& value) {
  return value.is_string() ? json_line::Text(value.get_ref<const std::string&>()) : std::u16string();
}

// Anything other than an object gives nothing. A missing or wrongly typed member reads as empty
// text or 0, so an incomplete record still loads. Members of details that are not strings are
// dropped.
std::optional<ShownMessage> FromJson(const json_line::Json& object) {
  if (!object.is_object()) return std::nullopt;
  ShownMessage m;
  auto text = [&](const char* key) -> std::u16string {
    auto member = object.find(key);
    return member != object.end() ? TextOf(*member) : std::u16string();
  };
  auto number = [&](const char* key) -> std::int64_t {
    auto member = object.find(key);
    return member != object.end() && member->is_number_integer() ? member->get<std::int64_t>() : 0;
  };
  m.time = Utf16ToUtf8(text("time"));
  m.tick = static_cast<std::uint64_t>(number("tick"));
  m.processId = static_cast<std::uint32_t>(number("pid"));
  m.program = Utf16ToUtf8(text("program"));
  m.module = Utf16ToUtf8(text("module"));
  m.kind = Utf16ToUtf8(text("kind"));
  m.caption = text("caption");
  m.text = text("text");
  m.style = static_cast<UINT>(number("style"));
  m.answer = static_cast<int>(number("answer"));
  m.answeredBy = Utf16ToUtf8(text("answeredBy"));
  if (auto details = object.find("details"); details != object.end() && details->is_object()) {
    for (auto& member : details->items())
      if (member.value().is_string()) m.details[Utf16ToUtf8(json_line::Text(member.key()))] = TextOf(member.value());
  }
  return m;
}

// An error from create_directories is ignored, and open then fails if the folder is missing. The
// whole line is written under the exclusive lock. The loop retries after EINTR and continues after
// a short write, while a zero-byte write or a failed lock ends with false.
bool AppendLine(const std::filesystem::path& file, const std::string& line) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::flock(fd, LOCK_EX) == 0;
  for (std::size_t done = 0; ok && done < line.size();) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ::close(fd);  // also drops the lock
  return ok;
}

}  // namespace

std::filesystem::path MessageLogPath() { return MachineRoot() / "messages.log"; }

namespace {

// The module and program are filled only when the caller left them empty. The time, tick and
// process id are always overwritten.
void Stamp(ShownMessage& message, const void* caller) {
  if (message.module.empty()) message.module = ModuleNameAt(caller);
  if (message.program.empty()) message.program = program_invocation_short_name;
  message.time = UtcNow();
  message.tick = ClockNowMs();
  message.processId = static_cast<std::uint32_t>(::getpid());
}

}  // namespace

// noinline keeps this as a real call, so __builtin_return_address(0) points into the caller and
// the module recorded is the caller's. The message is stamped before ChooseMessageAnswer sees it.
// The value returned is message.answer as it stands after that call.
__attribute__((noinline)) int LogShownMessage(ShownMessage message, std::span<const int> choices) {
  Stamp(message, __builtin_return_address(0));
  ChooseMessageAnswer(message, choices);
  // A log that cannot be written loses the record, not the answer.
  AppendLine(MessageLogPath(), json_line::Write(ToJson(message)) + "\n");
  return message.answer;
}

// No answer is chosen for these records, and answeredBy is set to "none" whatever the caller gave.
__attribute__((noinline)) void LogUnansweredMessage(ShownMessage message) {
  Stamp(message, __builtin_return_address(0));
  message.answeredBy = "none";
  AppendLine(MessageLogPath(), json_line::Write(ToJson(message)) + "\n");
}

// A log that does not exist yet reads as empty. The shared lock waits out an appender holding the
// exclusive lock, though its result is not checked. The whole file is read into memory first, and
// lines that fail Read or FromJson are skipped without notice.
std::vector<ShownMessage> ReadMessageLog() {
  std::vector<ShownMessage> records;
  int fd = ::open(MessageLogPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return records;
  ::flock(fd, LOCK_SH);
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    if (auto value = json_line::Read(line))
      if (auto record = FromJson(*value)) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace k460
