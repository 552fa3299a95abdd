#include "core/options/RuvuroClient.h"

#include <QPromise>
#include <QString>
#include <cerrno>
#include <exception>
#include <optional>
#include <vector>

#include "core/options/RuvuroLevels.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "core/util/Json.h"
#include "core/util/OfflineSwitch.h"

namespace vc::core {

namespace {

// Far beyond any key-level answer; a larger one is not read into memory.
constexpr size_t kMaxAnswerBytes = 16 * 1024 * 1024;
constexpr int kMaxParallelRequests = 4;

QFuture<std::string> FailedFuture(std::exception_ptr error) {
  QPromise<std::string> promise;
  promise.start();
  promise.setException(std::move(error));
  promise.finish();
  return promise.future();
}

// The key of the file, trimmed. Its content is never put into a message.
std::string ReadKey() {
  const std::string path = RuvuroLevels::KeyPath();
  const std::optional<std::string> bytes = ReadFileIfExists(path);
  if (!bytes) throw FileError(ENOENT, "falta la clave en " + path);
  QString key = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
  if (key.startsWith(QChar(0xFEFF))) key.remove(0, 1);
  key = key.trimmed();
  // A line break inside the key would end the header and start another one.
  for (const QChar c : key) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      throw InvalidOperationError("la clave en " + path + " contiene caracteres no válidos");
    }
  }
  return key.toStdString();
}

}  // namespace

// One request and everyone waiting for it. Each caller gets a future of its own, so callers can
// attach their own continuations to it.
class RuvuroClient::Request {
 public:
  QFuture<std::string> Wait() {
    std::lock_guard lock(mutex_);
    if (done_) {
      if (error_) return FailedFuture(error_);
      QPromise<std::string> promise;
      promise.start();
      promise.addResult(body_);
      promise.finish();
      return promise.future();
    }
    auto& promise = waiters_.emplace_back(std::make_unique<QPromise<std::string>>());
    promise->start();
    return promise->future();
  }

  void Finish(std::string body) {
    const auto waiters = End([&] { body_ = std::move(body); });
    for (const auto& promise : waiters) {
      promise->addResult(body_);
      promise->finish();
    }
  }

  void Fail(std::exception_ptr error) {
    const auto waiters = End([&] { error_ = error; });
    for (const auto& promise : waiters) {
      promise->setException(error);
      promise->finish();
    }
  }

  bool Failed() const {
    std::lock_guard lock(mutex_);
    return error_ != nullptr;
  }

 private:
  template <typename Store>
  std::vector<std::unique_ptr<QPromise<std::string>>> End(Store store) {
    std::lock_guard lock(mutex_);
    store();
    done_ = true;
    return std::move(waiters_);
  }

  mutable std::mutex mutex_;
  bool done_ = false;
  std::string body_;  // unchanged once done_
  std::exception_ptr error_;
  std::vector<std::unique_ptr<QPromise<std::string>>> waiters_;
};

RuvuroClient::RuvuroClient() : RuvuroClient(Options{}) {}

RuvuroClient::RuvuroClient(Options options) : options_(std::move(options)) {
  pool_.setMaxThreadCount(kMaxParallelRequests);
}

RuvuroClient::~RuvuroClient() { pool_.waitForDone(); }

RuvuroClient& RuvuroClient::Default() {
  // Never destroyed: pool threads may still wait on it while the process ends.
  static RuvuroClient* client = new RuvuroClient();
  return *client;
}

QFuture<std::string> RuvuroClient::DownloadAsync(const std::string& symbol) {
  return Default().SharedDownload(RuvuroLevels::PrimaryLevelsUrl(), symbol);
}

QFuture<std::string> RuvuroClient::DownloadSecondaryAsync(const std::string& symbol) {
  return Default().SharedDownload(RuvuroLevels::SecondaryLevelsUrl(), symbol);
}

QFuture<std::string> RuvuroClient::SharedDownload(const std::string& url,
                                                  const std::string& symbol) {
  if (OfflineSwitch::DownloadsOff()) {
    return FailedFuture(
        std::make_exception_ptr(InvalidOperationError(std::string(OfflineSwitch::Refusal))));
  }
  const std::string key_path = RuvuroLevels::KeyPath();
  if (!FileExists(key_path)) {
    return FailedFuture(
        std::make_exception_ptr(InvalidOperationError("falta la clave en " + key_path)));
  }
  std::lock_guard lock(mutex_);
  const double now = Now();
  Entry& entry = table_[url + symbol];
  if (entry.Shared && now - entry.StartedAt < SharingSeconds && !entry.Shared->Failed()) {
    return entry.Shared->Wait();
  }
  entry = {Start(url, symbol), now};
  return entry.Shared->Wait();
}

QFuture<std::string> RuvuroClient::PostAsync(const std::string& url, const std::string& symbol) {
  return Start(url, symbol)->Wait();
}

std::shared_ptr<RuvuroClient::Request> RuvuroClient::Start(const std::string& url,
                                                           const std::string& symbol) {
  auto request = std::make_shared<Request>();
  pool_.start([this, request, url, symbol] {
    try {
      request->Finish(Post(url, symbol));
    } catch (...) {
      request->Fail(std::current_exception());
    }
  });
  return request;
}

std::string RuvuroClient::Post(const std::string& url, const std::string& symbol) {
  const std::string body = WriteJson(Json{{"symbol", symbol}}, {.Indented = false});
  HttpRequestOptions request{.Timeout = options_.Timeout, .SecureOnly = true};
  request.Headers.emplace_back("Authorization", "Bearer " + ReadKey());
  const std::unique_ptr<HttpResponse> response =
      http_.Post(url, body, "application/json; charset=utf-8", request);
  response->EnsureSuccess();
  return response->ReadText(kMaxAnswerBytes);
}

double RuvuroClient::Now() const {
  if (options_.Clock) return options_.Clock();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since_epoch).count();
}

}  // namespace vc::core
