/*
 * Gives each address one shared future. A request passes the offline switch first, then the table
 * decides under the mutex whether the latest download of that address can still be shared; if not,
 * a new one starts on the instance's own pool. The pool thread does the blocking HTTP work and
 * settles the shared request with either the body or the exception, which reaches everyone waiting
 * on it.
 */
#include "core/options/CboeDownloads.h"

#include <exception>

#include "core/options/OptionChains.h"
#include "core/util/Errors.h"
#include "core/util/OfflineSwitch.h"

namespace vc::core {

namespace {

// Index and ETF chains of a few underlyings at once; more would only queue at CBOE.
constexpr int kMaxParallelDownloads = 4;

}  // namespace

CboeDownloads::CboeDownloads() : CboeDownloads(Options{}) {}

CboeDownloads::CboeDownloads(Options options) : options_(std::move(options)) {
  pool_.setMaxThreadCount(kMaxParallelDownloads);
}

CboeDownloads::~CboeDownloads() { pool_.waitForDone(); }

CboeDownloads& CboeDownloads::Default() {
  // Never destroyed: pool threads may still wait on it while the process ends.
  static CboeDownloads* downloads = new CboeDownloads();
  return *downloads;
}

QFuture<std::string> CboeDownloads::DownloadAsync(const std::string& url) {
  return Default().SharedDownload(url);
}

QFuture<std::string> CboeDownloads::SharedDownload(const std::string& url) {
  if (OfflineSwitch::DownloadsOff()) {
    return SharedTextRequest::FailedWith(
        std::make_exception_ptr(InvalidOperationError(std::string(OfflineSwitch::Refusal))));
  }
  // Held across lookup and start, so two simultaneous callers cannot both start the same address;
  // the transfer itself runs outside the lock.
  std::lock_guard lock(mutex_);
  const double now = Now();
  Entry& entry = table_[url];
  // Age counts from the start of the download, not its end: one started at 100 is shared at 129.9
  // and replaced at 130, even if still running.
  if (entry.Shared && now - entry.StartedAt < SharedDownloadLife && !entry.Shared->Failed()) {
    return entry.Shared->Wait();
  }
  entry = {Start(url), now};
  return entry.Shared->Wait();
}

std::shared_ptr<SharedTextRequest> CboeDownloads::Start(const std::string& url) {
  auto request = std::make_shared<SharedTextRequest>();
  pool_.start([this, request, url] {
    try {
      request->Finish(Get(url));
    } catch (...) {
      // Without this, the exception would escape the pool thread and the waiters would get no
      // answer.
      request->Fail(std::current_exception());
    }
  });
  return request;
}

std::string CboeDownloads::Get(const std::string& url) {
  const HttpRequestOptions request{
      .Timeout = options_.Timeout,
      .SecureOnly = true,
      .Headers = {{"User-Agent", std::string(UserAgent)}, {"Accept", "application/json"}}};
  const std::unique_ptr<HttpResponse> response = http_.Get(url, request);
  response->EnsureSuccess();
  return response->ReadText(OptionChains::MaxDocumentBytes);
}

double CboeDownloads::Now() const {
  if (options_.Clock) return options_.Clock();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since_epoch).count();
}

}  // namespace vc::core
