/*
 * Answers HTTP requests on loopback from a table of handlers by path. The accept thread gives each
 * connection its own thread, where Serve reads a request, records it, looks up its handler and
 * sends the answer, repeating while the connection can be reused. mutex_ guards the routes,
 * records and connection list, but is not held while a handler runs or bytes are sent. Waits for
 * connections, request bytes and delays also poll a wake pipe, which is how the destructor
 * interrupts them.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace vc::test {

namespace {

// Folds only ASCII letters, whatever the locale: 'A' is 65 and 'a' is 97, hence the 32.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// False tells Send that the peer is gone, so the connection is given up; MSG_NOSIGNAL keeps that
// from raising SIGPIPE.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Used only when the answer brings no reason of its own.
std::string ReasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::string Hex(size_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  // Runs at least once, so 0 gives "0". For 26 it puts down "a" (26 % 16 = 10), then "1" in front:
  // "1a".
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

}  // namespace

// The first header of that name wins when it is repeated.
std::optional<std::string> HttpRequestRecord::Header(std::string_view name) const {
  for (const auto& [key, value] : Headers) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

LocalHttpServer::LocalHttpServer() {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) throw std::runtime_error("LocalHttpServer: pipe failed");
  wake_read_fd_ = wake[0];
  wake_write_fd_ = wake[1];
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("LocalHttpServer: socket failed");
  const int on = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listen_fd_, 16) != 0) {
    throw std::runtime_error("LocalHttpServer: bind/listen failed");
  }
  socklen_t length = sizeof(address);
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because AcceptLoop polls the listening socket and the wake pipe at once.
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
  // One byte that nobody reads keeps the wake pipe readable: every wait below returns.
  const char stop = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_write_fd_, &stop, 1);
  // Joined first, so no connection can be added once the list is taken below.
  accept_thread_.join();
  std::list<Connection> clients;
  {
    std::lock_guard lock(mutex_);
    // Taken out of the shared list so that the joins below run without mutex_, which a
    // connection's thread may need to finish its request. A handler still blocked must return
    // before its join can.
    clients.swap(clients_);
    for (Connection& client : clients) ::shutdown(client.Fd, SHUT_RDWR);
  }
  for (Connection& client : clients) {
    client.Thread.join();
    ::close(client.Fd);
  }
  ::close(listen_fd_);
  ::close(wake_read_fd_);
  ::close(wake_write_fd_);
}

std::string LocalHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LocalHttpServer::Answer(const std::string& path, HttpAnswer answer) {
  // Wraps the fixed answer in a handler that returns a copy for each request, so both overloads
  // share one table.
  Answer(path, [answer = std::move(answer)](const HttpRequestRecord&) { return answer; });
}

void LocalHttpServer::Answer(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier route. Connections already open see the change too, since the lookup
  // happens for each request.
  routes_[path] = std::move(handler);
}

std::vector<HttpRequestRecord> LocalHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LocalHttpServer::WaitForRequests(size_t count) const {
  std::unique_lock lock(mutex_);
  // True at once when enough requests are already recorded; false when kWaitBound runs out first.
  return changed_.wait_for(lock, kWaitBound, [&] { return requests_.size() >= count; });
}

// Counts accepted connections and never goes down, so comparing it with the number of requests
// shows whether a client reused a connection.
int LocalHttpServer::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

void LocalHttpServer::AcceptLoop() {
  while (true) {
    pollfd waits[2] = {{listen_fd_, POLLIN, 0}, {wake_read_fd_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before accepting, so a stop wins over a client that is waiting.
    if (waits[1].revents != 0) return;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    std::lock_guard lock(mutex_);
    ++connections_;
    Connection& client = clients_.emplace_back();
    client.Fd = fd;
    // The thread gets the descriptor by value, so it does not depend on the list entry, which the
    // destructor moves elsewhere.
    client.Thread = std::thread([this, fd] { Serve(fd); });
  }
}

void LocalHttpServer::Serve(int fd) {
  // Kept across requests: bytes read beyond one request are the start of the next.
  std::string pending;
  while (std::optional<HttpRequestRecord> request = ReadRequest(fd, pending)) {
    {
      std::lock_guard lock(mutex_);
      // Recorded before the answer is sent, so a client that has its answer can count on finding
      // the request here.
      requests_.push_back(*request);
    }
    changed_.notify_all();
    if (!Send(fd, *request, AnswerFor(*request))) break;
  }
  // The descriptor stays open until the destructor joins this thread, so its number is not
  // reused while the destructor may still shut it down.
  ::shutdown(fd, SHUT_RDWR);
}

// Copies the handler and calls it unlocked, so one that blocks holds up only its own connection
// and may call Answer itself. The lookup uses the path without the query.
HttpAnswer LocalHttpServer::AnswerFor(const HttpRequestRecord& request) const {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    const auto found = routes_.find(request.Path);
    if (found != routes_.end()) handler = found->second;
  }
  if (!handler) return HttpAnswer{.Status = 404};
  return handler(request);
}

// Returns nothing when the connection ends, the server stops or the request line lacks its two
// spaces; Serve then ends the connection.
std::optional<HttpRequestRecord> LocalHttpServer::ReadRequest(int fd, std::string& pending) {
  // Reads more bytes; false when the connection ended or the server stops.
  auto read_more = [&] {
    while (true) {
      pollfd waits[2] = {{fd, POLLIN, 0}, {wake_read_fd_, POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (waits[1].revents != 0) return false;
      char chunk[16384];
      const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      pending.append(chunk, static_cast<size_t>(got));
      return true;
    }
  };
  auto read_line = [&](std::string& line) {
    size_t end;
    while ((end = pending.find("\r\n")) == std::string::npos) {
      if (!read_more()) return false;
    }
    line = pending.substr(0, end);
    // Drops the line and its CRLF: "Host: a\r\nAcc" yields "Host: a" and leaves "Acc" for the next
    // call.
    pending.erase(0, end + 2);
    return true;
  };
  auto read_bytes = [&](size_t count, std::string& out) {
    while (pending.size() < count) {
      if (!read_more()) return false;
    }
    // Appends to out, so the chunks of a body collect in Body one after another.
    out.append(pending, 0, count);
    pending.erase(0, count);
    return true;
  };

  HttpRequestRecord request;
  std::string line;
  if (!read_line(line)) return std::nullopt;
  const size_t first_space = line.find(' ');
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving the target "/a?b=1", path "/a"
  // and query "b=1". Without a first space, first_space + 1 wraps to 0 and the check below rejects
  // the line.
  const size_t second_space = line.find(' ', first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) return std::nullopt;
  request.Method = line.substr(0, first_space);
  request.Target = line.substr(first_space + 1, second_space - first_space - 1);
  const size_t question = request.Target.find('?');
  request.Path = request.Target.substr(0, question);
  if (question != std::string::npos) request.Query = request.Target.substr(question + 1);
  while (true) {
    if (!read_line(line)) return std::nullopt;
    if (line.empty()) break;
    const size_t colon = line.find(':');
    // A line without a colon is skipped rather than failing the request.
    if (colon == std::string::npos) continue;
    request.Headers.emplace_back(std::string(Trimmed(std::string_view(line).substr(0, colon))),
                                 std::string(Trimmed(std::string_view(line).substr(colon + 1))));
  }
  const std::optional<std::string> encoding = request.Header("Transfer-Encoding");
  // Chunked framing takes precedence over Content-Length; with neither, the body stays empty.
  if (encoding && EqualsIgnoringCase(*encoding, "chunked")) {
    while (true) {
      if (!read_line(line)) return std::nullopt;
      // strtoul stops at the first character that is not a hex digit, so "1A;x" reads as 26 and
      // the extension is ignored.
      const size_t size = std::strtoul(line.c_str(), nullptr, 16);
      if (size == 0) {
        // Trailers, if any, up to the empty line.
        do {
          if (!read_line(line)) return std::nullopt;
        } while (!line.empty());
        break;
      }
      // Takes the CRLF that follows the chunk's data, which is not part of the body.
      std::string crlf;
      if (!read_bytes(size, request.Body) || !read_bytes(2, crlf)) return std::nullopt;
    }
  } else if (const std::optional<std::string> length = request.Header("Content-Length")) {
    if (!read_bytes(std::strtoul(length->c_str(), nullptr, 10), request.Body)) {
      return std::nullopt;
    }
  }
  return request;
}

// Returns whether the connection can carry another request; on false, Serve shuts it down.
bool LocalHttpServer::Send(int fd, const HttpRequestRecord& request, const HttpAnswer& answer) {
  if (answer.Delay.count() > 0 && !Pause(answer.Delay)) return false;
  const bool head = request.Method == "HEAD";
  std::string headers = "HTTP/1.1 " + std::to_string(answer.Status) + " " +
                        (answer.Reason.empty() ? ReasonFor(answer.Status) : answer.Reason) + "\r\n";
  switch (answer.Framing) {
    case HttpFraming::ContentLength:
      // States the full size even when the body is cut short below: a 100-byte body with
      // CloseAfter 40 announces 100 and sends 40, which the client sees as a broken transfer.
      headers += "Content-Length: " + std::to_string(answer.Body.size()) + "\r\n";
      break;
    case HttpFraming::Chunked:
      headers += "Transfer-Encoding: chunked\r\n";
      break;
    case HttpFraming::Close:
      headers += "Connection: close\r\n";
      break;
  }
  bool has_type = false;
  for (const auto& [name, value] : answer.Headers) {
    headers += name + ": " + value + "\r\n";
    has_type = has_type || EqualsIgnoringCase(name, "Content-Type");
  }
  if (!has_type) headers += "Content-Type: application/octet-stream\r\n";
  headers += "\r\n";
  if (!WriteAll(fd, headers)) return false;
  // HEAD gets the same headers as a GET but no body, so HoldAfter and CloseAfter play no part.
  if (head) return answer.Framing != HttpFraming::Close;

  std::string_view body(answer.Body);
  // HoldAfter wins when both are set. Zero counts as set and sends the headers alone.
  const std::optional<size_t> stop_at = answer.HoldAfter ? answer.HoldAfter : answer.CloseAfter;
  if (stop_at) body = body.substr(0, std::min(*stop_at, body.size()));
  if (answer.Framing == HttpFraming::Chunked) {
    // At least 1, since a step of 0 would never advance. A 10-byte body with a step of 4 goes out
    // as chunks of 4, 4 and 2.
    const size_t step = std::max<size_t>(answer.ChunkBytes, 1);
    for (size_t at = 0; at < body.size(); at += step) {
      const std::string_view piece = body.substr(at, step);
      if (!WriteAll(fd, Hex(piece.size()) + "\r\n") || !WriteAll(fd, piece) ||
          !WriteAll(fd, "\r\n")) {
        return false;
      }
    }
  } else if (!WriteAll(fd, body)) {
    return false;
  }
  // Both early exits come before the final chunk is written, so a chunked body that was held or
  // cut never looks complete.
  if (answer.HoldAfter) {
    HoldUntilClosed(fd);
    return false;
  }
  if (answer.CloseAfter) return false;
  if (answer.Framing == HttpFraming::Chunked && !WriteAll(fd, "0\r\n\r\n")) return false;
  // With Close framing, the shutdown in Serve is what marks the end of the body.
  return answer.Framing != HttpFraming::Close;
}

bool LocalHttpServer::Pause(std::chrono::milliseconds time) const {
  pollfd wake = {wake_read_fd_, POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + time;
  while (true) {
    // Worked out again on each pass, so an interrupted poll does not lengthen the pause.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    const int ready = ::poll(&wake, 1, static_cast<int>(left.count()));
    // The only descriptor polled is the wake pipe, so being ready means the server is stopping.
    if (ready > 0) return false;
    if (ready < 0 && errno != EINTR) return false;
  }
}

void LocalHttpServer::HoldUntilClosed(int fd) const {
  while (true) {
    pollfd waits[2] = {{fd, POLLIN | POLLRDHUP, 0}, {wake_read_fd_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno == EINTR) continue;
    if (waits[1].revents != 0) return;
    // POLLRDHUP reports that the client has closed its side even while unread bytes remain, so it
    // is tested before reading.
    if (waits[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) return;
    // The client sent something (a new request on a stalled connection): drop it and wait on.
    char ignored[4096];
    if (::recv(fd, ignored, sizeof(ignored), 0) <= 0) return;
  }
}

}  // namespace vc::test
