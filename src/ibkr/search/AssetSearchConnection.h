#pragma once

#include <QFuture>
#include <QPromise>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/market/AssetMatch.h"
#include "ibkr/search/AssetSearcher.h"

namespace vc::ibkr {

class TwsGateway;

// One search over a short-lived data-only connection of its own, on the saved client id plus 1:
// it connects on a pool thread, looks at the connection state on the shared timer thread until
// the connection is up or the deadline has passed, searches, and then disconnects and destroys
// the connection before the future finishes, whatever the outcome.
class AssetSearchConnection : public std::enable_shared_from_this<AssetSearchConnection> {
 public:
  static QFuture<std::vector<core::AssetMatch>> Run(const TwsConnectionSettings& settings,
                                                    std::string text, AssetSearchWaits waits);

  ~AssetSearchConnection();
  AssetSearchConnection(const AssetSearchConnection&) = delete;
  AssetSearchConnection& operator=(const AssetSearchConnection&) = delete;

 private:
  using Clock = std::chrono::steady_clock;

  AssetSearchConnection(const TwsConnectionSettings& settings, std::string text,
                        AssetSearchWaits waits);

  void Connect();
  void Poll();
  void Search();
  // The first outcome counts; the connection is closed at once.
  void End(std::optional<std::vector<core::AssetMatch>> matches, std::exception_ptr failure);
  // Called once by the connect call and once by the end; the later one finishes.
  void Arrive();
  void Finish();
  TwsGateway* Gateway();

  const TwsConnectionSettings settings_;
  const std::string text_;
  const AssetSearchWaits waits_;
  const Clock::time_point deadline_;
  QPromise<std::vector<core::AssetMatch>> promise_;
  std::atomic<int> pending_{2};

  // The steps run on different threads, one after another; each takes what it needs under the
  // lock.
  std::mutex mutex_;
  std::unique_ptr<TwsGateway> gateway_;  // made by the connect call, unless the search ended
  bool ended_ = false;
  std::optional<std::vector<core::AssetMatch>> matches_;
  std::exception_ptr failure_;
};

}  // namespace vc::ibkr
