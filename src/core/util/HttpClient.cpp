/*
 * Runs HTTP requests on one Qt worker thread and hands their answers to blocking callers. Send
 * queues the start of a request to the worker and waits for the headers; from then on the caller
 * pulls the body through Read while the worker's reply signals fill a bounded queue. Both sides
 * meet in an HttpExchange, whose mutex guards all but the reply pointer, which belongs to the
 * worker. Read asks the worker to continue when a full queue has drained, and destroying the
 * response queues Release, which ends the transfer.
 */
#include "core/util/HttpClient.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/util/Errors.h"

namespace vc::core {

namespace {

// What the worker reads from a reply at a time, and how much it keeps ready for a reader that
// lags before it stops reading (the reply then stops reading from the socket too).
constexpr qint64 kChunkBytes = 65536;
// 262144 bytes. Pump tests the limit before it reads, so the queue can pass it by almost one
// chunk: from 262143 bytes it may still grow to 327679.
constexpr size_t kQueueLimitBytes = 4 * kChunkBytes;

QUrl ToUrl(std::string_view url) {
  return QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())));
}

bool IsSecureOrLoopbackUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host();
  return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         QHostAddress(host).isLoopback();
}

// A redirect Qt follows by itself: its headers are not the answer's.
bool IsFollowedRedirect(const QNetworkReply& reply) {
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool redirect =
      status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  return redirect && reply.hasRawHeader("Location");
}

// Errors that only restate an answer's status (404 and the like) are not transfer failures:
// the caller sees the status.
bool IsTransferFailure(const QNetworkReply& reply) {
  const QNetworkReply::NetworkError error = reply.error();
  if (error == QNetworkReply::NoError) return false;
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt numbers connection and proxy errors below ContentAccessDenied and errors about content or
  // server from there up. A 404 with ContentNotFoundError is therefore an answer, while a 500
  // whose connection drops in the body keeps its connection error and counts as a failure.
  const bool status_error =
      status.isValid() && status.toInt() >= 400 && error >= QNetworkReply::ContentAccessDenied;
  return !status_error;
}

// After a redirect Qt may keep the redirect's headers beside the answer's ("0, 4"): the last
// value is the answer's.
std::optional<int64_t> ContentLengthOf(const QNetworkReply& reply) {
  const QByteArray values = reply.rawHeader("Content-Length");
  if (values.isEmpty()) return std::nullopt;
  bool ok = false;
  // "0, 4" splits into "0" and " 4" and gives 4. A value that is no number, or a negative one,
  // counts as no stated length, which also turns off the length check in Pump.
  const qlonglong length = values.split(',').last().trimmed().toLongLong(&ok);
  if (!ok || length < 0) return std::nullopt;
  return length;
}

// A body Qt decompressed has another length than the one the headers state.
bool IsEncoded(const QNetworkReply& reply) {
  const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
  return !encoding.isEmpty() && encoding != "identity";
}

}  // namespace

// The state one request shares between the worker thread and the reading thread.
struct HttpExchange {
  std::mutex mutex;
  std::condition_variable_any changed;
  bool headers_ready = false;
  bool request_sent = false;
  bool reply_finished = false;
  bool ended = false;  // finished and every byte handed to the reader
  // Read under the mutex like the flags. Once set it is kept by OnFinished and Pump, so the first
  // cause is the one the caller sees.
  std::optional<std::string> failure;
  int status = 0;
  std::string reason;
  std::optional<int64_t> content_length;
  std::string content_type;
  std::deque<std::string> chunks;
  size_t front_offset = 0;  // bytes of chunks.front() already read
  size_t buffered = 0;      // unread bytes in chunks
  int64_t received = 0;     // bytes handed over in all
  // Set by Pump when it stops at the limit and cleared by Read when it queues the next Pump, so
  // one pause leads to one resumption.
  bool worker_paused = false;

  // Worker thread only.
  QNetworkReply* reply = nullptr;

  void TakeHeaders(const QNetworkReply& from) {
    headers_ready = true;
    // Without an answer the attribute is invalid and the status becomes 0; OnFinished then records
    // the failure that WaitForHeaders throws.
    status = from.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reason = from.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    content_length = ContentLengthOf(from);
    content_type = from.rawHeader("Content-Type").toStdString();
  }

  // Moves what the reply holds to the reader, up to the queue limit.
  void Pump() {
    if (!reply) return;
    std::unique_lock lock(mutex);
    while (true) {
      if (buffered >= kQueueLimitBytes) {
        worker_paused = true;
        break;
      }
      // The reader can take chunks while Qt copies data. Only the worker appends, and buffered is
      // tested again on the next turn, so nothing decided before the unlock is relied on after it.
      lock.unlock();
      // An aborted reply is closed and holds nothing more.
      const QByteArray data = reply->isOpen() ? reply->read(kChunkBytes) : QByteArray();
      lock.lock();
      if (data.isEmpty()) break;
      chunks.emplace_back(data.constData(), static_cast<size_t>(data.size()));
      buffered += static_cast<size_t>(data.size());
      received += data.size();
    }
    // After a stop at the limit the finished reply may still hold bytes, so the end is not
    // declared yet; the Pump that Read queues later gets here again.
    if (reply_finished && (!reply->isOpen() || reply->bytesAvailable() == 0)) {
      ended = true;
      // Qt at times takes a connection closed in the middle of a body for its normal end, or
      // sends the request again and appends the new answer to what had arrived.
      if (!failure && content_length && received != *content_length && !IsEncoded(*reply)) {
        // With 10 bytes stated, 7 received is a cut transfer and 14 is too much data. The bytes
        // stay in the queue and Read delivers them before it throws, so a reader may trust a body
        // as whole only after Read has returned 0.
        failure = received < *content_length
                      ? "la conexión se cortó antes de terminar la transferencia"
                      : "llegaron más datos de los anunciados";
      }
    }
    lock.unlock();
    changed.notify_all();
  }

  void OnRequestSent() {
    {
      std::lock_guard lock(mutex);
      request_sent = true;
    }
    changed.notify_all();
  }

  void OnMetaData() {
    // The headers of the final answer come with a later signal. A redirect that is not followed,
    // as for a POST, is passed over here too; OnFinished then takes its headers.
    if (IsFollowedRedirect(*reply)) return;
    {
      std::lock_guard lock(mutex);
      if (headers_ready) return;
      TakeHeaders(*reply);
    }
    changed.notify_all();
  }

  void OnFinished() {
    {
      std::lock_guard lock(mutex);
      // Headers are marked ready even when none arrived, as after a refused connection; otherwise
      // WaitForHeaders would sleep until its limit or forever.
      if (!headers_ready) TakeHeaders(*reply);
      if (!failure && IsTransferFailure(*reply)) failure = reply->errorString().toStdString();
      reply_finished = true;
    }
    // Called without the lock, since Pump takes the same mutex. It also does the notifying for the
    // changes made above.
    Pump();
  }

  // Stores the reason before aborting, so that OnFinished keeps it instead of Qt's text for a
  // canceled operation. The lock is released first because abort raises finished, whose handler
  // locks the same mutex.
  void Refuse(std::string reason) {
    {
      std::lock_guard lock(mutex);
      failure = std::move(reason);
    }
    reply->abort();
  }

  // Ends the transfer and frees the reply; nothing reaches the reader afterwards.
  void Release() {
    if (!reply) return;
    // Cleared first, so a Pump that runs later returns at once. Disconnecting before the abort
    // keeps its finished signal from reaching OnFinished.
    QNetworkReply* ending = std::exchange(reply, nullptr);
    ending->disconnect();
    ending->abort();
    ending->deleteLater();
  }
};

bool IsSecureOrLoopback(std::string_view url) { return IsSecureOrLoopbackUrl(ToUrl(url)); }

// The context object has no parent, as moveToThread requires, and gives queued calls a target in
// the worker thread. Calls queued to it run there one after another in the order they were posted
// by a thread.
HttpClient::HttpClient() : thread_(std::make_unique<QThread>()), context_(new QObject()) {
  thread_->setObjectName(QStringLiteral("http"));
  context_->moveToThread(thread_.get());
  thread_->start();
}

// Blocks until the worker has deleted the manager, so it would deadlock if it ran on the worker
// thread itself.
HttpClient::~HttpClient() {
  // Replies are children of the manager: deleting it in its own thread ends every transfer.
  QMetaObject::invokeMethod(
      context_, [this] { delete std::exchange(manager_, nullptr); }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  // The thread has ended, so no event can reach the object while this thread deletes it.
  delete context_;
}

struct HttpClient::Outgoing {
  std::string Body;
  std::string ContentType;
};

std::unique_ptr<HttpResponse> HttpClient::Get(const std::string& url,
                                              const HttpRequestOptions& options,
                                              std::stop_token cancellation) {
  return Send(url, std::nullopt, options, std::move(cancellation));
}

std::unique_ptr<HttpResponse> HttpClient::Post(const std::string& url, std::string body,
                                               const std::string& content_type,
                                               const HttpRequestOptions& options,
                                               std::stop_token cancellation) {
  return Send(url, Outgoing{std::move(body), content_type}, options, std::move(cancellation));
}

std::unique_ptr<HttpResponse> HttpClient::Send(const std::string& url, std::optional<Outgoing> post,
                                               const HttpRequestOptions& options,
                                               std::stop_token cancellation) {
  const QUrl address = ToUrl(url);
  if (options.SecureOnly && !IsSecureOrLoopbackUrl(address)) {
    throw HttpRequestError("dirección no permitida (se requiere https): " +
                           address.toDisplayString(QUrl::RemoveUserInfo).toStdString());
  }
  if (!address.isValid()) throw HttpRequestError("dirección no válida: " + url);

  auto exchange = std::make_shared<HttpExchange>();
  // Send may time out and throw before the worker gets to the call below, so the closure owns
  // copies of what it needs and refers to neither the options nor the caller's strings.
  const bool secure_only = options.SecureOnly;
  QMetaObject::invokeMethod(
      context_,
      [this, exchange, address, secure_only, headers = options.Headers, post = std::move(post)] {
        // Made on first use inside the worker, because the manager must live in the thread that
        // uses it.
        if (!manager_) manager_ = new QNetworkAccessManager(context_);
        QNetworkRequest request(address);
        if (post) {
          request.setHeader(QNetworkRequest::ContentTypeHeader,
                            QByteArray::fromStdString(post->ContentType));
        }
        // Set after the content type, so an entry of that name replaces the one given to Post.
        for (const auto& [name, value] : headers) {
          request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        }
        // The user-verified policy makes Qt hold each redirect until redirectAllowed is emitted,
        // which gives the handler below its chance to refuse the target before anything is sent
        // there.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             post          ? QNetworkRequest::ManualRedirectPolicy
                             : secure_only ? QNetworkRequest::UserVerifiedRedirectPolicy
                                           : QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = post ? manager_->post(request, QByteArray::fromStdString(post->Body))
                                    : manager_->get(request);
        // Qt's default buffer has no limit: while the worker is paused, the reply itself would
        // otherwise collect the rest of the body in memory.
        reply->setReadBufferSize(kChunkBytes);
        exchange->reply = reply;
        HttpExchange* state = exchange.get();
        // The reply's connections die with it, and Release deletes it before the exchange
        // goes, so the raw pointer stays valid in every handler.
        QObject::connect(
            reply, &QNetworkReply::redirected, reply,
            [state, reply, secure_only](const QUrl& target) {
              if (!secure_only || IsSecureOrLoopbackUrl(target)) {
                emit reply->redirectAllowed();
                return;
              }
              state->Refuse("redirección no permitida a " +
                            target.toDisplayString(QUrl::RemoveUserInfo).toStdString());
            });
        QObject::connect(reply, &QNetworkReply::requestSent, reply,
                         [state] { state->OnRequestSent(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [state] { state->OnMetaData(); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [state] { state->Pump(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [state] { state->OnFinished(); });
      },
      Qt::QueuedConnection);

  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::optional<std::chrono::steady_clock::time_point> connect_deadline;
  // The clock starts when the request is queued, so time spent waiting for a busy worker counts
  // against both limits.
  const auto start = std::chrono::steady_clock::now();
  if (options.Timeout) deadline = start + *options.Timeout;
  if (options.ConnectTimeout) connect_deadline = start + *options.ConnectTimeout;
  std::unique_ptr<HttpResponse> response(new HttpResponse(
      context_, std::move(exchange), deadline, connect_deadline, std::move(cancellation)));
  // The response already owns the exchange here. When the wait throws, its destructor still queues
  // Release, so a timed out or canceled request does not go on in the background.
  response->WaitForHeaders();
  return response;
}

HttpResponse::HttpResponse(QObject* worker_context, std::shared_ptr<HttpExchange> exchange,
                           std::optional<std::chrono::steady_clock::time_point> deadline,
                           std::optional<std::chrono::steady_clock::time_point> connect_deadline,
                           std::stop_token cancellation)
    : worker_context_(worker_context),
      exchange_(std::move(exchange)),
      deadline_(deadline),
      connect_deadline_(connect_deadline),
      cancellation_(std::move(cancellation)) {}

// Release must run on the worker, which owns the reply. It is queued after the call that starts
// the request, so it finds the reply even when the caller gave up before the start; the captured
// pointer keeps the exchange alive until then.
HttpResponse::~HttpResponse() {
  QMetaObject::invokeMethod(
      worker_context_, [exchange = exchange_] { exchange->Release(); }, Qt::QueuedConnection);
}

// Returns with the lock held once the predicate is true. Both waits test the predicate last, so
// data that is ready wins over a cancellation or a passed limit; when neither data nor time is
// left, cancellation is reported before the timeout.
template <typename Predicate>
void HttpResponse::Wait(std::unique_lock<std::mutex>& lock, Predicate ready) {
  std::condition_variable_any& changed = exchange_->changed;
  const bool done = deadline_ ? changed.wait_until(lock, cancellation_, *deadline_, ready)
                              : changed.wait(lock, cancellation_, ready);
  if (done) return;
  if (cancellation_.stop_requested()) throw OperationCanceledError();
  throw HttpTimeoutError();
}

void HttpResponse::WaitForHeaders() {
  HttpExchange& exchange = *exchange_;
  std::unique_lock lock(exchange.mutex);
  if (connect_deadline_) {
    // The stricter limit applies: with 10 s for the whole exchange and 30 s to connect, this phase
    // ends after 10 s.
    const auto limit = deadline_ ? std::min(*deadline_, *connect_deadline_) : *connect_deadline_;
    const bool reached = exchange.changed.wait_until(lock, cancellation_, limit, [&] {
      // Ready headers also end this phase, since a connection that fails never sends the request
      // but does reach OnFinished.
      return exchange.request_sent || exchange.headers_ready;
    });
    if (!reached) {
      if (cancellation_.stop_requested()) throw OperationCanceledError();
      throw HttpTimeoutError();
    }
  }
  Wait(lock, [&] { return exchange.headers_ready; });
  // A request that ended in failure before it returned, however far it got, is a failed
  // request (a refused connection, a refused redirect, a cut answer).
  if (exchange.failure) throw HttpRequestError(*exchange.failure);
  // Copied under the lock into members that do not change afterwards, so the accessors need no
  // locking.
  status_ = exchange.status;
  reason_ = exchange.reason;
  content_length_ = exchange.content_length;
  content_type_ = exchange.content_type;
}

// Waits only for the first bytes and then returns what is queued, which may be less than the
// capacity. A capacity of 0 also gives 0, which then does not mean the end.
size_t HttpResponse::Read(char* buffer, size_t capacity) {
  HttpExchange& exchange = *exchange_;
  std::unique_lock lock(exchange.mutex);
  Wait(lock, [&] { return !exchange.chunks.empty() || exchange.ended || exchange.failure; });
  if (exchange.chunks.empty()) {
    if (exchange.failure) throw HttpRequestError(*exchange.failure);
    return 0;
  }
  size_t copied = 0;
  while (copied < capacity && !exchange.chunks.empty()) {
    const std::string& front = exchange.chunks.front();
    const size_t count = std::min(capacity - copied, front.size() - exchange.front_offset);
    front.copy(buffer + copied, count, exchange.front_offset);
    copied += count;
    exchange.front_offset += count;
    // A chunk may span several calls: with 6 bytes and a capacity of 4, the first call leaves the
    // offset at 4, the second copies 2, drops the chunk and resets the offset.
    if (exchange.front_offset == front.size()) {
      exchange.chunks.pop_front();
      exchange.front_offset = 0;
    }
  }
  exchange.buffered -= copied;
  const bool resume = exchange.worker_paused && exchange.buffered < kQueueLimitBytes;
  if (resume) exchange.worker_paused = false;
  lock.unlock();
  if (resume) {
    // A reply whose buffer stayed full raises no new readyRead, so without this call the transfer
    // would stall once the queue is empty.
    QMetaObject::invokeMethod(
        worker_context_, [exchange = exchange_] { exchange->Pump(); }, Qt::QueuedConnection);
  }
  return copied;
}

void HttpResponse::EnsureSuccess() const {
  if (IsSuccess()) return;
  std::string status = "el servidor respondió " + std::to_string(status_);
  if (!reason_.empty()) status += " (" + reason_ + ")";
  throw HttpRequestError(status);
}

std::string HttpResponse::ReadAll(size_t max_bytes) {
  std::string body;
  std::string buffer(static_cast<size_t>(kChunkBytes), '\0');
  while (const size_t count = Read(buffer.data(), buffer.size())) {
    // The body never exceeds max_bytes, so the subtraction cannot wrap, whereas adding could with
    // the SIZE_MAX default. A body of exactly max_bytes passes: with a limit of 100 and 90 held,
    // 10 more fit and 11 throw.
    if (count > max_bytes - body.size()) {
      throw HttpRequestError("la respuesta supera el tamaño máximo de " +
                             std::to_string(max_bytes) + " bytes");
    }
    body.append(buffer, 0, count);
  }
  return body;
}

std::string HttpResponse::ReadText(size_t max_bytes) {
  std::string body = ReadAll(max_bytes);
  // The charset parameter of "text/plain; charset=ISO-8859-1".
  const QString type = QString::fromStdString(content_type_);
  QString charset;
  for (const QString& parameter : type.split(u';')) {
    const QString trimmed = parameter.trimmed();
    if (trimmed.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
      // Eight is the length of "charset=". Quotes are dropped, and of several charset parameters
      // the last counts.
      charset = trimmed.mid(8).remove(u'"').trimmed();
    }
  }
  if (charset.isEmpty()) return body;
  const std::optional<QStringConverter::Encoding> encoding =
      QStringConverter::encodingForName(charset.toLatin1().constData());
  // A character set Qt's converter does not know leaves the bytes as they came.
  if (!encoding || *encoding == QStringConverter::Utf8) return body;
  QStringDecoder decoder(*encoding);
  const QString text = decoder.decode(QByteArrayView(body.data(), body.size()));
  // The ISO-8859-1 byte E9, for example, leaves here as the UTF-8 bytes C3 A9.
  return text.toStdString();
}

}  // namespace vc::core
