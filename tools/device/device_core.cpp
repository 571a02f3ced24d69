/*
 * Takes each request from a transport, records it, and routes it by path either to command
 * handling or to a page upload; raw PDL streams take their own route through PrintRawStream. A
 * command is read into a Command, can be overridden by a queued fault or refused, is otherwise
 * executed against the job list, and is answered through Finish, which may spoil the answer with a
 * second fault and appends a log entry. Jobs sit in a list guarded by mutex_, each with a folder
 * named from its sequence number and service id: CREATE opens a job, DATA uploads feed its pages,
 * ADD announces the next page's settings, and END closes it, while a fax job takes one TIFF
 * upload. Handle holds the mutex for the whole request, so the helpers it reaches run with the
 * lock held; PrintRawJob takes it only in short spans.
 */
#include "tools/device/device_core.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <fstream>
#include <span>

#include "tools/device/fax_tiff.h"
#include "tools/device/mmr_decoder.h"
#include "tools/device/page_images.h"
#include "tools/device/pdl_printing.h"
#include "tools/device/pdl_stream.h"
#include "tools/device/protocol_vocabulary.h"
#include "tools/device/status_page.h"

namespace k460::device {
namespace {

namespace element = protocol::element;
namespace part_name = protocol::part;

// Formats the current wall-clock time as local "YYYY-MM-DD HH:MM:SS", 19 characters, which fits
// the 32-byte buffer; localtime_r is the reentrant POSIX form, so concurrent callers do not share
// a result buffer.
std::string LocalTime() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The parts of an upload, or why they are wrong.
struct UploadParts {
  // Each pointer points into the request's parts vector, so the struct is valid only while that
  // request lives; a null pointer means the part was not sent.
  const FormPart* serviceId = nullptr;
  const FormPart* pageNumber = nullptr;
  const FormPart* file = nullptr;
};

// Returns an empty string when the parts fit, otherwise the first problem found. Each part lands
// in one slot by name; an unknown name, a second part of the same name or a part of the wrong kind
// stops the scan. The service id is optional here, because HandleUpload decides from the transport
// whether it is required.
std::string SortUploadParts(const std::vector<FormPart>& parts, UploadParts* sorted) {
  for (const FormPart& part : parts) {
    const FormPart** slot = part.name == part_name::kServiceId    ? &sorted->serviceId
                            : part.name == part_name::kPageNumber ? &sorted->pageNumber
                            : part.name == part_name::kFile       ? &sorted->file
                                                                  : nullptr;
    if (!slot) return "an upload with the unknown part \"" + part.name + "\"";
    if (*slot) return "an upload with two parts \"" + part.name + "\"";
    // Only the file slot takes a file part and every other slot takes a plain field: a part named
    // as the file but sent as a plain field, for example, is refused here.
    if (part.isFile != (slot == &sorted->file)) return "the part \"" + part.name + "\" is of the wrong kind";
    *slot = &part;
  }
  if (!sorted->file) return "an upload without its file";
  if (!sorted->pageNumber) return "an upload without pagenumber";
  return "";
}

// Accepts only a whole string of decimal digits from 0 to 99999. "12a" fails because parsing stops
// before the letter, "-3" parses but is refused by the sign test, and "+3" or a number too large
// for int fails inside from_chars.
std::optional<int> PageNumberOf(const std::string& text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 || value > 99999)
    return std::nullopt;
  return value;
}

// Builds the request's text for the log: the command document verbatim, each file as its name and
// size only, and each other field cut to its first 256 characters.
std::string Describe(const DeviceRequest& request) {
  std::string text;
  for (const FormPart& part : request.parts) {
    if (part.name == part_name::kCommand && !part.isFile) {
      text += part.data;
      // Ends the document with a newline so the next part starts on its own line; an empty text
      // gets none.
      if (!text.empty() && text.back() != '\n') text += '\n';
    } else if (part.isFile) {
      text += "  file " + part.filename + " (" + std::to_string(part.data.size()) + " bytes)\n";
    } else {
      text += "  " + part.name + " = " + part.data.substr(0, 256) + "\n";
    }
  }
  return text;
}

}  // namespace

// Seeding random_ from random_device makes service ids differ between runs; the device starts with
// three sample fax users until SetFaxUsers replaces them.
DeviceCore::DeviceCore(std::filesystem::path jobsFolder)
    : jobsFolder_(std::move(jobsFolder)), random_(std::random_device{}()), users_(SampleFaxUsers(3)) {}

// Returns an empty string on success or the reason the jobs folder could not be created.
std::string DeviceCore::Prepare() {
  std::error_code error;
  std::filesystem::create_directories(jobsFolder_, error);
  if (error) return "cannot create the jobs folder " + jobsFolder_.string() + ": " + error.message();
  // Numbering goes on after the jobs already in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(jobsFolder_, error)) {
    std::string name = entry.path().filename().string();
    int sequence = 0;
    auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), sequence);
    // A folder named "0012-" followed by a service id parses as 12 with the parse stopping on the
    // dash, so numbering resumes at 13 or later; names that do not start with digits, or whose
    // digits are followed by anything other than a dash, leave the counter alone.
    if (failed == std::errc() && end != name.data() && *end == '-') nextSequence_ = std::max(nextSequence_, sequence + 1);
  }
  return "";
}

// Ids run from 1 to count, numbers are the id zero-padded to four digits, and names cycle through
// the five samples; from the sixth user on the id is appended, so user 7 gets the second name
// followed by " 7".
std::vector<FaxUser> DeviceCore::SampleFaxUsers(int count) {
  static const char* kNames[] = {"山田 太郎", "Sato Hanako", "鈴木 一郎", "Tanaka Jiro", "高橋 美咲"};
  std::vector<FaxUser> users;
  for (int i = 1; i <= count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    users.push_back({i, number, std::string(kNames[(i - 1) % 5]) + (i > 5 ? " " + std::to_string(i) : "")});
  }
  return users;
}

// Takes the lock because GETUSERID answers copy users_ while handling under the same mutex.
void DeviceCore::SetFaxUsers(std::vector<FaxUser> users) {
  std::lock_guard lock(mutex_);
  users_ = std::move(users);
}

// Returns a copy of the recorded requests, oldest first.
std::vector<ReceivedRequest> DeviceCore::Received() const {
  std::lock_guard lock(mutex_);
  return {received_.begin(), received_.end()};
}

void DeviceCore::ClearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

// Returns copies of the jobs, newest first, so later changes to a job do not show in the result.
std::vector<DeviceJob> DeviceCore::Jobs() const {
  std::lock_guard lock(mutex_);
  std::vector<DeviceJob> jobs;
  for (auto job = jobs_.rbegin(); job != jobs_.rend(); ++job) jobs.push_back(**job);
  return jobs;
}

std::string DeviceCore::StatusPage() const { return StatusPageHtml(Jobs()); }

// Jobs() is newest first, so the most recent fax job with this service id wins; with none, the
// login page is built without a job.
std::string DeviceCore::FaxLoginPage(std::uint32_t serviceId) const {
  std::vector<DeviceJob> jobs = Jobs();
  for (const DeviceJob& job : jobs) {
    if (job.fax && job.serviceId == serviceId) return FaxLoginPageHtml(&job);
  }
  return FaxLoginPageHtml(nullptr);
}

// Serves only files the device wrote for a job kept in memory: its job.log, its fax TIFF and each
// page image and thumbnail, all matched by exact name. Any other name gives an empty path, and so
// does a job already dropped from memory even though its folder stays on disk.
std::filesystem::path DeviceCore::JobFile(std::string_view folder, std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (const auto& job : jobs_) {
    if (job->folder != folder) continue;
    bool known = name == "job.log" || (!job->tiff.empty() && name == job->tiff);
    for (const PageRecord& page : job->pages) known = known || name == page.image || name == page.thumbnail;
    if (known) return FolderOf(*job) / std::string(name);
  }
  return {};
}

// Runs under the caller's lock. With several file parts, only the last one's name and size are
// kept; received_ is capped at kMaxReceived by dropping the oldest entry.
void DeviceCore::Record(const DeviceRequest& request) {
  ReceivedRequest received;
  received.transport = request.transport;
  received.path = request.path;
  for (const FormPart& part : request.parts) {
    if (part.isFile) {
      received.hasFile = true;
      received.fileName = part.filename;
      received.fileSize = part.data.size();
    } else if (part.name == part_name::kCommand) {
      received.document = part.data;
    } else {
      received.params.emplace_back(part.name, part.data);
    }
  }
  received_.push_back(std::move(received));
  if (received_.size() > kMaxReceived) received_.pop_front();
}

// Appends to the job's job.log, or to device.log in the jobs folder when there is no job; the file
// is opened anew for each entry.
void DeviceCore::Log(const std::shared_ptr<DeviceJob>& job, const std::string& text) {
  std::filesystem::path file = job ? FolderOf(*job) / "job.log" : jobsFolder_ / "device.log";
  std::ofstream log(file, std::ios::app);
  log << text;
}

// The Timer's destructor adds the elapsed nanoseconds to handlingNs_ on every return path, and
// because start is taken before the lock, the time spent waiting for the mutex counts too.
// Requests are handled one at a time, and one for an unknown path is still recorded before its
// 404.
DeviceAnswer DeviceCore::Handle(const DeviceRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  struct Timer {
    std::atomic<std::uint64_t>& total;
    std::chrono::steady_clock::time_point start;
    ~Timer() {
      total += static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
  } timer{handlingNs_, start};
  std::lock_guard lock(mutex_);
  Record(request);
  if (request.path == kCommandPath) return HandleCommand(request);
  if (request.path == kDataPath) return HandleUpload(request);
  DeviceAnswer answer;
  answer.httpStatus = 404;
  answer.contentType = "text/plain; charset=UTF-8";
  answer.body = "no such endpoint: " + request.path + "\n";
  return answer;
}

// Each PDL job found in the stream becomes its own device job.
void DeviceCore::PrintRawStream(std::string_view stream, const std::string& peer) {
  for (const PdlJob& pdl : SplitPdlJobs(stream)) PrintRawJob(pdl, peer);
}

// Works in three locked spans: the job is created as if by a CREATE and logged, pages are added
// one at a time from the print callback, then the outcome is set. Meanwhile the job stays Open, so
// it counts towards kMaxOpenJobs and cannot be evicted by NewJob while its pages are drawn.
void DeviceCore::PrintRawJob(const PdlJob& pdl, const std::string& peer) {
  std::shared_ptr<DeviceJob> job;
  {
    std::lock_guard lock(mutex_);
    Command origin;
    origin.name = CommandName::Create;
    origin.jobName = pdl.name.empty() ? "raw job" : pdl.name;
    origin.senderIp = peer;
    std::string failure;
    job = NewJob(origin, Transport::Raw, &failure);
    if (!job) {
      // A refused raw job has no folder, so the refusal goes to device.log.
      Log(nullptr, LocalTime() + " raw job from " + peer + " refused: " + failure + "\n");
      return;
    }
    job->language = pdl.language;
    SettingsBlock block;
    block.settings.values = pdl.settings;
    job->settings.push_back(block);
    Log(job, LocalTime() + " raw job from " + peer + ", " + std::to_string(pdl.bytes.size()) + " bytes, language " +
                 (pdl.language.empty() ? "none" : pdl.language) + "\n");
  }
  // Pages are drawn without holding the device: its pages stay readable meanwhile.
  const PdlOutcome outcome = PrintPdlJob(pdl, FolderOf(*job), kMaxPages, [&](const PageRecord& page) {
    std::lock_guard lock(mutex_);
    job->pages.push_back(page);
  });
  std::lock_guard lock(mutex_);
  job->state = outcome.printed ? JobState::Completed : JobState::Failed;
  job->outcome = outcome.message;
  Log(job, LocalTime() + " " + std::to_string(job->pages.size()) + " page(s) printed" +
               (outcome.message.empty() ? "" : "; " + outcome.message) + "\n");
}

// A queued fault for the target is looked up again here, with the flag false, once the content is
// settled; when there is one, the answer is spoiled from the content instead of written normally.
// Every answer leaves one log entry: time, what, peer (or "the port"), the described request, the
// code, the service id, the reason and the fault.
DeviceAnswer DeviceCore::Finish(const AnswerContent& content, std::string_view target, const DeviceRequest& request,
                                const std::shared_ptr<DeviceJob>& job, std::string_view what) {
  std::optional<Fault> fault = faults_.Take(target, false);
  DeviceAnswer answer = fault ? SpoiledAnswer(content, *fault) : WriteAnswer(content);
  std::string text = LocalTime() + " " + std::string(what) + " from " +
                     (request.peer.empty() ? std::string("the port") : request.peer) + "\n" + Describe(request) +
                     "  -> " + (content.code ? *content.code : std::string("no code"));
  if (content.serviceId) text += " SERVICEID " + *content.serviceId;
  if (!content.reason.empty()) text += " (" + content.reason + ")";
  if (fault) text += " [fault " + FaultText(*fault) + "]";
  Log(job, text + "\n\n");
  return answer;
}

// A file part, a second command part or a missing command part refuses the request with
// kCodeBadTree; when several occur, the last one found is reported. Every other part is passed to
// ReadCommand as a parameter.
DeviceAnswer DeviceCore::HandleCommand(const DeviceRequest& request) {
  const FormPart* document = nullptr;
  std::vector<const FormPart*> params;
  std::string wrongParts;
  for (const FormPart& part : request.parts) {
    if (part.isFile) {
      wrongParts = "a command with a file";
    } else if (part.name == part_name::kCommand) {
      if (document) wrongParts = "a command in two parts";
      document = &part;
    } else {
      params.push_back(&part);
    }
  }
  if (!document && wrongParts.empty()) wrongParts = "a request without its command part";
  Command command;
  Refusal refusal{kCodeBadTree, wrongParts};
  if (wrongParts.empty()) refusal = ReadCommand(document->data, params, request.transport, &command);
  // When the parts were wrong ReadCommand never ran, recognized stays false, and the answer goes
  // to target "*" with the name UNKNOWN.
  const std::string target = command.recognized ? std::string(TargetOf(command.name)) : "*";
  const std::string name = command.recognized ? std::string(AnswerNameOf(command.name)) : "UNKNOWN";
  // A queued fault is checked before the refusal, so it replaces even a refused command's answer.
  if (std::optional<Fault> fault = faults_.Take(target, true)) {
    AnswerContent content = CodeAnswer(name, fault->value, "on request");
    content.server = command.recognized && command.name == CommandName::GetUserId;
    return Finish(content, target, request, nullptr, target + " (" + FaultText(*fault) + ")");
  }
  if (refusal.code) {
    AnswerContent content = CodeAnswer(name, refusal.code, refusal.reason);
    content.server = command.recognized && command.name == CommandName::GetUserId;
    return Finish(content, target, request, nullptr, "refused " + target);
  }
  Outcome outcome = Execute(command, request);
  return Finish(outcome.answer, target, request, outcome.job, target);
}

// Searches newest first among open jobs of the same transport. Over the port any open job matches
// and the service id is ignored; elsewhere the service id must be given and must match.
std::shared_ptr<DeviceJob> DeviceCore::OpenJob(Transport transport, std::optional<std::uint32_t> serviceId) const {
  for (auto job = jobs_.rbegin(); job != jobs_.rend(); ++job) {
    if ((*job)->state != JobState::Open || (*job)->transport != transport) continue;
    if (transport == Transport::Port || (serviceId && (*job)->serviceId == *serviceId)) return *job;
  }
  return nullptr;
}

// Returns null with a reason when kMaxOpenJobs jobs are open or the folder cannot be made; the
// sequence number is used up even when the folder fails.
std::shared_ptr<DeviceJob> DeviceCore::NewJob(const Command& command, Transport transport, std::string* failure) {
  std::size_t open = 0;
  for (const auto& job : jobs_) open += job->state == JobState::Open;
  if (open >= kMaxOpenJobs) {
    *failure = "the device holds " + std::to_string(open) + " open jobs";
    return nullptr;
  }
  auto job = std::make_shared<DeviceJob>();
  for (;;) {
    // Draws again until the id is nonzero and unused by every job still in memory.
    job->serviceId = static_cast<std::uint32_t>(random_());
    bool taken = job->serviceId == 0;
    for (const auto& other : jobs_) taken = taken || other->serviceId == job->serviceId;
    if (!taken) break;
  }
  job->sequence = nextSequence_++;
  job->fax = command.name == CommandName::CreateFax;
  job->transport = transport;
  job->name = command.jobName;
  job->computer = command.computer;
  job->senderIp = command.senderIp;
  job->created = LocalTime();
  char folder[32];
  // Sequence 7 gives a folder named "0007-" followed by the service id's text.
  std::snprintf(folder, sizeof folder, "%04d-%s", job->sequence, ServiceIdText(job->serviceId).c_str());
  job->folder = folder;
  std::error_code error;
  std::filesystem::create_directories(FolderOf(*job), error);
  if (error) {
    *failure = "cannot keep the job: " + error.message();
    return nullptr;
  }
  jobs_.push_back(job);
  // The oldest finished jobs leave the device's memory (their folders stay).
  while (jobs_.size() > kMaxKeptJobs) {
    auto finished = std::find_if(jobs_.begin(), jobs_.end(), [](auto& j) { return j->state != JobState::Open; });
    if (finished == jobs_.end()) break;
    jobs_.erase(finished);
  }
  return job;
}

// ReadCommand is relied on to have set pageNumber for ADD and END, since both dereference it
// without a check.
DeviceCore::Outcome DeviceCore::Execute(const Command& command, const DeviceRequest& request) {
  const std::string name(AnswerNameOf(command.name));
  Outcome outcome;
  switch (command.name) {
    case CommandName::GetStatus:
      outcome.answer = CodeAnswer(name, kCodeAccepted);
      outcome.answer.details.emplace_back(element::kStatus, protocol::job_state::kWaiting);
      break;
    case CommandName::GetUserId:
      outcome.answer = CodeAnswer(name, kCodeAccepted);
      outcome.answer.server = true;
      outcome.answer.users = users_;
      break;
    case CommandName::Create:
    case CommandName::CreateFax: {
      std::string failure;
      outcome.job = NewJob(command, request.transport, &failure);
      if (!outcome.job) {
        outcome.answer = CodeAnswer(name, kCodeTooManyJobs, failure);
        break;
      }
      if (command.name == CommandName::Create) {
        outcome.job->settings.push_back({1, command.settings});
      } else {
        outcome.job->faxParams = command.faxParams;
        outcome.job->announcedKb = command.fileSizeKb;
      }
      outcome.answer = CodeAnswer(name, kCodeAccepted);
      // Only network jobs get their service id back; port jobs are found without one.
      if (request.transport == Transport::Network) outcome.answer.serviceId = ServiceIdText(outcome.job->serviceId);
      break;
    }
    case CommandName::Add:
    case CommandName::End: {
      outcome.job = OpenJob(request.transport, command.serviceId);
      // A fax job is reported as unknown to ADD and END, because it is closed by its single upload
      // instead.
      if (!outcome.job || outcome.job->fax) {
        outcome.job = nullptr;
        outcome.answer = CodeAnswer(name, kCodeUnknownJob, "no open print job with that service id");
        break;
      }
      DeviceJob& job = *outcome.job;
      const int received = static_cast<int>(job.pages.size());
      if (command.name == CommandName::Add) {
        // PAGENUMBER counts the pages already received: after two uploads, ADD must say 2, and its
        // settings become block 3 for the next upload.
        if (*command.pageNumber != received) {
          outcome.answer = CodeAnswer(name, kCodePageOutOfSequence,
                                      "PAGENUMBER " + std::to_string(*command.pageNumber) + " after " +
                                          std::to_string(received) + " pages");
          break;
        }
        job.settings.push_back({received + 1, command.settings});
      } else if (*command.pageNumber != received) {
        // END closes the job either way: a job whose pages went astray fails.
        job.state = JobState::Failed;
        // END with PAGENUMBER 3 after two uploads fails the job with "END announced 3 pages, 2
        // arrived".
        job.outcome = "END announced " + std::to_string(*command.pageNumber) + " pages, " + std::to_string(received) +
                      " arrived";
        outcome.answer = CodeAnswer(name, kCodePageOutOfSequence, job.outcome);
        break;
      } else {
        job.state = JobState::Completed;
      }
      outcome.answer = CodeAnswer(name, kCodeAccepted);
      outcome.answer.details.emplace_back(element::kPages, std::to_string(received));
      break;
    }
  }
  return outcome;
}

// Checks run in order: part structure, service id required on the network, service id form, then
// page number. Structural problems answer kCodeBadTree and unreadable values kCodeBadValue; a
// queued DATA fault overrides either refusal.
DeviceAnswer DeviceCore::HandleUpload(const DeviceRequest& request) {
  UploadParts parts;
  std::string wrong = SortUploadParts(request.parts, &parts);
  std::optional<std::uint32_t> serviceId;
  std::optional<int> pageNumber;
  int code = kCodeBadTree;
  if (wrong.empty() && request.transport == Transport::Network && !parts.serviceId) wrong = "an upload without serviceid";
  if (wrong.empty() && parts.serviceId && !(serviceId = ReadServiceId(parts.serviceId->data))) {
    // Echoed values are cut to 64 characters to keep answers and logs short.
    wrong = "serviceid \"" + parts.serviceId->data.substr(0, 64) + "\" is not 8 hexadecimal digits";
    code = kCodeBadValue;
  }
  if (wrong.empty() && !(pageNumber = PageNumberOf(parts.pageNumber->data))) {
    wrong = "pagenumber \"" + parts.pageNumber->data.substr(0, 64) + "\" is no page number";
    code = kCodeBadValue;
  }
  if (std::optional<Fault> fault = faults_.Take("DATA", true))
    return Finish(CodeAnswer("DATA", fault->value, "on request"), "DATA", request, nullptr,
                  "DATA (" + FaultText(*fault) + ")");
  if (!wrong.empty()) return Finish(CodeAnswer("DATA", code, wrong), "DATA", request, nullptr, "refused DATA");
  // pageNumber is set whenever wrong is empty, because the last check is the only thing that fills
  // it.
  Outcome outcome = Upload(request, *parts.file, serviceId, *pageNumber);
  return Finish(outcome.answer, "DATA", request, outcome.job, "DATA");
}

DeviceCore::Outcome DeviceCore::Upload(const DeviceRequest& request, const FormPart& file,
                                       std::optional<std::uint32_t> serviceId, int pageNumber) {
  Outcome outcome;
  outcome.job = OpenJob(request.transport, serviceId);
  if (!outcome.job) {
    outcome.answer = CodeAnswer("DATA", kCodeUnknownJob, "no open job with that service id");
    return outcome;
  }
  outcome.answer = outcome.job->fax ? UploadFax(*outcome.job, file, pageNumber)
                                    : UploadPage(*outcome.job, file, pageNumber);
  return outcome;
}

// Page numbers are 1-based and must be the next one due; the order check comes before the page
// limit. Dimensions come from the latest settings block, so ADD's settings apply to the upload
// after it.
AnswerContent DeviceCore::UploadPage(DeviceJob& job, const FormPart& file, int pageNumber) {
  const int number = static_cast<int>(job.pages.size()) + 1;
  if (pageNumber != number)
    return CodeAnswer("DATA", kCodePageOutOfSequence,
                      "pagenumber " + std::to_string(pageNumber) + " where page " + std::to_string(number) + " is due");
  if (number > kMaxPages) return CodeAnswer("DATA", kCodeTooManyJobs, "the job has as many pages as it can");
  const PageSettings& settings = job.settings.back().settings;
  PageRecord page{number, settings.width, settings.height, settings.resolution, settings.angle,
                  NumberedFile("page", number, "png"), NumberedFile("thumb", number, "png"), 0, 0};
  PageImages images;
  std::string failure = images.Open(FolderOf(job) / page.image, FolderOf(job) / page.thumbnail, page.width, page.height);
  if (failure.empty()) {
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.data.data()), file.data.size());
    // Each row the MMR decoder produces goes straight into the page image and its thumbnail; a
    // failing row ends decoding with its message.
    failure = DecodeMmr(bytes, page.width, page.height, [&](const std::uint8_t* row, int) { return images.Row(row); });
    if (!failure.empty()) {
      failure = "the MMR data of page " + std::to_string(number) + " (" + std::to_string(page.width) + " x " +
                std::to_string(page.height) + " announced): " + failure;
    }
  }
  if (failure.empty()) failure = images.Finish();
  // A failed page is not added and the job stays open, so the same page number can be sent again.
  if (!failure.empty()) return CodeAnswer("DATA", kCodeBadPageData, failure);
  page.thumbnailWidth = images.thumbnailWidth();
  page.thumbnailHeight = images.thumbnailHeight();
  job.pages.push_back(page);
  AnswerContent answer = CodeAnswer("DATA", kCodeAccepted);
  answer.details.emplace_back(element::kPages, std::to_string(job.pages.size()));
  return answer;
}

AnswerContent DeviceCore::UploadFax(DeviceJob& job, const FormPart& file, int pageNumber) {
  if (pageNumber != 1) return CodeAnswer("DATA", kCodePageOutOfSequence, "a fax is one upload with pagenumber 1");
  // CREATE FAX announced the file's size in kilobytes, rounded up one.
  const std::size_t size = file.data.size();
  // The size is rounded down to whole thousands and one is added, with 1000 bytes as the floor:
  // 2500 bytes gives 3, 3000 gives 4, and 500 or an empty file gives 2.
  const int kilobytes = static_cast<int>(std::max<std::size_t>(size, 1000) / 1000 + 1);
  // A mismatch fails the job for good, so a fax cannot be sent again into the same job.
  if (kilobytes != job.announcedKb) {
    job.state = JobState::Failed;
    job.outcome = "FILESIZE " + std::to_string(job.announcedKb) + " announced, the file of " + std::to_string(size) +
                  " bytes makes " + std::to_string(kilobytes);
    return CodeAnswer("DATA", kCodeBadValue, job.outcome);
  }
  // The TIFF is written before decoding, so JobFile can serve it even when decoding fails.
  job.tiff = "fax.tif";
  {
    std::ofstream out(FolderOf(job) / job.tiff, std::ios::binary | std::ios::trunc);
    out.write(file.data.data(), static_cast<std::streamsize>(size));
  }
  std::unique_ptr<PageImages> images;
  PageRecord page;
  std::vector<PageRecord> pages;
  TiffPageSink sink;
  // Called once for each TIFF page, with a 0-based index that becomes the 1-based page number; a
  // fresh PageImages replaces the previous page's.
  sink.begin = [&](int index, int width, int height, int resolution) {
    page = PageRecord{index + 1, width, height, resolution, 0, NumberedFile("page", index + 1, "png"),
                      NumberedFile("thumb", index + 1, "png"), 0, 0};
    images = std::make_unique<PageImages>();
    return images->Open(FolderOf(job) / page.image, FolderOf(job) / page.thumbnail, width, height);
  };
  sink.row = [&](const std::uint8_t* row) { return images->Row(row); };
  // A page is kept only when its images finish without failure.
  sink.end = [&] {
    std::string failure = images->Finish();
    page.thumbnailWidth = images->thumbnailWidth();
    page.thumbnailHeight = images->thumbnailHeight();
    if (failure.empty()) pages.push_back(page);
    return failure;
  };
  int count = 0;
  std::string failure = ReadTiffPages(FolderOf(job) / job.tiff, kMaxFaxPages, kMaxPagePixels, sink, &count);
  // Destroys the PageImages of the last page begun, which a failure in the middle of a page leaves
  // unfinished, before the pages are stored.
  images.reset();
  // Pages finished before a failure are kept, so they stay visible and servable even on a failed
  // fax.
  job.pages = pages;
  if (!failure.empty()) {
    job.state = JobState::Failed;
    job.outcome = "the fax TIFF file: " + failure;
    return CodeAnswer("DATA", kCodeBadPageData, job.outcome);
  }
  job.state = JobState::Completed;
  AnswerContent answer = CodeAnswer("DATA", kCodeAccepted);
  answer.details.emplace_back(element::kPages, std::to_string(count));
  return answer;
}

}  // namespace k460::device
