/*
 * Downloads the economic calendar on a pool thread and keeps the last good result for the UI
 * thread. RefreshAsync starts Fetch on the pool, and the watcher brings its Download back to
 * Finish, which stores the events or the error and posts Changed. With downloads off, RefreshAsync
 * calls Finish directly with the refusal. The refreshing_ flag keeps two refreshes from
 * overlapping, so a timer tick during a slow download does nothing.
 */
#include "VelmorinCharts.App/market/MacroCalendarService.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "core/util/HttpClient.h"
#include "core/util/Json.h"
#include "core/util/OfflineSwitch.h"

namespace vc::app {
namespace {

MacroCalendarService* shared_service = nullptr;

// The service's download thread and timer must end while Qt is still there.
void ReleaseSharedService() { delete std::exchange(shared_service, nullptr); }

}  // namespace

MacroCalendarService& MacroCalendarService::Shared() {
  if (!shared_service) {
    shared_service = new MacroCalendarService();
    qAddPostRoutine(ReleaseSharedService);
  }
  return *shared_service;
}

MacroCalendarService::MacroCalendarService(MacroCalendarSettings settings, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      client_(std::make_unique<core::HttpClient>()) {
  timer_.setInterval(settings_.RefreshInterval);
  connect(&timer_, &QTimer::timeout, this, [this] { RefreshAsync(); });
  // The watcher hands the result over on this object's thread, and stops doing so once gone.
  connect(&download_, &QFutureWatcher<Download>::finished, this, [this] {
    // A future that ended without a result has nothing for result() to return, so it is reported
    // as a cancelled download.
    const QFuture<Download> done = download_.future();
    Finish(done.resultCount() > 0 ? done.result()
                                  : Download{.Failure = core::OperationCanceledError().what()});
  });
}

MacroCalendarService::~MacroCalendarService() {
  // The stop request comes first so a running download can give up early. The wait then keeps
  // client_ alive for Fetch, which holds only a raw pointer to it.
  stop_.request_stop();
  download_.waitForFinished();
}

void MacroCalendarService::Start() {
  if (timer_.isActive()) return;
  timer_.start();
  // The timer first fires one full interval after its start, so the first download is requested
  // here.
  RefreshAsync();
}

QFuture<void> MacroCalendarService::RefreshAsync() {
  // The exchange returns the old value: 0 means this call now owns the refresh, 1 that another one
  // does.
  if (refreshing_.exchange(1) != 0) return QtFuture::makeReadyFuture();
  ending_ = std::make_unique<QPromise<void>>();
  ending_->start();
  // Taken before the branches, because Finish may run inside this call and leaves ending_ empty.
  const QFuture<void> ended = ending_->future();
  if (core::OfflineSwitch::DownloadsOff()) {
    Finish({.Failure = std::string(core::OfflineSwitch::Refusal)});
  } else {
    download_.setFuture(QtConcurrent::run(&MacroCalendarService::Fetch, client_.get(), settings_,
                                          stop_.get_token()));
  }
  return ended;
}

MacroCalendarService::Download MacroCalendarService::Fetch(core::HttpClient* client,
                                                           const MacroCalendarSettings& settings,
                                                           std::stop_token cancellation) {
  try {
    const std::unique_ptr<core::HttpResponse> response = client->Get(
        settings.FeedUrl,
        {.Timeout = settings.Timeout,
         .SecureOnly = true,
         .Headers = {{"User-Agent", std::string(UserAgent)}, {"Accept", std::string(Accept)}}},
        cancellation);
    response->EnsureSuccess();
    return {.Events = settings.Parse(response->ReadText(MaxFeedBytes))};
  } catch (const core::HttpRequestError& error) {  // time-outs included
    return {.Failure = error.what()};
  } catch (const core::OperationCanceledError& error) {
    return {.Failure = error.what()};
  } catch (const core::JsonError& error) {
    return {.Failure = error.what()};
  } catch (...) {
    return {.Unexpected = std::current_exception()};
  }
}

void MacroCalendarService::Finish(Download download) {
  if (download.Unexpected) {
    // Reported like the failures above, so the panel never waits for a download that ended.
    core::AppLog::Uncaught("tarea", download.Unexpected);
    download.Failure = core::ExceptionMessage(download.Unexpected);
  }
  if (download.Failure) {
    // events_ and has_loaded_ keep their values, so a failure after a good download leaves the
    // earlier events readable.
    last_error_ = std::move(download.Failure);
  } else {
    events_ = std::move(download.Events);
    last_error_.reset();
    has_loaded_ = true;
  }
  // The flag is cleared and ending_ emptied before the promise finishes, so code continuing from
  // the future can already start another refresh with its own promise.
  refreshing_.store(0);
  QMetaObject::invokeMethod(
      this, [this] { emit Changed(); }, Qt::QueuedConnection);
  std::exchange(ending_, nullptr)->finish();
}

}  // namespace vc::app
