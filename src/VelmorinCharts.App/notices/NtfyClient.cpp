#include "VelmorinCharts.App/notices/NtfyClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <memory>

#include "core/app/NtfyRequest.h"
#include "core/util/Utf8.h"

namespace vc::app {

namespace {

// Made on first use on the application's thread and deleted with the application.
QNetworkAccessManager& Manager() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return *manager;
}

// Only an absolute http or https address with a host can take a notice.
bool IsPostable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

}  // namespace

void NtfyClient::Send(std::string_view topic, std::string_view server, std::string_view title,
                      std::string_view message) {
  if (core::IsBlank(topic)) return;
  SendAsync(topic, core::NtfyRequest::ServerAddress(server), title, message);
}

QFuture<void> NtfyClient::SendAsync(std::string_view topic, std::string_view server,
                                    std::string_view title, std::string_view message,
                                    std::chrono::milliseconds timeout) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();

  const QUrl url(QString::fromUtf8(server.data(), static_cast<qsizetype>(server.size())),
                 QUrl::StrictMode);
  QCoreApplication* application = QCoreApplication::instance();
  if (!IsPostable(url) || !application) {
    promise->finish();
    return future;
  }
  QByteArray body = QByteArray::fromStdString(core::NtfyRequest::Body(topic, title, message));
  // Runs at once on the application's thread, which owns the manager; posted from any other.
  QMetaObject::invokeMethod(application, [url, body = std::move(body), timeout, promise] {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    QNetworkReply* reply = Manager().post(request, body);
    // Whatever the status or error, the notice is done.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
      reply->deleteLater();
      promise->finish();
    });
  });
  return future;
}

}  // namespace vc::app
