#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/market/MacroCalendar.h"
#include "core/market/MacroEvent.h"

namespace vc::core {
class HttpClient;
}

namespace vc::app {

// How a calendar service downloads; the process-wide one keeps the defaults.
struct MacroCalendarSettings {
  // https only (http only to this machine), for the request and every redirect.
  std::string FeedUrl{core::MacroCalendar::FeedUrl()};
  std::chrono::milliseconds Timeout{std::chrono::seconds(20)};
  std::chrono::milliseconds RefreshInterval{std::chrono::minutes(30)};
  // Reads the downloaded text; MacroCalendar::Parse unless a test needs another reader.
  std::function<std::vector<core::MacroEvent>(std::string_view)> Parse = core::MacroCalendar::Parse;
};

// Keeps the week's economic calendar up to date: a download when the first window starts it,
// then one every RefreshInterval, each on a pool thread. Events, LastError and HasLoaded change
// on the UI thread only, and Changed follows each refresh through a post to the UI thread.
// Built, used and destroyed on the UI thread.
class MacroCalendarService : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view UserAgent =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) VelmorinCharts/MacroCalendar";
  static constexpr std::string_view Accept = "application/json";
  // A week of events takes some tens of kilobytes; a body beyond this is not a calendar.
  static constexpr size_t MaxFeedBytes = 8 * 1024 * 1024;

  // The one service of the process, made on first use; it lives until the application ends.
  static MacroCalendarService& Shared();

  explicit MacroCalendarService(MacroCalendarSettings settings = {}, QObject* parent = nullptr);
  // Stops a download still running and waits for its thread to let go.
  ~MacroCalendarService() override;

  // The events of the last successful download, sorted by time; empty until then.
  const std::vector<core::MacroEvent>& Events() const { return events_; }
  // The message of the last failed refresh; none after a success.
  const std::optional<std::string>& LastError() const { return last_error_; }
  bool HasLoaded() const { return has_loaded_; }
  const QTimer& RefreshTimer() const { return timer_; }
  const MacroCalendarSettings& Settings() const { return settings_; }

  // Starts the timer and a first refresh; nothing when the timer already runs.
  void Start();
  // One download and parse. Completes when the refresh has ended, at once when another one is
  // still running (which this call leaves alone).
  QFuture<void> RefreshAsync();

 signals:
  void Changed();

 private:
  // What a download on the pool thread hands back to the UI thread.
  struct Download {
    std::vector<core::MacroEvent> Events;
    std::optional<std::string> Failure;  // a failure the refresh reports
    std::exception_ptr Unexpected;       // any other failure, also logged
  };

  // Runs on a pool thread; the client outlives it, as the destructor waits for the download.
  static Download Fetch(core::HttpClient* client, const MacroCalendarSettings& settings,
                        std::stop_token cancellation);
  void Finish(Download download);

  MacroCalendarSettings settings_;
  std::unique_ptr<core::HttpClient> client_;
  QTimer timer_;
  std::atomic<int> refreshing_{0};
  std::stop_source stop_;
  QFutureWatcher<Download> download_;
  std::unique_ptr<QPromise<void>> ending_;  // while a refresh runs
  std::vector<core::MacroEvent> events_;
  std::optional<std::string> last_error_;
  bool has_loaded_ = false;
};

}  // namespace vc::app
