// A program's window: a listening socket that takes one message per
// connection and answers it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/process/pipe_sockets.h"
#include "platform/ui/window_host.h"
#include "platform/ui/window_table.h"
#include "platform/ui/window_wire.h"

namespace k460 {
namespace {

// Retries only on EINTR; a partial send counts as failure. MSG_NOSIGNAL keeps a caller that
// already hung up from raising SIGPIPE.
bool SendAll(int fd, const void* data, std::size_t size) {
  ssize_t n;
  do {
    n = ::send(fd, data, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(size);
}

// One connection: its message, handed to `handler`, and the answer back.
// Returns false for WM_CLOSE.
bool ServeConnection(int fd, const std::function<LRESULT(const ReceivedMessage&)>& handler) {
  // Room for the header plus the largest data a sender may build; on this packet socket one recv
  // takes exactly one message.
  std::vector<std::uint8_t> packet(sizeof(ui::MessagePacketHeader) + ui::kMaxCopyDataBytes);
  ssize_t got;
  do {
    got = ::recv(fd, packet.data(), packet.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got < static_cast<ssize_t>(sizeof(ui::MessagePacketHeader))) return true;  // a caller that gave up
  ui::MessagePacketHeader header;
  std::memcpy(&header, packet.data(), sizeof header);
  // A packet whose stated data size differs from what arrived gets no answer, and the window keeps
  // serving.
  if (header.dataBytes != static_cast<std::size_t>(got) - sizeof header) return true;
  ReceivedMessage message;
  message.message = header.message;
  message.wParam = header.wParam;
  message.lParam = header.lParam;
  message.dataKind = header.dataKind;
  message.data.assign(packet.begin() + sizeof header, packet.begin() + got);
  const bool closing = message.message == WM_CLOSE;
  // WM_CLOSE never reaches the handler; its answer is always 0.
  const std::int64_t result = closing ? 0 : handler(message);
  SendAll(fd, &result, sizeof result);
  return !closing;
}

}  // namespace

ProgramWindow::ProgramWindow(const std::u16string& className, const std::u16string& title) {
  ::mkdir(ui::WindowFolder().c_str(), 0700);
  id_ = ui::NewWindowId();
  const auto path = ui::WindowSocketPath(id_);
  process::SocketAddress address(path);
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  ::unlink(path.c_str());
  if (!address.valid() || ::bind(fd, address.get(), address.size()) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return;
  }
  // From here valid() is true; it turns false again only if publishing fails.
  listener_ = fd;
  // Published once it listens, so that whoever finds it can reach it.
  if (!ui::PublishWindow({id_, ::getpid(), className, title})) {
    ::close(listener_);
    listener_ = -1;
    // Also removes the socket file bound above.
    ui::RemoveWindow(id_);
  }
}

ProgramWindow::~ProgramWindow() {
  if (listener_ < 0) return;
  ::close(listener_);
  ui::RemoveWindow(id_);
}

HWND ProgramWindow::handle() const {
  // The handle is the window id itself, which SendMessageW turns back into an id.
  return valid() ? reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id_)) : nullptr;
}

void ProgramWindow::Serve(const std::function<LRESULT(const ReceivedMessage&)>& handler, std::uint32_t idleLimitMs) {
  if (!valid()) return;
  using Clock = std::chrono::steady_clock;
  auto idleSince = Clock::now();
  for (;;) {
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - idleSince).count();
    // Idle time counts from the last served connection, so every message restarts the limit; a
    // limit of 0 returns at once.
    if (idle >= idleLimitMs) return;
    pollfd waiting{listener_, POLLIN, 0};
    // Waits only for what is left: with a 5000 ms limit and 1200 ms idle, poll waits at most 3800
    // ms.
    const int ready = ::poll(&waiting, 1, static_cast<int>(idleLimitMs - idle));
    if (ready < 0 && errno != EINTR) return;
    // A timeout or an interrupted poll goes back to the idle check.
    if (ready <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const bool goOn = ServeConnection(fd, handler);
    ::close(fd);
    if (!goOn) return;
    idleSince = Clock::now();
  }
}

}  // namespace k460
