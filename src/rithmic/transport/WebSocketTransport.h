#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QWebSocket>
#include <chrono>
#include <cstdint>

#include "rithmic/transport/IRithmicTransport.h"

namespace vc::rithmic {

// The transport over a QWebSocket with TLS. The server certificate goes through Qt's normal
// validation, host name included, with the extra roots joined to the system's; nothing skips it.
class WebSocketTransport final : public IRithmicTransport {
 public:
  // A larger incoming message ends the connection: without a limit a peer could exhaust memory.
  static constexpr uint64_t kMaxMessageSize = 4 * 1024 * 1024;
  static constexpr std::chrono::seconds kKeepAlive{60};
  // How long a normal close may wait for the peer before the socket is dropped.
  static constexpr std::chrono::seconds kCloseWait{5};

  explicit WebSocketTransport(QList<QSslCertificate> extra_roots);
  ~WebSocketTransport() override;
  WebSocketTransport(const WebSocketTransport&) = delete;
  WebSocketTransport& operator=(const WebSocketTransport&) = delete;

  // Qt's defaults, with the extra roots trusted besides the system's.
  static QSslConfiguration TlsConfiguration(const QList<QSslCertificate>& extra_roots);

  void ConnectAsync(const std::string& url, Callbacks callbacks,
                    std::function<void(std::exception_ptr)> done) override;
  void Send(const QByteArray& frame) override;
  void CloseAsync(std::function<void()> done) override;
  void Dispose() override;

 private:
  void OnConnected();
  void OnDisconnected();
  void FailConnect();
  // Reports the end of the connect, once.
  void Finish(std::exception_ptr failure);
  // Runs the function from the event loop, unless the transport is disposed by then.
  void Later(std::function<void()> function);

  QList<QSslCertificate> extra_roots_;
  QWebSocket socket_;
  QTimer keep_alive_;
  QTimer close_wait_;
  Callbacks callbacks_;
  std::function<void(std::exception_ptr)> connect_done_;
  std::function<void()> close_done_;
  QString ssl_errors_;
  bool opened_ = false;
  bool ended_ = false;
  bool disposed_ = false;
};

// Makes WebSocketTransports that trust the given extra roots (by default the bundle of the data
// folder).
class WebSocketTransportFactory final : public IRithmicTransportFactory {
 public:
  WebSocketTransportFactory();
  explicit WebSocketTransportFactory(QList<QSslCertificate> extra_roots);
  std::unique_ptr<IRithmicTransport> Create() override;

 private:
  QList<QSslCertificate> extra_roots_;
};

}  // namespace vc::rithmic
