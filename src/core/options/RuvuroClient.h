#pragma once

#include <QFuture>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/util/HttpClient.h"
#include "core/util/SharedTextRequest.h"

namespace vc::core {

// The program's client of RuvuroTrade: posts the key-level requests with the account key and
// shares each request for 30 s among every caller asking for the same address and symbol, so
// that all panes and windows of one underlying cost one pair of requests. Safe on any thread.
//
// The key file is read anew for every request, and its content goes into the Authorization
// header and nowhere else: never into a log, a failure text or an exception. It is sent only over
// https or to this machine (loopback); any other address fails like a transport error, sending
// nothing.
class RuvuroClient {
 public:
  static constexpr std::chrono::seconds RequestTimeout{20};
  static constexpr double SharingSeconds = 30;

  struct Options {
    std::chrono::milliseconds Timeout = RequestTimeout;
    // Unix seconds; the system clock when empty.
    std::function<double()> Clock;
  };

  RuvuroClient();
  explicit RuvuroClient(Options options);
  // Waits for the requests still running.
  ~RuvuroClient();
  RuvuroClient(const RuvuroClient&) = delete;
  RuvuroClient& operator=(const RuvuroClient&) = delete;

  // The process-wide client; lives until the process ends.
  static RuvuroClient& Default();
  // The shared primary and secondary downloads of the default client.
  static QFuture<std::string> DownloadAsync(const std::string& symbol);
  static QFuture<std::string> DownloadSecondaryAsync(const std::string& symbol);

  // The answer's body of a request for the symbol, shared with every caller of the last 30 s
  // whose request has not failed. Fails at once with InvalidOperationError "descargas
  // desactivadas" while the offline switch is on, and "falta la clave en " + the key path when
  // the key file is missing; both are tested on every call.
  QFuture<std::string> SharedDownload(const std::string& url, const std::string& symbol);
  // One request: POST {"symbol":…} with the key. Fails with HttpRequestError for a status outside
  // 2xx, a transport error or a refused address, HttpTimeoutError past the time limit and
  // FileError when the key cannot be read.
  QFuture<std::string> PostAsync(const std::string& url, const std::string& symbol);

 private:
  struct Entry {
    std::shared_ptr<SharedTextRequest> Shared;
    double StartedAt = 0;
  };

  std::shared_ptr<SharedTextRequest> Start(const std::string& url, const std::string& symbol);
  std::string Post(const std::string& url, const std::string& symbol);
  double Now() const;

  Options options_;
  HttpClient http_;
  std::mutex mutex_;
  std::map<std::string, Entry> table_;  // url followed by symbol
  QThreadPool pool_;                    // last: its threads end before the members they use
};

}  // namespace vc::core
