// FindWindowW and SendMessageW over the windows that programs of the machine
// registered: a message is one packet to the window's socket, and the call
// waits for the program's answer.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/internal.h"
#include "platform/base/text.h"
#include "platform/process/message_log.h"
#include "platform/process/pipe_sockets.h"
#include "platform/ui/ui.h"
#include "platform/ui/window_table.h"
#include "platform/ui/window_wire.h"

namespace k460::ui {
namespace {

// Undoes ProgramWindow::handle, which hands out the id as the HWND.
std::uint64_t WindowId(HWND window) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)); }

// Messages without a name show as four hex digits: 273 becomes "0x0111".
std::u16string MessageName(UINT message) {
  if (message == WM_COPYDATA) return u"WM_COPYDATA";
  if (message == WM_CLOSE) return u"WM_CLOSE";
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", message);
  return Utf8ToUtf16(text);
}

// Two lowercase digits per byte: the byte 0xA5 becomes "a5".
std::u16string Hex(const std::uint8_t* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::u16string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text += static_cast<char16_t>(kDigits[data[i] >> 4]);
    text += static_cast<char16_t>(kDigits[data[i] & 15]);
  }
  return text;
}

// The packet for the message; false when its data cannot be carried.
bool BuildPacket(UINT message, WPARAM wParam, LPARAM lParam, std::vector<std::uint8_t>& packet) {
  // Other messages travel as a header with no data bytes.
  MessagePacketHeader header{message, 0, wParam, lParam, 0};
  const std::uint8_t* data = nullptr;
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Refused: a null lParam, more than kMaxCopyDataBytes, or a nonzero count with no data; zero
    // bytes with a null pointer is allowed.
    if (!copy || copy->cbData > kMaxCopyDataBytes || (copy->cbData && !copy->lpData)) return false;
    header.lParam = 0;  // the sender's pointer means nothing to the program
    header.dataKind = copy->dwData;
    header.dataBytes = copy->cbData;
    data = static_cast<const std::uint8_t*>(copy->lpData);
  }
  // The data follows the header directly, which is the layout ServeConnection expects.
  packet.resize(sizeof header + header.dataBytes);
  std::memcpy(packet.data(), &header, sizeof header);
  if (header.dataBytes) std::memcpy(packet.data() + sizeof header, data, header.dataBytes);
  return true;
}

// Sends the packet and waits for the answer; nullopt when the program is gone.
std::optional<std::int64_t> Deliver(std::uint64_t id, const std::vector<std::uint8_t>& packet) {
  process::SocketAddress address(WindowSocketPath(id));
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<std::int64_t> result;
  // The whole packet goes in one send, so the program's recv sees it as one message; a short send
  // gets no answer.
  if (address.valid() && ::connect(fd, address.get(), address.size()) == 0 &&
      ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size())) {
    std::int64_t answer = 0;
    ssize_t got;
    do {
      // No timeout: the call blocks until the program answers or closes the connection.
      got = ::recv(fd, &answer, sizeof answer, 0);  // as long as the program takes
    } while (got < 0 && errno == EINTR);
    // A closed connection or a short answer gives nullopt, the same as a window that is gone.
    if (got == sizeof answer) result = answer;
  }
  ::close(fd);
  return result;
}

void LogSent(const WindowRecord& window, UINT message, const std::vector<std::uint8_t>& packet, LRESULT result,
             const void* caller) {
  // The header is read back from the packet, so the log shows what was sent: lParam 0 for
  // WM_COPYDATA.
  MessagePacketHeader header;
  std::memcpy(&header, packet.data(), sizeof header);
  ShownMessage shown;
  shown.kind = "WindowMessage";
  shown.caption = window.className;
  shown.text = MessageName(message);
  // The result is narrowed to int for the log entry.
  shown.answer = static_cast<int>(result);
  shown.module = ModuleNameAt(caller);
  shown.details["window"] = window.title;
  shown.details["windowProgram"] = Utf8ToUtf16(std::to_string(window.processId));
  if (message == WM_COPYDATA) {
    shown.details["dataKind"] = Utf8ToUtf16(std::to_string(header.dataKind));
    shown.details["data"] = Hex(packet.data() + sizeof header, header.dataBytes);
  } else {
    shown.details["wParam"] = Utf8ToUtf16(std::to_string(header.wParam));
    shown.details["lParam"] = Utf8ToUtf16(std::to_string(header.lParam));
  }
  // Reached only after an answer arrived; calls that fail before delivery leave no entry.
  LogUnansweredMessage(std::move(shown));
}

}  // namespace
}  // namespace k460::ui

K460_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  // Takes the same injected-failure check as the platform's other calls.
  if (k460::CallFailsSetError("FindWindowW")) return nullptr;
  if (!lpClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty title still matches only windows with empty titles; a null title matches any title.
  const std::u16string title = lpWindowName ? std::u16string(lpWindowName) : std::u16string();
  auto window = k460::ui::FindLiveWindow(lpClassName, lpWindowName ? &title : nullptr);
  // Finding no window is not an error: it returns null with ERROR_SUCCESS.
  SetLastError(ERROR_SUCCESS);
  return window ? reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window->id)) : nullptr;
}

K460_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  const void* caller = __builtin_return_address(0);
  if (k460::CallFailsSetError("SendMessageW")) return 0;
  // LiveWindow also deletes the record of a window whose program has ended, so a stale handle
  // fails here.
  auto window = k460::ui::LiveWindow(k460::ui::WindowId(hWnd));
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::vector<std::uint8_t> packet;
  if (!k460::ui::BuildPacket(Msg, wParam, lParam, packet)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto result = k460::ui::Deliver(window->id, packet);
  if (!result) {
    // A program that ended between lookup and delivery looks like a bad handle.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  k460::ui::LogSent(*window, Msg, packet, static_cast<LRESULT>(*result), caller);
  return static_cast<LRESULT>(*result);
}
