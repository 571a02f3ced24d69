/*
 * Parses one HTTP/1.1 POST from the front of a byte buffer that may still be growing into a
 * DeviceRequest, and reports it as complete, still arriving, or bad. The whole header block must
 * fit within 16 KiB, with exactly one decimal Content-Length no greater than maxBody, no
 * Transfer-Encoding, and a multipart/form-data type. The body then goes to ReadFormParts, with at
 * most kMaxParts parts. Incomplete asks for more bytes, and Complete reports how many bytes the
 * request took.
 */
#include "tools/device/port_request.h"

#include <charconv>

#include "tools/device/form_reading.h"

namespace k460::device {
namespace {

constexpr std::size_t kMaxHeaders = 16 * 1024;
constexpr std::size_t kMaxParts = 64;

PortRequestResult Bad(std::string error) { return {PortRequestStatus::Bad, std::move(error), 0}; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

PortRequestResult ReadPortRequest(std::string_view bytes, std::size_t maxBody, DeviceRequest* request) {
  // The search covers only the first 16 KiB, so a blank line found here lies wholly within that
  // limit.
  std::size_t headerEnd = bytes.substr(0, kMaxHeaders).find("\r\n\r\n");
  if (headerEnd == std::string_view::npos) {
    // Without a blank line, a buffer of 16 KiB or more is bad; a shorter one may still be
    // arriving.
    if (bytes.size() >= kMaxHeaders) return Bad("request headers longer than 16 KiB");
    return {};
  }
  std::string_view head = bytes.substr(0, headerEnd);
  std::size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  // The path runs from the first space to the last, so "POST /a b HTTP/1.1" gives the path "/a b".
  std::size_t space = line.find(' '), secondSpace = line.rfind(' ');
  if (space == std::string_view::npos || secondSpace == space || line.substr(0, space) != "POST" ||
      line.substr(secondSpace + 1) != "HTTP/1.1")
    return Bad("not an HTTP/1.1 POST: " + std::string(line.substr(0, 80)));
  std::string path(line.substr(space + 1, secondSpace - space - 1));
  std::optional<std::size_t> length;
  std::string contentType;
  // A head without CRLF is the request line alone, with no headers.
  std::string_view headers = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
  while (!headers.empty()) {
    std::size_t end = headers.find("\r\n");
    std::string_view header = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    std::size_t colon = header.find(':');
    if (colon == std::string_view::npos) return Bad("a header without a colon");
    // Only leading spaces are stripped, so "Content-Length: 12 " fails: from_chars stops before
    // the trailing space.
    std::string_view name = header.substr(0, colon), value = header.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (SameNoCase(name, "Content-Length")) {
      std::size_t number = 0;
      auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      // An empty value, a sign, trailing characters, or a second Content-Length, even with the
      // same value, make the request bad.
      if (value.empty() || error != std::errc() || stop != value.data() + value.size() || length)
        return Bad("a bad Content-Length");
      length = number;
    } else if (SameNoCase(name, "Content-Type")) {
      contentType = std::string(value);
    } else if (SameNoCase(name, "Transfer-Encoding")) {
      // The body is read only by Content-Length, so any Transfer-Encoding is refused.
      return Bad("the port takes no Transfer-Encoding");
    }
  }
  if (!length) return Bad("a request without Content-Length");
  // The size is checked before the body arrives, so an oversize request is refused without waiting
  // for it.
  if (*length > maxBody) return Bad("a body of " + std::to_string(*length) + " bytes, more than the device takes");
  std::optional<std::string> boundary = FormBoundary(contentType);
  if (!boundary) return Bad("a request that is not multipart/form-data");
  const std::size_t bodyStart = headerEnd + 4;
  // bodyStart never passes the buffer's end, since the blank line was found in it; the request
  // stays Incomplete until the whole body is buffered.
  if (bytes.size() - bodyStart < *length) return {};
  request->transport = Transport::Port;
  request->path = path;
  // The request is written only once the whole body is present; a form error after this leaves it
  // partly filled.
  request->peer.clear();
  std::string failure = ReadFormParts(bytes.substr(bodyStart, *length), *boundary, kMaxParts, &request->parts);
  if (!failure.empty()) return Bad("the form: " + failure);
  // Any bytes past this point belong to the next request.
  return {PortRequestStatus::Complete, "", bodyStart + *length};
}

}  // namespace k460::device
