/*
 * Runs a TLS WebSocket server on its own thread while tests steer it from theirs. Sockets and the
 * requests kept back belong to Server and are used on that thread, which callers reach through
 * blocking queued calls. Scripts, hold rules, recorded frames and connection counts sit under
 * mutex_, and changed_ wakes those waiting for frames or connections. An arriving frame is
 * decoded, recorded and then either kept back or answered, by a matching script first and by a
 * built-in reply otherwise.
 */
#include "support/rithmic/FakeRithmic.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <stdexcept>

#include "rithmic/proto/base.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/response_heartbeat.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/proto/response_logout.pb.h"
#include "rithmic/protocol/RithmicFields.h"
#include "rithmic/protocol/RithmicFraming.h"

namespace vc::test {

namespace {

using rithmic::RithmicFields;
using rithmic::RithmicFraming;

QByteArray ReadCertificateFile(const std::string& name) {
  QFile file(QString::fromStdString(std::string(VC_RITHMIC_TEST_CERTIFICATES) + "/" + name));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("Missing test certificate file " + name);
  }
  return file.readAll();
}

QSslConfiguration ServerTls(FakeCertificate certificate) {
  const char* name = certificate == FakeCertificate::Trusted     ? "server"
                     : certificate == FakeCertificate::WrongName ? "wrong-name"
                                                                 : "self-signed";
  QSslConfiguration tls;
  tls.setLocalCertificate(QSslCertificate(ReadCertificateFile(name + std::string(".pem"))));
  // The key is parsed as an elliptic-curve key, so the .key files must hold that kind.
  tls.setPrivateKey(QSslKey(ReadCertificateFile(name + std::string(".key")), QSsl::Ec));
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  return tls;
}

// Message needs a template_id and a repeated rp_code, as the three response types used below have.
template <typename Message>
std::shared_ptr<Message> Answered(int template_id) {
  auto answer = std::make_shared<Message>();
  answer->set_template_id(template_id);
  answer->add_rp_code("0");
  return answer;
}

}  // namespace

// The part that lives on the fake's thread: the listening server and the open sockets.
class FakeRithmic::Server : public QObject {
 public:
  struct Client {
    int Id = 0;
    int Plant = 0;
  };

  // server_ has this object as its Qt parent, so moving Server to the fake's thread takes the
  // listening server along.
  Server(FakeRithmic& owner, FakeCertificate certificate)
      : owner_(owner), server_(QStringLiteral("FakeRithmic"), QWebSocketServer::SecureMode, this) {
    server_.setSslConfiguration(ServerTls(certificate));
    // Qt reads the verdict as soon as the signal returns, so this handler has to run directly on
    // the server's thread and not be queued.
    connect(&server_, &QWebSocketServer::originAuthenticationRequired, this,
            [this](QWebSocketCorsAuthenticator* authenticator) {
              std::lock_guard lock(owner_.mutex_);
              authenticator->setAllowed(!owner_.refuse_);
            });
    connect(&server_, &QWebSocketServer::newConnection, this, [this] { Accept(); });
  }

  ~Server() override {
    for (auto& [socket, client] : clients_) {
      // abort() can report the disconnect at once, and OnGone would then erase from clients_ in
      // the middle of this loop. Cutting the signals first prevents that.
      socket->disconnect(this);
      socket->abort();
      delete socket;
    }
  }

  // Returns the port.
  uint16_t Listen() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) {
      throw std::runtime_error("FakeRithmic cannot listen: " + server_.errorString().toStdString());
    }
    return server_.serverPort();
  }

  // Sends to the open connections of the plant (0: all); returns how many.
  int Send(int plant, const std::function<void(QWebSocket&)>& send) {
    int reached = 0;
    for (auto& [socket, client] : clients_) {
      // A connection that has not logged in still has Plant 0, so only a send to all reaches it.
      if (plant != 0 && client.Plant != plant) continue;
      send(*socket);
      ++reached;
    }
    return reached;
  }

  void SetAccepting(bool accepting) {
    if (accepting) {
      server_.resumeAccepting();
    } else {
      server_.pauseAccepting();
    }
  }

  void Drop(int plant, bool gracefully) {
    // Closing can report the socket gone at once, which changes clients_.
    std::vector<QWebSocket*> sockets;
    for (auto& [socket, client] : clients_) {
      if (plant == 0 || client.Plant == plant) sockets.push_back(socket);
    }
    for (QWebSocket* socket : sockets) {
      if (gracefully) {
        socket->close();
      } else {
        socket->abort();
      }
    }
  }

  // Answers the oldest request kept back with the template id whose connection is still open;
  // false when there is none.
  bool AnswerHeld(int template_id) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->second.TemplateId != template_id) continue;
      // Copied out first, because the erase destroys the element.
      const auto [socket, request] = *it;
      held_.erase(it);
      // The result tells that an entry was taken off the list. One whose connection has gone is
      // dropped without an answer and still gives true, which lets the loop in ReleaseHeld go on
      // to the next.
      if (clients_.contains(socket)) AnswerRequest(*socket, request);
      return true;
    }
    return false;
  }

 private:
  void Accept() {
    while (QWebSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      int id = 0;
      {
        std::lock_guard lock(owner_.mutex_);
        id = ++owner_.connections_;
        ++owner_.open_connections_;
      }
      // A waiter may wake before the socket is in clients_, but a push it then makes is queued to
      // this thread and runs after Accept has returned.
      owner_.changed_.notify_all();
      clients_[socket] = Client{id, 0};
      connect(socket, &QWebSocket::binaryMessageReceived, this,
              [this, socket](const QByteArray& frame) { OnFrame(socket, frame); });
      connect(socket, &QWebSocket::disconnected, this, [this, socket] { OnGone(socket); });
    }
  }

  void OnFrame(QWebSocket* socket, const QByteArray& frame) {
    const auto found = clients_.find(socket);
    if (found == clients_.end()) return;
    Client& client = found->second;
    FakeRithmicReceived received{client.Id, client.Plant, 0, nullptr, frame};
    try {
      received.Message = RithmicFraming::Decode(std::string_view(frame.constData(), frame.size()));
    } catch (const std::exception&) {
      // An undecodable frame keeps TemplateId 0 and a null Message. It is recorded below but gets
      // no answer.
      received.Message = nullptr;
    }
    if (received.Message) {
      received.TemplateId = RithmicFields::TemplateId(*received.Message);
      if (const auto* login = dynamic_cast<const rti::RequestLogin*>(received.Message.get())) {
        client.Plant = login->infra_type();
        // The record was filled before the plant was known. Updating it makes the login count for
        // the plant it asks for: a login with infra_type 2 is recorded, held and scripted as plant
        // 2.
        received.Plant = client.Plant;
      }
    }
    // Recording comes before answering, so a client that has seen the answer can rely on its
    // request being in Received().
    owner_.Record(received);
    if (!received.Message) return;
    if (owner_.IsHeld(received)) {
      held_.push_back({socket, received});
      return;
    }
    AnswerRequest(*socket, received);
  }

  void AnswerRequest(QWebSocket& socket, const FakeRithmicReceived& request) {
    const std::optional<std::string> key = RithmicFields::UserMessage(*request.Message);
    for (const FakeRithmic::Reply& reply : owner_.Answer(request)) {
      // The key is written into the script's own message object. A script should build a new
      // message per call, since a reused one would still carry the key of an earlier request.
      if (key && !RithmicFields::UserMessage(*reply)) RithmicFields::SetUserMessage(*reply, *key);
      socket.sendBinaryMessage(RithmicFraming::Encode(*reply));
    }
  }

  void OnGone(QWebSocket* socket) {
    // A socket no longer in the map has been counted out already, so a repeated signal does not
    // lower the count twice.
    if (clients_.erase(socket) == 0) return;
    // Deleted later because this runs inside a signal of the socket itself.
    socket->deleteLater();
    {
      std::lock_guard lock(owner_.mutex_);
      --owner_.open_connections_;
    }
    owner_.changed_.notify_all();
  }

  FakeRithmic& owner_;
  QWebSocketServer server_;
  std::map<QWebSocket*, Client> clients_;
  std::vector<std::pair<QWebSocket*, FakeRithmicReceived>> held_;  // in arrival order
};

FakeRithmic::FakeRithmic(FakeCertificate certificate) : thread_(std::make_unique<QThread>()) {
  thread_->setObjectName(QStringLiteral("FakeRithmic"));
  // Created without a parent, since Qt refuses to move an object that has one to another thread.
  server_ = new Server(*this, certificate);
  server_->moveToThread(thread_.get());
  thread_->start();
  std::exception_ptr failure;
  // Listening has to happen on the fake's thread. The blocking call makes the reference to the
  // local failure valid and has port_ set before the constructor returns.
  QMetaObject::invokeMethod(
      server_,
      [this, &failure] {
        try {
          port_ = server_->Listen();
        } catch (...) {
          // An exception must not escape into Qt's event loop, so it is carried over and rethrown
          // on the caller's thread.
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  // The destructor does not run when a constructor throws, so the thread is stopped here;
  // destroying a QThread that is still running ends the program.
  if (failure) {
    server_->deleteLater();
    thread_->quit();
    thread_->wait();
    std::rethrow_exception(failure);
  }
}

FakeRithmic::~FakeRithmic() {
  // The server and its sockets must be deleted on their own thread. QThread handles pending
  // deferred deletions as it finishes, so quit may follow directly, and wait keeps the members
  // alive until that is done.
  server_->deleteLater();
  thread_->quit();
  thread_->wait();
}

std::string FakeRithmic::Url() const { return "wss://127.0.0.1:" + std::to_string(port_); }

QList<QSslCertificate> FakeRithmic::TestCa() {
  return QSslCertificate::fromData(ReadCertificateFile("test-ca.pem"), QSsl::Pem);
}

std::string FakeRithmic::TestCaPath() {
  return std::string(VC_RITHMIC_TEST_CERTIFICATES) + "/test-ca.pem";
}

void FakeRithmic::OnRequest(int template_id, Script script, int plant) {
  std::lock_guard lock(mutex_);
  scripts_[{plant, template_id}] = std::move(script);
}

// An empty list of replies is still a script, so it also suppresses the built-in answers.
void FakeRithmic::Silence(int template_id, int plant) {
  OnRequest(
      template_id, [](const FakeRithmicReceived&) { return std::vector<Reply>{}; }, plant);
}

void FakeRithmic::Hold(int template_id, int plant) {
  std::lock_guard lock(mutex_);
  held_.insert({plant, template_id});
}

bool FakeRithmic::IsHeld(const FakeRithmicReceived& request) const {
  std::lock_guard lock(mutex_);
  return held_.contains({request.Plant, request.TemplateId}) ||
         held_.contains({0, request.TemplateId});
}

bool FakeRithmic::ReleaseOneHeld(int template_id) {
  bool answered = false;
  QMetaObject::invokeMethod(
      server_, [&] { answered = server_->AnswerHeld(template_id); }, Qt::BlockingQueuedConnection);
  return answered;
}

void FakeRithmic::ReleaseHeld(int template_id) {
  {
    std::lock_guard lock(mutex_);
    // Removes the rules of every plant for this template id. This comes before the queue is
    // emptied: the other way round, a request arriving in between would be kept back with nothing
    // left to release it.
    std::erase_if(held_, [template_id](const auto& held) { return held.second == template_id; });
  }
  QMetaObject::invokeMethod(
      server_,
      [&] {
        while (server_->AnswerHeld(template_id)) {
        }
      },
      Qt::BlockingQueuedConnection);
}

void FakeRithmic::SetLoginHeartbeat(std::optional<double> seconds) {
  std::lock_guard lock(mutex_);
  login_heartbeat_ = seconds;
}

std::vector<FakeRithmic::Reply> FakeRithmic::Answer(const FakeRithmicReceived& request) const {
  Script script;
  std::optional<double> heartbeat;
  {
    std::lock_guard lock(mutex_);
    auto found = scripts_.find({request.Plant, request.TemplateId});
    // A script for the exact plant wins over one for any plant. Template 10 on plant 2 looks for
    // {2, 10} first and then for {0, 10}.
    if (found == scripts_.end()) found = scripts_.find({0, request.TemplateId});
    if (found != scripts_.end()) script = found->second;
    heartbeat = login_heartbeat_;
  }
  // Called on a copy with mutex_ released, so a script may itself use methods that lock it, such
  // as Received() or OnRequest().
  if (script) return script(request);
  switch (request.TemplateId) {
    case 10: {
      auto answer = Answered<rti::ResponseLogin>(11);
      if (heartbeat) answer->set_heartbeat_interval(*heartbeat);
      return {answer};
    }
    case 12:
      return {Answered<rti::ResponseLogout>(13)};
    case 18:
      return {Answered<rti::ResponseHeartbeat>(19)};
    default:
      return {};
  }
}

void FakeRithmic::Record(FakeRithmicReceived received) {
  {
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(received));
  }
  changed_.notify_all();
}

int FakeRithmic::Push(const google::protobuf::Message& message, int plant) {
  return PushRaw(RithmicFraming::Encode(message), plant);
}

int FakeRithmic::PushFragmented(const google::protobuf::Message& message, int fragments,
                                int plant) {
  const QByteArray frame = RithmicFraming::Encode(message);
  // Rounds up so that no more than the wanted number of pieces results: 10 bytes in 3 fragments
  // gives a piece of 4, sent as 4, 4 and 2. A short frame can give fewer, as 6 bytes in 4
  // fragments gives pieces of 2, so three. fragments must be at least 1.
  const auto piece = static_cast<quint64>((frame.size() + fragments - 1) / fragments);
  int reached = 0;
  QMetaObject::invokeMethod(
      server_,
      [&] {
        reached = server_->Send(plant, [&](QWebSocket& socket) {
          const quint64 usual = socket.outgoingFrameSize();
          socket.setOutgoingFrameSize(piece);
          socket.sendBinaryMessage(frame);
          // Restored so that later messages on this connection are not cut up as well.
          socket.setOutgoingFrameSize(usual);
        });
      },
      Qt::BlockingQueuedConnection);
  return reached;
}

int FakeRithmic::PushText(const QByteArray& utf8, int plant) {
  const QString text = QString::fromUtf8(utf8);
  int reached = 0;
  QMetaObject::invokeMethod(
      server_,
      [&] {
        reached = server_->Send(plant, [&](QWebSocket& socket) { socket.sendTextMessage(text); });
      },
      Qt::BlockingQueuedConnection);
  return reached;
}

int FakeRithmic::PushRaw(const QByteArray& bytes, int plant) {
  int reached = 0;
  OnServerThread([&] {
    reached = server_->Send(plant, [&](QWebSocket& socket) { socket.sendBinaryMessage(bytes); });
  });
  return reached;
}

// A blocking queued call to the current thread would wait for itself forever. Push and PushRaw
// come through here and so work from scripts; methods that make the blocking call directly must be
// called from another thread.
void FakeRithmic::OnServerThread(const std::function<void()>& action) {
  // A script pushing to another plant already runs there.
  if (QThread::currentThread() == thread_.get()) {
    action();
    return;
  }
  QMetaObject::invokeMethod(server_, action, Qt::BlockingQueuedConnection);
}

// The length is passed explicitly because the bytes start with zero, where a plain C string would
// end.
QByteArray FakeRithmic::ShortFrame() { return QByteArray("\x00\x00\x01", 3); }

QByteArray FakeRithmic::UnknownTemplateFrame(int template_id) {
  rti::Base message;
  message.set_template_id(template_id);
  return RithmicFraming::Encode(message);
}

QByteArray FakeRithmic::GarbageFrame() {
  // A field key of wire type 7, which protobuf does not have.
  return QByteArray("\x00\x00\x00\x04\xff\xff\xff\xff", 8);
}

void FakeRithmic::DropConnections(int plant) {
  QMetaObject::invokeMethod(
      server_, [this, plant] { server_->Drop(plant, false); }, Qt::BlockingQueuedConnection);
}

void FakeRithmic::CloseConnections(int plant) {
  QMetaObject::invokeMethod(
      server_, [this, plant] { server_->Drop(plant, true); }, Qt::BlockingQueuedConnection);
}

void FakeRithmic::SetSilentAccept(bool silent) {
  QMetaObject::invokeMethod(
      server_, [this, silent] { server_->SetAccepting(!silent); }, Qt::BlockingQueuedConnection);
}

void FakeRithmic::SetRefuseConnections(bool refuse) {
  // Read during each handshake, so connections already open stay open.
  std::lock_guard lock(mutex_);
  refuse_ = refuse;
}

std::vector<FakeRithmicReceived> FakeRithmic::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<FakeRithmicReceived> FakeRithmic::ReceivedWithTemplate(int template_id,
                                                                   int plant) const {
  std::vector<FakeRithmicReceived> matching;
  std::lock_guard lock(mutex_);
  for (const FakeRithmicReceived& received : received_) {
    if (received.TemplateId == template_id && (plant == 0 || received.Plant == plant)) {
      matching.push_back(received);
    }
  }
  return matching;
}

template <typename Predicate>
bool FakeRithmic::WaitUntil(Predicate predicate) const {
  // The predicate runs with mutex_ held, so it must read the fields directly: calling a public
  // method that locks would deadlock. On a timeout the result is the predicate's last value.
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kWaitBound, predicate);
}

std::optional<FakeRithmicReceived> FakeRithmic::WaitForReceived(int template_id, size_t index,
                                                                int plant) const {
  std::optional<FakeRithmicReceived> found;
  WaitUntil([&] {
    size_t seen = 0;
    for (const FakeRithmicReceived& received : received_) {
      if (received.TemplateId != template_id || (plant != 0 && received.Plant != plant)) continue;
      // Each wake-up counts again from the first frame. With index 1 the first match only raises
      // seen to 1, and the second match is returned.
      if (seen++ == index) {
        found = received;
        return true;
      }
    }
    return false;
  });
  return found;
}

int FakeRithmic::Connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

bool FakeRithmic::WaitForConnections(int count) const {
  // The total only grows, so a late check still succeeds once the count has been passed.
  return WaitUntil([&] { return connections_ >= count; });
}

int FakeRithmic::OpenConnections() const {
  std::lock_guard lock(mutex_);
  return open_connections_;
}

bool FakeRithmic::WaitForOpenConnections(int count) const {
  // This number moves both ways, so a count that held only briefly between two checks can be
  // missed.
  return WaitUntil([&] { return open_connections_ == count; });
}

}  // namespace vc::test
