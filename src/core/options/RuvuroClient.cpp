/*
 * Sends key-level requests on a thread pool of its own and hands callers futures of the answer
 * text. The shared path tests the offline switch and the key file, then looks up the table under
 * the mutex and either joins a recent request or starts a new one; PostAsync skips those tests and
 * the table. The blocking work runs on a pool thread, and its text or exception goes into the
 * SharedTextRequest, so callers meet failures through the future.
 */
#include "core/options/RuvuroClient.h"

#include <QString>
#include <cerrno>
#include <exception>
#include <optional>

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

// The key of the file, trimmed. Its content is never put into a message.
std::string ReadKey() {
  const std::string path = RuvuroLevels::KeyPath();
  const std::optional<std::string> bytes = ReadFileIfExists(path);
  // SharedDownload has tested for the file already, but PostAsync has not, and the file can vanish
  // before the pool thread gets here.
  if (!bytes) throw FileError(ENOENT, "falta la clave en " + path);
  QString key = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
  // The byte-order mark is no white space to trimmed(), so left in place it would shield blanks
  // behind it and end up in the header.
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

RuvuroClient::RuvuroClient() : RuvuroClient(Options{}) {}

RuvuroClient::RuvuroClient(Options options) : options_(std::move(options)) {
  pool_.setMaxThreadCount(kMaxParallelRequests);
}

// The queued tasks hold a bare `this`, so they must end before the members go.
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
  // Tested ahead of the table, so even an answer that could still be shared is refused while
  // offline.
  if (OfflineSwitch::DownloadsOff()) {
    return SharedTextRequest::FailedWith(
        std::make_exception_ptr(InvalidOperationError(std::string(OfflineSwitch::Refusal))));
  }
  const std::string key_path = RuvuroLevels::KeyPath();
  if (!FileExists(key_path)) {
    return SharedTextRequest::FailedWith(
        std::make_exception_ptr(InvalidOperationError("falta la clave en " + key_path)));
  }
  // Held over lookup and replacement, so two callers at once cannot both start a request; the
  // network work happens outside it.
  std::lock_guard lock(mutex_);
  const double now = Now();
  Entry& entry = table_[url + symbol];
  // The age counts from the start of the request, not its answer: one started at 100 is joined at
  // 129.9 and replaced at 130. A failed one is replaced at once.
  if (entry.Shared && now - entry.StartedAt < SharingSeconds && !entry.Shared->Failed()) {
    return entry.Shared->Wait();
  }
  entry = {Start(url, symbol), now};
  return entry.Shared->Wait();
}

QFuture<std::string> RuvuroClient::PostAsync(const std::string& url, const std::string& symbol) {
  return Start(url, symbol)->Wait();
}

std::shared_ptr<SharedTextRequest> RuvuroClient::Start(const std::string& url,
                                                       const std::string& symbol) {
  auto request = std::make_shared<SharedTextRequest>();
  // The task owns a share of the request, which therefore outlives its replacement in the table.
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
  // Comes before the body is read, so an error page is never handed out as an answer.
  response->EnsureSuccess();
  return response->ReadText(kMaxAnswerBytes);
}

double RuvuroClient::Now() const {
  if (options_.Clock) return options_.Clock();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since_epoch).count();
}

}  // namespace vc::core
