/*
 * Gives the client blocking TCP sockets whose connect and read waits end at a deadline. Connect
 * resolves the host and tries its addresses in turn through ConnectAddress; they share one
 * deadline, so a slow first address leaves less time for the next. The descriptor comes back in
 * its original blocking mode and belongs to the caller until Close. No state is kept here between
 * calls.
 */
#include "ibkr/twsapi/SocketIo.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vc::ibkr {

namespace {

std::string ReasonFor(int error_number) {
  switch (error_number) {
    case ECONNREFUSED:
      return "conexión rechazada";
    case ETIMEDOUT:
      return "tiempo de espera agotado";
    case EHOSTUNREACH:
    case ENETUNREACH:
      return "destino inalcanzable";
    default:
      return std::strerror(error_number);
  }
}

int RemainingMs(SocketIo::Clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SocketIo::Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// Connects one resolved address without blocking past the deadline.
int ConnectAddress(const addrinfo& address, SocketIo::Clock::time_point deadline, int* failure) {
  int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) {
    *failure = errno;
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int result = ::connect(fd, address.ai_addr, address.ai_addrlen);
  // EINPROGRESS means the attempt goes on in the background; an instant success or another error
  // skips the wait.
  if (result < 0 && errno == EINPROGRESS) {
    pollfd waiting{.fd = fd, .events = POLLOUT, .revents = 0};
    int ready = 0;
    // A signal can interrupt poll; the remaining time is computed again each round, so signals do
    // not extend the deadline.
    do {
      ready = ::poll(&waiting, 1, RemainingMs(deadline));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
      *failure = ready == 0 ? ETIMEDOUT : errno;
      ::close(fd);
      return -1;
    }
    // POLLOUT tells only that the attempt has ended; SO_ERROR tells how. The result goes into
    // errno so that the failure branch below serves both paths.
    int socket_error = 0;
    socklen_t length = sizeof(socket_error);
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &socket_error, &length);
    result = socket_error == 0 ? 0 : -1;
    errno = socket_error;
  }
  if (result < 0) {
    *failure = errno;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, flags);
  // Turns off Nagle's algorithm, which could hold back a small request while earlier data is
  // unacknowledged.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  return fd;
}

}  // namespace

int SocketIo::Connect(const std::string& host, int port, Clock::time_point deadline,
                      std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  std::string service = std::to_string(port);
  int resolved = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
  if (resolved != 0) {
    *error = "no se encuentra el host";
    return -1;
  }
  // Each failed address overwrites this, so the reason reported is that of the last one tried.
  int failure = ECONNREFUSED;
  int fd = -1;
  for (addrinfo* address = addresses; address != nullptr && fd < 0; address = address->ai_next) {
    fd = ConnectAddress(*address, deadline, &failure);
  }
  ::freeaddrinfo(addresses);
  if (fd < 0) *error = ReasonFor(failure);
  return fd;
}

bool SocketIo::WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
    // SIGPIPE, which by default ends the process. send may also take only part of the bytes, hence
    // the loop.
    ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool SocketIo::WaitReadable(int fd, Clock::time_point deadline) {
  pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
  while (true) {
    int ready = ::poll(&waiting, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

long SocketIo::ReadSome(int fd, char* buffer, size_t size) {
  while (true) {
    ssize_t count = ::recv(fd, buffer, size, 0);
    if (count < 0 && errno == EINTR) continue;
    return static_cast<long>(count);
  }
}

void SocketIo::Shutdown(int fd) {
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void SocketIo::Close(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace vc::ibkr
