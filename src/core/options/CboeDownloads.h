#pragma once

#include <QFuture>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/util/HttpClient.h"
#include "core/util/SharedTextRequest.h"

namespace vc::core {

// The downloads of CBOE's delayed option chains: one HTTP client for the whole process and each
// address fetched at most once per 30 s however many charts and windows ask, as long as the
// download has not failed. Safe on any thread.
class CboeDownloads {
 public:
  static constexpr std::chrono::seconds DownloadTimeout{60};
  static constexpr double SharedDownloadLife = 30;
  static constexpr std::string_view UserAgent =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) VelmorinCharts/GammaLevels";

  struct Options {
    std::chrono::milliseconds Timeout = DownloadTimeout;
    // Unix seconds; the system clock when empty.
    std::function<double()> Clock;
  };

  CboeDownloads();
  explicit CboeDownloads(Options options);
  // Waits for the downloads still running.
  ~CboeDownloads();
  CboeDownloads(const CboeDownloads&) = delete;
  CboeDownloads& operator=(const CboeDownloads&) = delete;

  // The process-wide downloads; live until the process ends.
  static CboeDownloads& Default();
  // The shared download of the default instance.
  static QFuture<std::string> DownloadAsync(const std::string& url);

  // The answer's body, shared with every caller of the last 30 s whose download has not failed.
  // Fails at once with InvalidOperationError "descargas desactivadas" while the offline switch is
  // on, before anything is looked up or sent. Fails with HttpRequestError for a status outside
  // 2xx, a transport error or an address that is neither https nor this machine, and with
  // HttpTimeoutError past the time limit.
  QFuture<std::string> SharedDownload(const std::string& url);

 private:
  struct Entry {
    std::shared_ptr<SharedTextRequest> Shared;
    double StartedAt = 0;
  };

  std::shared_ptr<SharedTextRequest> Start(const std::string& url);
  std::string Get(const std::string& url);
  double Now() const;

  Options options_;
  HttpClient http_;
  std::mutex mutex_;
  std::map<std::string, Entry> table_;
  QThreadPool pool_;  // last: its threads end before the members they use
};

}  // namespace vc::core
