/*
 * Runs a small socket server on two kinds of thread: the listener in Run accepts connections, and
 * Serve reads one connection's greeting and then its frames, records each frame and writes back
 * the answers. Test threads change settings, push bytes and read records at the same time, so
 * mutex_ guards the settings, records and client list, while each client's WriteMutex keeps the
 * bytes of one write together. Changes that the Wait... helpers look for are made under mutex_ and
 * then announced through changed_. Teardown uses shutdown to end blocked accepts and reads, then
 * relies on member order to join threads before descriptors close.
 */
#include "support/FakeTws.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <stdexcept>

namespace vc::test {

namespace {

// Keeps the low 32 bits of the length, most significant byte first: 300 becomes 00 00 01 2C.
std::string BigEndian(size_t length) {
  std::string bytes(4, '\0');
  bytes[0] = static_cast<char>((length >> 24) & 0xFF);
  bytes[1] = static_cast<char>((length >> 16) & 0xFF);
  bytes[2] = static_cast<char>((length >> 8) & 0xFF);
  bytes[3] = static_cast<char>(length & 0xFF);
  return bytes;
}

// Needs four bytes from at onwards. Reading them as unsigned char stops bytes from 0x80 up being
// sign-extended into the result.
size_t ReadBigEndian(const std::string& bytes, size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (size_t{b[0]} << 24) | (size_t{b[1]} << 16) | (size_t{b[2]} << 8) | size_t{b[3]};
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed
// connection into an error instead of a SIGPIPE that would end the test process; the error just
// drops the rest.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty() && fd >= 0) {
    ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Expects the four-byte prefix to be present. A payload of "3", NUL, NUL, "5", NUL gives Id 3 and
// the fields "" and "5": an empty field is kept, but the final NUL adds none.
TwsRequest ParseRequest(std::string frame) {
  TwsRequest request;
  std::string_view payload(frame);
  payload.remove_prefix(4);
  TwsFields fields;
  size_t start = 0;
  while (start < payload.size()) {
    size_t end = payload.find('\0', start);
    if (end == std::string_view::npos) end = payload.size();
    fields.emplace_back(payload.substr(start, end - start));
    start = end + 1;
  }
  if (!fields.empty()) {
    // An id that is not a number leaves Id at 0, and its text is still removed from the fields.
    std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), request.Id);
    fields.erase(fields.begin());
  }
  request.Fields = std::move(fields);
  // Moved last, because payload is a view into frame; the fields are already copies.
  request.Frame = std::move(frame);
  return request;
}

}  // namespace

FakeTws::Fd::~Fd() {
  if (Value >= 0) ::close(Value);
}

FakeTws::FakeTws(int server_version)
    : server_version_(server_version), welcome_({{"15", "1", "DU123456"}, {"9", "1", "1"}}) {
  listen_fd_.Value = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_.Value < 0) throw std::runtime_error("FakeTws: socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below, so several fakes
  // can run side by side.
  address.sin_port = 0;
  if (::bind(listen_fd_.Value, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listen_fd_.Value, 4) != 0) {
    throw std::runtime_error("FakeTws: bind/listen failed");
  }
  socklen_t length = sizeof(address);
  ::getsockname(listen_fd_.Value, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, since Run uses the listening socket at once. A client that connects earlier
  // waits in the listen backlog.
  thread_ = std::jthread([this] { Run(); });
}

FakeTws::~FakeTws() {
  // Set before the lock is taken, so a client is either found by the walk below or shut down by
  // Run when it checks the flag.
  stopping_ = true;
  ::shutdown(listen_fd_.Value, SHUT_RDWR);
  std::lock_guard lock(mutex_);
  for (const std::shared_ptr<Client>& client : clients_) {
    ::shutdown(client->Socket.Value, SHUT_RDWR);
  }
}

void FakeTws::SetServerVersion(int version) {
  std::lock_guard lock(mutex_);
  server_version_ = version;
}

void FakeTws::SetConnectionTime(std::string time) {
  std::lock_guard lock(mutex_);
  connection_time_ = std::move(time);
}

void FakeTws::SetHandshakeSilent(bool silent) {
  std::lock_guard lock(mutex_);
  handshake_silent_ = silent;
}

// Read when startApi arrives, not at the handshake, so a change also reaches a connected client
// that has not started yet.
void FakeTws::SetWelcome(std::vector<TwsFields> messages) {
  std::lock_guard lock(mutex_);
  welcome_ = std::move(messages);
}

void FakeTws::OnRequest(int id, Script script) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier script for the id; an empty function leaves the id unanswered.
  scripts_[id] = std::move(script);
}

std::string FakeTws::Frame(const TwsFields& message) {
  std::string payload;
  for (const std::string& field : message) {
    payload += field;
    payload += '\0';
  }
  // {"9", "1", "1"} makes a payload of 6 bytes, so the frame is 00 00 00 06 followed by those
  // bytes.
  return BigEndian(payload.size()) + payload;
}

std::shared_ptr<FakeTws::Client> FakeTws::LatestClient() const {
  std::lock_guard lock(mutex_);
  // Ended connections stay in the list, so the search goes back from the newest to the first one
  // still connected, whether or not it has started the API.
  for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) {
    if ((*it)->Connected) return *it;
  }
  return nullptr;
}

// Without an id it returns every connected client, including those that have not sent startApi.
std::vector<std::shared_ptr<FakeTws::Client>> FakeTws::ClientsWithId(
    std::optional<int> client_id) const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Client>> found;
  for (const std::shared_ptr<Client>& client : clients_) {
    if (client->Connected && (!client_id || client->ClientId == *client_id)) {
      found.push_back(client);
    }
  }
  return found;
}

// Locks only this connection, so a peer that is slow to read does not block the records or writes
// to other clients.
void FakeTws::Write(Client& client, std::string_view bytes) {
  std::lock_guard lock(client.WriteMutex);
  WriteAll(client.Socket.Value, bytes);
}

void FakeTws::Write(std::string_view bytes) {
  if (std::shared_ptr<Client> client = LatestClient()) Write(*client, bytes);
}

void FakeTws::Send(const TwsFields& message) { Write(Frame(message)); }

void FakeTws::SendTo(int client_id, const TwsFields& message) {
  std::vector<std::shared_ptr<Client>> clients = ClientsWithId(client_id);
  // When several connections share the id, the newest gets the message; with none, nothing is
  // sent.
  if (!clients.empty()) Write(*clients.back(), Frame(message));
}

void FakeTws::Send(const std::vector<TwsFields>& messages) {
  for (const TwsFields& message : messages) Send(message);
}

void FakeTws::SendCoalesced(const std::vector<TwsFields>& messages) {
  std::string bytes;
  for (const TwsFields& message : messages) bytes += Frame(message);
  Write(bytes);
}

void FakeTws::SendSplit(const TwsFields& message, const std::vector<size_t>& cuts) {
  std::shared_ptr<Client> client = LatestClient();
  if (!client) return;
  std::string bytes = Frame(message);
  // Held through the pauses too, so no other write can land between the pieces.
  std::lock_guard lock(client->WriteMutex);
  size_t from = 0;
  for (size_t cut : cuts) {
    // Cuts must rise and fall inside the frame; others are skipped. A 10-byte frame with cuts 4, 4
    // and 12 goes out as bytes 0-3 and 4-9.
    if (cut <= from || cut >= bytes.size()) continue;
    WriteAll(client->Socket.Value, std::string_view(bytes).substr(from, cut - from));
    from = cut;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  WriteAll(client->Socket.Value, std::string_view(bytes).substr(from));
}

void FakeTws::SendRaw(std::string_view bytes) { Write(bytes); }

void FakeTws::CloseClient() {
  // Connected turns false only when the serving thread notices the shutdown, so a test that needs
  // the end of the connection waits with WaitForNoClient.
  for (const std::shared_ptr<Client>& client : ClientsWithId(std::nullopt)) {
    ::shutdown(client->Socket.Value, SHUT_RDWR);
  }
}

void FakeTws::CloseClient(int client_id) {
  for (const std::shared_ptr<Client>& client : ClientsWithId(client_id)) {
    ::shutdown(client->Socket.Value, SHUT_RDWR);
  }
}

std::string FakeTws::Greeting() const {
  std::lock_guard lock(mutex_);
  return greeting_;
}

std::vector<TwsRequest> FakeTws::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<TwsRequest> FakeTws::RequestsOfClient(int client_id) const {
  std::lock_guard lock(mutex_);
  std::vector<TwsRequest> matching;
  for (const TwsRequest& request : requests_) {
    if (request.ClientId == client_id) matching.push_back(request);
  }
  return matching;
}

std::vector<TwsRequest> FakeTws::RequestsWithId(int id) const {
  std::lock_guard lock(mutex_);
  std::vector<TwsRequest> matching;
  for (const TwsRequest& request : requests_) {
    if (request.Id == id) matching.push_back(request);
  }
  return matching;
}

template <typename Predicate>
bool FakeTws::WaitUntil(Predicate predicate) const {
  // The predicate runs with mutex_ held, first before any waiting, so it may read guarded state
  // directly but must not call the locking getters.
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kWaitBound, predicate);
}

std::optional<TwsRequest> FakeTws::WaitForRequest(int id, size_t index) const {
  std::optional<TwsRequest> found;
  WaitUntil([&] {
    size_t seen = 0;
    for (const TwsRequest& request : requests_) {
      // seen advances only on a matching id: with ids 9, 3, 9, index 1 finds the third request.
      if (request.Id == id && seen++ == index) {
        found = request;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool FakeTws::WaitForClients(int count) const {
  // Counts accepted connections, ended ones included, and says nothing about their handshakes.
  return WaitUntil([&] { return clients_seen_ >= count; });
}

// Holds at once when no client has ever connected.
bool FakeTws::WaitForNoClient() const {
  return WaitUntil([&] {
    for (const std::shared_ptr<Client>& client : clients_) {
      if (client->Connected) return false;
    }
    return true;
  });
}

int FakeTws::ClientsSeen() const {
  std::lock_guard lock(mutex_);
  return clients_seen_;
}

std::vector<int> FakeTws::ConnectedClientIds() const {
  std::lock_guard lock(mutex_);
  std::vector<int> ids;
  for (const std::shared_ptr<Client>& client : clients_) {
    if (client->Connected && client->ClientId >= 0) ids.push_back(client->ClientId);
  }
  return ids;
}

void FakeTws::Record(TwsRequest request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  changed_.notify_all();
}

void FakeTws::Run() {
  while (!stopping_) {
    int fd = ::accept4(listen_fd_.Value, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      // The destructor's shutdown of the listening socket makes accept4 fail, which ends the
      // thread here.
      return;
    }
    // Without TCP_NODELAY, small frames could be held back and merged, which would defeat
    // SendSplit.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    auto client = std::make_shared<Client>();
    client->Socket.Value = fd;
    {
      std::lock_guard lock(mutex_);
      ++clients_seen_;
      clients_.push_back(client);
      // Started under the lock, so the destructor's walk over the clients finds its thread set.
      client->Thread = std::jthread([this, &served = *client] { Serve(served); });
    }
    changed_.notify_all();
    // The destructor may have walked the clients before this one was added.
    if (stopping_) ::shutdown(fd, SHUT_RDWR);
  }
}

// count is the total size the buffer must reach, not the bytes to add. It may read further; the
// surplus stays in the buffer for the next frame.
bool FakeTws::ReadExactly(int fd, std::string& buffer, size_t count) {
  char chunk[4096];
  while (buffer.size() < count) {
    ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(got));
  }
  return true;
}

void FakeTws::Serve(Client& client) {
  const int fd = client.Socket.Value;
  ServeFrames(client, fd);
  ::shutdown(fd, SHUT_RDWR);
  {
    std::lock_guard lock(mutex_);
    // Cleared after the shutdown, so whoever sees no client connected also knows the socket is
    // finished.
    client.Connected = false;
  }
  changed_.notify_all();
}

void FakeTws::ServeFrames(Client& client, int fd) {
  std::string input;
  // Greeting: "API\0", then the length-prefixed version range.
  if (!ReadExactly(fd, input, 8)) return;
  size_t range_length = ReadBigEndian(input, 4);
  // 8 bytes cover the prefix and the length; a range of 9 bytes makes the greeting 17 long.
  if (!ReadExactly(fd, input, 8 + range_length)) return;
  bool silent = false;
  std::string reply;
  {
    std::lock_guard lock(mutex_);
    greeting_ = input.substr(0, 8 + range_length);
    // Copied once per connection, so a later SetHandshakeSilent does not affect this client.
    silent = handshake_silent_;
    reply = Frame({std::to_string(server_version_), connection_time_});
  }
  changed_.notify_all();
  input.erase(0, 8 + range_length);
  if (!silent) Write(client, reply);

  bool started = false;
  while (true) {
    if (silent) {
      // Emptied so that the read blocks for a fresh byte; the loop ends when the connection does.
      input.clear();
      if (!ReadExactly(fd, input, 1)) return;
      continue;
    }
    if (!ReadExactly(fd, input, 4)) return;
    size_t length = ReadBigEndian(input, 0);
    if (!ReadExactly(fd, input, 4 + length)) return;
    TwsRequest request = ParseRequest(input.substr(0, 4 + length));
    input.erase(0, 4 + length);

    std::vector<TwsFields> answers;
    Script script;
    {
      std::lock_guard lock(mutex_);
      // The first startApi gets the welcome even if id 71 has a script; later ones go to the
      // script.
      if (!started && request.Id == 71) {
        // startApi: version, client id, optional capabilities.
        if (request.Fields.size() > 1) {
          std::from_chars(request.Fields[1].data(),
                          request.Fields[1].data() + request.Fields[1].size(), client.ClientId);
        }
        answers = welcome_;
      } else if (auto found = scripts_.find(request.Id); found != scripts_.end()) {
        script = found->second;
      }
      request.ClientId = client.ClientId;
    }
    // Called on a copy without mutex_, so a script may itself send messages or change settings.
    // Its own request is not in the records yet.
    if (script) answers = script(request);
    started = started || request.Id == 71;
    // Recorded before the answers go out, so a test that has seen an answer finds its request.
    Record(std::move(request));
    for (const TwsFields& answer : answers) Write(client, Frame(answer));
  }
}

}  // namespace vc::test
