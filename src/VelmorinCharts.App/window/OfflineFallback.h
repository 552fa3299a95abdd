#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/marketdata/IChartInput.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "storage/HistoryCache.h"

namespace vc::app {

// The cached candles a chart window falls back on while its broker is not there. Every feed
// restart starts a new generation; a fallback or a load of an earlier one does nothing. The bars
// are read on the pool and handed to the window's chart input on the UI thread, and only while
// their generation is current and the main engine has applied no further history since the read
// began: cached bars never replace the broker's. UI thread only.
class OfflineFallback : public QObject {
  Q_OBJECT

 public:
  struct PaneDepth {
    const core::Timeframe* Timeframe = nullptr;
    int Days = 0;
  };
  struct Request {
    std::shared_ptr<const storage::HistoryCache> Cache;
    core::InstrumentPtr Instrument;
    const core::Timeframe* Timeframe = nullptr;
    int Days = 0;
    std::vector<PaneDepth> Panes;  // in pane order
  };

  // The main engine's history-load count once everything posted to it so far is applied.
  using HistoryLoads = std::function<QFuture<int64_t>()>;

  // input takes the bars (the window's chart group) and must outlive the fallback;
  // history_loads is only called on the UI thread.
  OfflineFallback(core::IChartInput& input, HistoryLoads history_loads, QObject* parent = nullptr);

  int Generation() const { return generation_; }
  // Starts a new generation and runs `run` once the UI work queued before is done, unless a
  // newer generation started meanwhile.
  void Schedule(std::function<void()> run);
  // Starts a new generation without scheduling anything: what is pending is dropped.
  void Supersede() { ++generation_; }
  // Reads the request's bars on the pool; when the main timeframe has any and the current
  // generation still holds once they are read, posts them and calls found with the open time
  // of the last main bar.
  void LoadCached(Request request, std::function<void(double last_bar_open_time)> found);

 private:
  // Calls then with the future's result on the UI thread, unless the fallback is gone first or
  // the future ends without a result.
  template <typename T, typename Then>
  void Await(QFuture<T> future, Then then) {
    auto* watcher = new QFutureWatcher<T>(this);
    connect(watcher, &QFutureWatcher<T>::finished, this,
            [watcher, then = std::move(then)]() mutable {
              watcher->deleteLater();
              if (watcher->isCanceled() || watcher->future().resultCount() == 0) return;
              then(watcher->result());
            });
    watcher->setFuture(std::move(future));
  }

  core::IChartInput& input_;
  const HistoryLoads history_loads_;
  int generation_ = 0;
};

}  // namespace vc::app
