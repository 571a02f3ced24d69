// The device's raw port (the "9100" face of a network printer): a TCP
// listener on the loopback address that takes one connection at a time and
// reads it to its end; what came is handed over as a stream of print jobs.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace k460::device {

class RawPort {
 public:
  using Deliver = std::function<void(std::string_view stream, const std::string& peer)>;

  // `maxBytes`: what one connection may send; the connection is closed there.
  RawPort(Deliver deliver, std::size_t maxBytes);
  ~RawPort();
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;

  // Listens on 127.0.0.1:port (0: a free port); "" or why not.
  std::string Start(int port);
  void Stop();
  int port() const { return port_; }

  // A sender that stays silent this long is taken to have finished.
  static constexpr int kIdleMs = 30'000;

 private:
  void Serve();
  void Take(int connection, const std::string& peer);

  Deliver deliver_;
  std::size_t maxBytes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace k460::device
