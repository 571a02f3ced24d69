/*
 * Listens on a loopback TCP port for raw print data and hands the bytes of each connection, with
 * the sender's address, to the Deliver callback. Start binds the port and starts one serving
 * thread. That thread accepts one connection at a time and reads it until the peer closes,
 * maxBytes is reached, or kIdleMs pass without data; meanwhile other senders wait in the listen
 * backlog. Stop sets the shared atomic flag, which the waits check every 100 ms, then joins the
 * thread and closes the listener. The destructor calls Stop.
 */
#include "tools/device/raw_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace k460::device {
namespace {

constexpr int kPollMs = 100;  // how soon Stop is noticed

// Waits until `fd` can be read, Stop is asked for, or `ms` pass.
bool Readable(int fd, const std::atomic<bool>& stopping, int ms) {
  // Waits in 100 ms slices, so Stop is seen within one slice; an interrupted poll still counts as
  // a full slice.
  for (int waited = 0; waited < ms && !stopping; waited += kPollMs) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, kPollMs);
    if (ready > 0) return true;
    // Poll errors other than EINTR count as not readable.
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

}  // namespace

RawPort::RawPort(Deliver deliver, std::size_t maxBytes) : deliver_(std::move(deliver)), maxBytes_(maxBytes) {}

RawPort::~RawPort() { Stop(); }

std::string RawPort::Start(int port) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return std::string("no socket for the raw port: ") + std::strerror(errno);
  int yes = 1;
  // SO_REUSEADDR lets a restart bind the port again while old connections are still in TIME_WAIT.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Only loopback connections can reach the port.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0) {
    // The message is built before close, so it reports the errno of bind or listen.
    std::string failure = "the raw port " + std::to_string(port) + " cannot be used: " + std::strerror(errno);
    close(listener_);
    listener_ = -1;
    return failure;
  }
  socklen_t length = sizeof address;
  // With port 0 the system picks a port, and getsockname reads the one chosen.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // The flag is cleared before the thread starts, so Serve's loop runs.
  stopping_ = false;
  thread_ = std::thread([this] { Serve(); });
  return "";
}

void RawPort::Stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  // The listener is closed only after the join, so Serve never polls a closed descriptor.
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

void RawPort::Serve() {
  while (!stopping_) {
    // A timeout or error loops back to check stopping_ again.
    if (!Readable(listener_, stopping_, kPollMs)) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int connection = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    // A failed accept is skipped, and the loop waits again.
    if (connection < 0) continue;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    Take(connection, text);
  }
}

// One connection to its end (or its limit, or a long silence), then printed.
void RawPort::Take(int connection, const std::string& peer) {
  std::string stream;
  char buffer[64 * 1024];
  while (stream.size() < maxBytes_ && Readable(connection, stopping_, kIdleMs)) {
    // Each read is capped at the room left, so the stream never grows past maxBytes_.
    ssize_t got = read(connection, buffer, std::min(sizeof buffer, maxBytes_ - stream.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    stream.append(buffer, static_cast<std::size_t>(got));
  }
  close(connection);
  // Delivery runs on the serving thread, so no new connection is accepted until it returns; data
  // read while stopping is dropped.
  if (!stream.empty() && !stopping_) deliver_(stream, peer);
}

}  // namespace k460::device
