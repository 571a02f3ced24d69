/*
 * Splits a raw-port byte stream into print jobs at each UEL sequence and reads the PJL that comes
 * with them. ReadPiece takes the leading @PJL lines of each piece between UELs, up to ENTER or the
 * first non-PJL byte. SplitPdlJobs starts a job at each piece that has data, uses TakePjl to fold
 * in the PJL of the data-less pieces before it, and appends a following piece of only EOJ lines to
 * the job before. Settings keep the order they were sent in, so the last value for a name wins in
 * PjlSetting.
 */
#include "tools/device/pdl_stream.h"

#include <algorithm>
#include <cctype>

namespace k460::device {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// "NAME = VALUE" of a PJL command's rest; a quoted value loses its quotes.
std::pair<std::string, std::string> Assignment(std::string_view rest) {
  const std::size_t equals = rest.find('=');
  // Without '=', the whole rest is the name and the value is empty.
  if (equals == std::string_view::npos) return {Upper(Trim(rest)), ""};
  std::string_view value = Trim(rest.substr(equals + 1));
  // Quotes are removed only when they are on both ends; a lone leading quote stays.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return {Upper(Trim(rest.substr(0, equals))), std::string(value)};
}

struct Piece {
  std::vector<std::string> pjl;  // the PJL lines, without "@PJL"
  std::string_view data;         // what follows ENTER LANGUAGE, or the piece's non-PJL bytes
  std::string language;
  bool hasData = false;
};

// One UEL-separated piece: PJL lines while they last, then data.
Piece ReadPiece(std::string_view piece) {
  Piece p;
  std::size_t at = 0;
  while (at < piece.size()) {
    std::size_t skip = at;
    while (skip < piece.size() && (piece[skip] == '\r' || piece[skip] == '\n')) ++skip;
    // When only line breaks remain, skip equals the size, compare sees an empty string and fails,
    // and the data is empty.
    if (piece.compare(skip, 4, "@PJL") != 0) {
      at = skip;
      break;
    }
    std::size_t end = piece.find('\n', skip);
    if (end == std::string_view::npos) end = piece.size();
    // Trim also drops the '\r' of a CRLF line ending.
    std::string_view line = Trim(piece.substr(skip + 4, end - skip - 4));
    // min keeps `at` inside the piece when the last line has no '\n'.
    at = std::min(end + 1, piece.size());
    const std::string upper = Upper(line);
    // ENTER ends the PJL, and everything after it is data, even when empty. "ENTER LANGUAGE =
    // pclxl" yields "PCLXL", and an ENTER without '=' yields "".
    if (upper.starts_with("ENTER")) {
      p.language = Upper(Assignment(line.substr(5)).second);
      p.data = piece.substr(at);
      p.hasData = true;
      return p;
    }
    if (!line.empty()) p.pjl.emplace_back(line);
  }
  // Without ENTER, the language is guessed only from the first bytes of the data, and stays ""
  // when neither header matches.
  p.data = piece.substr(at);
  p.hasData = !p.data.empty();
  if (p.hasData) {
    if (p.data.starts_with(") HP-PCL XL")) p.language = "PCLXL";
    else if (p.data.starts_with("\x1B" "E")) p.language = "PCL";
  }
  return p;
}

void TakePjl(PdlJob& job, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string upper = Upper(line);
    // rest runs from the first space or tab of the line; min with npos makes it empty when the
    // line has neither.
    std::string_view rest = std::string_view(line).substr(std::min(line.size(), line.find_first_of(" \t")));
    if (upper.starts_with("SET ")) {
      job.settings.push_back(Assignment(Trim(rest)));
    } else if (upper.starts_with("JOB")) {
      auto setting = Assignment(Trim(rest));
      // JOB NAME = "report" sets the name to report, and the name is also kept as a setting.
      if (setting.first == "NAME") job.name = setting.second;
      if (!setting.first.empty()) job.settings.push_back(std::move(setting));
    }
  }
}

}  // namespace

std::vector<PdlJob> SplitPdlJobs(std::string_view stream) {
  std::vector<PdlJob> jobs;
  std::vector<std::string> pending;  // PJL of pieces before a job's data
  std::size_t at = 0;
  // `<=` lets the loop read the piece after a UEL at the very end, and an empty stream, as one
  // empty piece, which yields no job.
  while (at <= stream.size()) {
    std::size_t uel = stream.find(kUel, at);
    std::size_t end = uel == std::string_view::npos ? stream.size() : uel;
    std::string_view piece = stream.substr(at, end - at);
    Piece p = ReadPiece(piece);
    // A piece of only EOJ lines is appended to the last job only when no PJL is waiting; its lines
    // are added to the job's bytes but not to its settings.
    if (p.hasData) {
      PdlJob job;
      job.language = p.language;
      TakePjl(job, pending);
      TakePjl(job, p.pjl);
      // The bytes always begin with a UEL, even for a first piece that had none before it; the
      // bytes of the pending pieces are not included.
      job.bytes = std::string(kUel) + std::string(piece);
      pending.clear();
      jobs.push_back(std::move(job));
    } else if (!jobs.empty() && pending.empty() && !p.pjl.empty() &&
               std::all_of(p.pjl.begin(), p.pjl.end(), [](const std::string& l) { return Upper(l).starts_with("EOJ"); })) {
      // The end of the job before.
      jobs.back().bytes += std::string(kUel) + std::string(piece);
    } else {
      // Other data-less pieces wait for the next piece with data; PJL still waiting at the end of
      // the stream belongs to no job.
      pending.insert(pending.end(), p.pjl.begin(), p.pjl.end());
    }
    if (uel == std::string_view::npos) break;
    at = uel + kUel.size();
  }
  return jobs;
}

std::string PjlSetting(const PdlJob& job, std::string_view name) {
  std::string found;
  // Names are compared as stored, in upper case, so `name` must be upper case to match.
  for (const auto& [key, value] : job.settings)
    if (key == name) found = value;
  return found;
}

}  // namespace k460::device
