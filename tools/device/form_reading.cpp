/*
 * Splits a raw multipart/form-data body into FormParts. FormBoundary takes the boundary from the
 * Content-Type value. ReadFormParts walks the body from delimiter to delimiter and hands each
 * part's text to ReadPart, which reads its header lines and, through the shared parameter reader,
 * its Content-Disposition. The first deviation stops reading with a message; parts is cleared at
 * the start, so after a failure it holds the parts read before it.
 */
#include "tools/device/form_reading.h"

#include <algorithm>
#include <utility>

namespace k460::device {
namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kLineEnd = "\r\n";

// Only ASCII letters are lowered; header and parameter names are compared in this form, while
// values keep their case.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool Space(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && Space(text.front())) text.remove_prefix(1);
  while (!text.empty() && Space(text.back())) text.remove_suffix(1);
  return text;
}

// The parameters after a header value's first ';': `name=token` or
// `name="quoted"`, each closed by ';' or the end. Quotes inside a quoted
// value come percent-encoded, so a backslash is an ordinary character (file
// names carry them). False when the text is no such list.
bool ReadParameters(std::string_view text, Parameters* parameters) {
  // Example: ` name="page"; filename="C:\scan.tif"` gives ("name", "page") and ("filename",
  // "C:\scan.tif"). A trailing ';' is accepted, because the loop stops on blank text, and repeated
  // names are all kept.
  while (!Trim(text).empty()) {
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return false;
    std::string name = Lower(Trim(text.substr(0, equals)));
    std::string_view rest = text.substr(equals + 1);
    while (!rest.empty() && Space(rest.front())) rest.remove_prefix(1);
    std::string_view value;
    // A quoted value runs to the next '"', with no escapes; after it only blanks may come before
    // ';' or the end.
    if (!rest.empty() && rest.front() == '"') {
      std::size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) return false;
      value = rest.substr(1, close - 1);
      rest = Trim(rest.substr(close + 1));
      if (!rest.empty() && rest.front() != ';') return false;
    } else {
      // A token value runs to the next ';' or the end and may be empty.
      value = Trim(rest.substr(0, rest.find(';')));
      rest = rest.substr(std::min(rest.size(), rest.find(';')));
    }
    if (name.empty()) return false;
    parameters->emplace_back(std::move(name), std::string(value));
    text = rest.empty() ? rest : rest.substr(1);
  }
  return true;
}

// The value of a header cut into its leading word (lower case) and its
// parameters; nothing when the parameters do not read.
std::optional<std::pair<std::string, Parameters>> ReadHeaderValue(std::string_view value) {
  std::size_t semicolon = value.find(';');
  Parameters parameters;
  if (semicolon != std::string_view::npos && !ReadParameters(value.substr(semicolon + 1), &parameters))
    return std::nullopt;
  return std::pair{Lower(Trim(value.substr(0, semicolon))), std::move(parameters)};
}

// For a repeated name the first entry wins; names are stored lowered, so callers pass lower-case
// names.
const std::string* Find(const Parameters& parameters, std::string_view name) {
  for (const auto& [key, value] : parameters) {
    if (key == name) return &value;
  }
  return nullptr;
}

// A space may stand inside a boundary; FormBoundary refuses one at its end.
bool BoundaryCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
}

std::string ReadDisposition(std::string_view value, FormPart* part) {
  auto disposition = ReadHeaderValue(value);
  if (!disposition) return "a part's Content-Disposition does not read";
  if (disposition->first != "form-data") return "a part that is not form data";
  const std::string* name = Find(disposition->second, "name");
  if (!name || name->empty()) return "a part without a name";
  part->name = *name;
  // A filename parameter, even an empty one, marks the part as a file.
  if (const std::string* filename = Find(disposition->second, "filename")) {
    part->filename = *filename;
    part->isFile = true;
  }
  return "";
}

// One part between two boundaries: header lines, a blank line, the data.
std::string ReadPart(std::string_view text, FormPart* part) {
  // Text that starts with a line end has no headers (its data would start 2 bytes in), so it fails
  // for want of Content-Disposition. Otherwise the data starts after the 4 bytes of the first
  // blank line.
  std::size_t headersEnd = text.starts_with(kLineEnd) ? 0 : text.find("\r\n\r\n");
  if (headersEnd == std::string_view::npos) return "a part without the blank line after its headers";
  std::string_view headers = text.substr(0, headersEnd);
  bool disposed = false;
  while (!headers.empty()) {
    std::size_t lineEnd = headers.find(kLineEnd);
    std::string_view line = headers.substr(0, lineEnd);
    headers = lineEnd == std::string_view::npos ? std::string_view() : headers.substr(lineEnd + kLineEnd.size());
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return "a part header without a colon";
    std::string name = Lower(Trim(line.substr(0, colon)));
    std::string_view value = Trim(line.substr(colon + 1));
    // Other headers are ignored; a repeated Content-Type keeps the last value, while a repeated
    // Content-Disposition is refused.
    if (name == "content-disposition") {
      if (disposed) return "a part with two Content-Disposition headers";
      disposed = true;
      if (std::string failure = ReadDisposition(value, part); !failure.empty()) return failure;
    } else if (name == "content-type") {
      part->contentType = std::string(value);
    }
  }
  if (!disposed) return "a part without Content-Disposition";
  part->data = std::string(text.substr(headersEnd + (headersEnd == 0 ? 2 : 4)));
  return "";
}

}  // namespace

std::optional<std::string> FormBoundary(std::string_view contentType) {
  auto type = ReadHeaderValue(contentType);
  if (!type || type->first != "multipart/form-data") return std::nullopt;
  const std::string* boundary = Find(type->second, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70 || boundary->back() == ' ') return std::nullopt;
  for (char c : *boundary) {
    if (!BoundaryCharacter(c)) return std::nullopt;
  }
  return *boundary;
}

std::string ReadFormParts(std::string_view body, std::string_view boundary, std::size_t maxParts,
                          std::vector<FormPart>* parts) {
  parts->clear();
  const std::string dashBoundary = "--" + std::string(boundary);
  const std::string delimiter = std::string(kLineEnd) + dashBoundary;
  // No preamble is allowed before the first boundary.
  if (!body.starts_with(dashBoundary)) return "the body does not begin with its boundary";
  std::size_t at = dashBoundary.size();
  for (;;) {
    std::string_view rest = body.substr(at);
    // "--" right after a boundary closes the body; only nothing or one line end may follow it.
    if (rest.starts_with("--")) {
      rest.remove_prefix(2);
      return rest.empty() || rest == kLineEnd ? "" : "bytes after the closing boundary";
    }
    if (!rest.starts_with(kLineEnd)) return "a boundary that no line end follows";
    at += kLineEnd.size();
    // The count is checked before each further part, so exactly maxParts parts read, and "--b--"
    // reads as no parts even with maxParts 0.
    if (parts->size() == maxParts) return "more than " + std::to_string(maxParts) + " parts";
    // The delimiter includes the line end before the boundary, so boundary text inside data that
    // does not start a line does not end the part; what follows the boundary is checked on the
    // next pass.
    std::size_t end = body.find(delimiter, at);
    if (end == std::string_view::npos) return "a part that no boundary ends";
    FormPart part;
    if (std::string failure = ReadPart(body.substr(at, end - at), &part); !failure.empty()) return failure;
    parts->push_back(std::move(part));
    at = end + delimiter.size();
  }
}

}  // namespace k460::device
