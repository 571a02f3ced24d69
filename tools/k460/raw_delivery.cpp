/*
 * Sends a file's bytes to an IPv4 host and port over one TCP connection. It answers an empty
 * string on success, or a message naming the step that failed. The file is opened before the
 * socket, so a missing file opens no connection; once the socket exists it is closed on every
 * return.
 */
#include "tools/k460/raw_delivery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace k460::tool {

std::string SendToRawPort(const std::string& host, int port, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read " + file.string();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return "not an IPv4 address: " + host;
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return std::string("no socket: ") + std::strerror(errno);
  const std::string where = host + ":" + std::to_string(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::string failure = "cannot connect to " + where + ": " + std::strerror(errno);
    close(s);
    return failure;
  }
  std::vector<char> buffer(64 * 1024);
  std::string failure;
  // Each outer pass reads up to 64 KiB and stops at end of file or at the first failure; the inner
  // loop repeats send until the whole piece is taken, since send may accept fewer bytes than
  // asked.
  while (failure.empty() && in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    for (std::streamsize sent = 0; sent < in.gcount();) {
      // MSG_NOSIGNAL makes a peer that closed early show up as an error here instead of raising
      // SIGPIPE.
      ssize_t n = send(s, buffer.data() + sent, static_cast<std::size_t>(in.gcount() - sent), MSG_NOSIGNAL);
      // An interrupted call sent nothing, so it is retried at the same offset.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure = "sending to " + where + " failed: " + std::strerror(errno);
        break;
      }
      sent += n;
    }
  }
  close(s);
  return failure;
}

}  // namespace k460::tool
