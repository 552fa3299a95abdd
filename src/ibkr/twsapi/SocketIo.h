#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vc::ibkr {

// Plain POSIX TCP helpers for the API client. Every failure is described in Spanish.
class SocketIo {
 public:
  using Clock = std::chrono::steady_clock;

  // Opens a TCP connection to host:port before the deadline; returns the descriptor, or -1
  // with the reason in *error.
  static int Connect(const std::string& host, int port, Clock::time_point deadline,
                     std::string* error);
  // Writes every byte (blocking); false when the socket failed.
  static bool WriteAll(int fd, std::string_view bytes);
  // Waits until the socket has data or the deadline passes; false on time-out.
  static bool WaitReadable(int fd, Clock::time_point deadline);
  // One read: the byte count, 0 when the peer closed, -1 on failure.
  static long ReadSome(int fd, char* buffer, size_t size);
  // Ends both directions so that a blocked read returns; the descriptor stays open.
  static void Shutdown(int fd);
  static void Close(int fd);
};

}  // namespace vc::ibkr
