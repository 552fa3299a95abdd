/*
 * Drives one QWebSocket from connect to close and turns its signals into the transport's
 * callbacks. ConnectAsync comes first, since it stores those callbacks; the connected signal then
 * sets opened_, which decides whether a later error or disconnect is a failed connect or the end
 * of an open connection. The outcomes of connecting and closing are posted through Later, while
 * received messages go straight from the socket's signal to the callback. Dispose sets disposed_,
 * which silences both paths.
 */
#include "rithmic/transport/WebSocketTransport.h"

#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocketProtocol>
#include <utility>

#include "rithmic/protocol/RithmicException.h"
#include "rithmic/transport/RithmicCertificates.h"
#include "rithmic/transport/WebSocketError.h"

namespace vc::rithmic {

WebSocketTransport::WebSocketTransport(QList<QSslCertificate> extra_roots)
    : extra_roots_(std::move(extra_roots)) {
  // One limit bounds a message assembled from fragments, the other a single frame, so neither form
  // can grow past kMaxMessageSize.
  socket_.setMaxAllowedIncomingMessageSize(kMaxMessageSize);
  socket_.setMaxAllowedIncomingFrameSize(kMaxMessageSize);
  keep_alive_.setInterval(kKeepAlive);
  QObject::connect(&keep_alive_, &QTimer::timeout, &socket_, [this] { socket_.ping(); });
  close_wait_.setSingleShot(true);
  close_wait_.setInterval(kCloseWait);
  QObject::connect(&close_wait_, &QTimer::timeout, &socket_, [this] { socket_.abort(); });

  QObject::connect(&socket_, &QWebSocket::connected, &socket_, [this] { OnConnected(); });
  QObject::connect(&socket_, &QWebSocket::disconnected, &socket_, [this] { OnDisconnected(); });
  QObject::connect(&socket_, &QWebSocket::sslErrors, &socket_,
                   [this](const QList<QSslError>& errors) {
                     // The errors are only collected for FailConnect. Nothing here tells the
                     // socket to ignore them, so the handshake still fails.
                     for (const QSslError& error : errors) {
                       if (!ssl_errors_.isEmpty()) ssl_errors_ += QStringLiteral("; ");
                       ssl_errors_ += error.errorString();
                     }
                   });
  QObject::connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &socket_,
                   [this](QAbstractSocket::SocketError) {
                     // Once open, an error is not reported from here: the disconnect that follows
                     // it leads to Ended.
                     if (!opened_) FailConnect();
                   });
  const auto deliver = [this](const QByteArray& message) {
    if (!disposed_ && callbacks_.Received) callbacks_.Received(message);
  };
  QObject::connect(&socket_, &QWebSocket::binaryMessageReceived, &socket_, deliver);
  QObject::connect(&socket_, &QWebSocket::textMessageReceived, &socket_,
                   [deliver](const QString& message) { deliver(message.toUtf8()); });
}

WebSocketTransport::~WebSocketTransport() { Dispose(); }

void WebSocketTransport::ConnectAsync(const std::string& url, Callbacks callbacks,
                                      std::function<void(std::exception_ptr)> done) {
  callbacks_ = std::move(callbacks);
  connect_done_ = std::move(done);
  const QUrl target(QString::fromStdString(url));
  // The login carries the password: it never travels over a connection without TLS.
  if (target.scheme() != QStringLiteral("wss")) {
    Finish(std::make_exception_ptr(
        RithmicException("La dirección del servidor de Rithmic debe empezar por wss://")));
    return;
  }
  socket_.setSslConfiguration(TlsConfiguration(extra_roots_));
  socket_.open(target);
}

QSslConfiguration WebSocketTransport::TlsConfiguration(const QList<QSslCertificate>& extra_roots) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  // The default list is empty because Qt reads the system's roots only when it verifies; a list
  // set here replaces that reading, so it must name the system's roots itself.
  if (!extra_roots.isEmpty()) {
    // Read once: reading them takes a good part of a second.
    static const QList<QSslCertificate> system_roots = QSslConfiguration::systemCaCertificates();
    tls.setCaCertificates(system_roots + extra_roots);
  }
  return tls;
}

void WebSocketTransport::Send(const QByteArray& frame) {
  if (disposed_ || !opened_ || socket_.state() != QAbstractSocket::ConnectedState) {
    throw WebSocketError("No se pudo enviar a Rithmic: la conexion no esta abierta");
  }
  // The socket returns the number of bytes it accepted; a different count than the frame's size
  // means the message was not taken whole.
  if (socket_.sendBinaryMessage(frame) != frame.size()) {
    throw WebSocketError("No se pudo enviar a Rithmic: " + socket_.errorString().toStdString());
  }
}

void WebSocketTransport::CloseAsync(std::function<void()> done) {
  // With no connection to wait for, done is posted at once; after Dispose, Later drops it instead.
  if (disposed_ || socket_.state() == QAbstractSocket::UnconnectedState) {
    Later(std::move(done));
    return;
  }
  // Stored before the socket is touched, because close or abort may emit disconnected inside the
  // call, and OnDisconnected takes done from here.
  close_done_ = std::move(done);
  if (socket_.state() == QAbstractSocket::ConnectedState) {
    close_wait_.start();
    socket_.close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("Closing Connection"));
  } else {
    socket_.abort();
  }
  // Aborting a connection that never opened sends OnDisconnected down its failed-connect branch,
  // which leaves close_done_ in place; it is posted here. The exchange empties it, so it cannot
  // run twice.
  if (socket_.state() == QAbstractSocket::UnconnectedState && close_done_) {
    Later(std::exchange(close_done_, nullptr));
  }
}

void WebSocketTransport::Dispose() {
  if (disposed_) return;
  // Set before the abort below, whose disconnected signal would otherwise be handled as a failed
  // connect or an ended connection.
  disposed_ = true;
  keep_alive_.stop();
  close_wait_.stop();
  callbacks_ = {};
  connect_done_ = nullptr;
  close_done_ = nullptr;
  socket_.abort();
}

void WebSocketTransport::OnConnected() {
  if (disposed_) return;
  opened_ = true;
  keep_alive_.start();
  Finish(nullptr);
}

void WebSocketTransport::OnDisconnected() {
  keep_alive_.stop();
  close_wait_.stop();
  if (disposed_) return;
  if (!opened_) {
    FailConnect();
    return;
  }
  // Posted ahead of Ended, so after a close from this side its done runs first.
  if (close_done_) Later(std::exchange(close_done_, nullptr));
  if (!ended_) {
    ended_ = true;
    if (callbacks_.Ended) Later(callbacks_.Ended);
  }
}

void WebSocketTransport::FailConnect() {
  // A refused certificate is worth naming: the socket's own text only says the handshake failed.
  const QString reason = ssl_errors_.isEmpty() ? socket_.errorString() : ssl_errors_;
  Finish(std::make_exception_ptr(
      WebSocketError("No se pudo abrir la conexion con Rithmic: " + reason.toStdString())));
}

void WebSocketTransport::Finish(std::exception_ptr failure) {
  // A failed connect can arrive both as an error and as a disconnect; the first one takes the
  // callback and the second finds none.
  if (!connect_done_) return;
  Later([done = std::exchange(connect_done_, nullptr), failure] { done(failure); });
}

void WebSocketTransport::Later(std::function<void()> function) {
  // The socket is the context object, so a queued call is discarded if the socket is destroyed
  // first. disposed_ is tested when the call runs, not when it is posted, which also stops calls
  // queued before Dispose.
  QMetaObject::invokeMethod(
      &socket_,
      [this, function = std::move(function)] {
        if (!disposed_ && function) function();
      },
      Qt::QueuedConnection);
}

WebSocketTransportFactory::WebSocketTransportFactory()
    : extra_roots_(RithmicCertificates::Roots()) {}

WebSocketTransportFactory::WebSocketTransportFactory(QList<QSslCertificate> extra_roots)
    : extra_roots_(std::move(extra_roots)) {}

std::unique_ptr<IRithmicTransport> WebSocketTransportFactory::Create() {
  return std::make_unique<WebSocketTransport>(extra_roots_);
}

}  // namespace vc::rithmic
