/*
 * Joins two events that can come in either order, the end of the pool's read and the arrival of
 * the broker's history. Each sets its own mark in the shared State and then calls TryDeliver, and
 * whichever comes second makes the post. The pool task holds the State by shared pointer, so it
 * can finish after the RecordedHistory is destroyed.
 */
#include "VelmorinCharts.App/feeds/RecordedHistory.h"

#include <QDateTime>
#include <QPromise>
#include <QThreadPool>
#include <mutex>
#include <optional>
#include <vector>

#include "core/util/AppLog.h"
#include "storage/FootprintCandleLoader.h"

namespace vc::app {

struct RecordedHistory::State {
  std::shared_ptr<storage::TickStore> Store;
  core::InstrumentPtr Instrument;
  // Points at the caller's object, which has to live until the read is over.
  const core::Timeframe* Timeframe = nullptr;
  int Days = 0;
  std::shared_ptr<storage::TickRecorder> Recorder;
  core::IChartInput* Input = nullptr;
  double StartTime = 0;
  // Read by Load without the lock, so it must be set before Begin hands the State to the pool.
  std::optional<double> LeaveOutFrom;

  mutable std::mutex Lock;
  QPromise<void> Delivery;
  // No value while the read runs; an empty vector means it ended without candles.
  std::optional<std::vector<core::FootprintCandle>> Loaded;
  bool HistoryArrived = false;
  bool Delivered = false;
  bool Cancelled = false;
};

RecordedHistory::RecordedHistory(std::shared_ptr<storage::TickStore> store,
                                 core::InstrumentPtr instrument, const core::Timeframe& timeframe,
                                 int days, std::shared_ptr<storage::TickRecorder> recorder,
                                 core::IChartInput& input)
    : state_(std::make_shared<State>()) {
  state_->Store = std::move(store);
  state_->Instrument = std::move(instrument);
  state_->Timeframe = &timeframe;
  state_->Days = days;
  state_->Recorder = std::move(recorder);
  state_->Input = &input;
  state_->StartTime = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  state_->Delivery.start();
}

RecordedHistory::~RecordedHistory() { Cancel(); }

double RecordedHistory::StartTime() const { return state_->StartTime; }

QFuture<void> RecordedHistory::Delivery() const {
  std::lock_guard lock(state_->Lock);
  return state_->Delivery.future();
}

bool RecordedHistory::IsLoaded() const {
  std::lock_guard lock(state_->Lock);
  return state_->Loaded.has_value();
}

void RecordedHistory::LeaveOutFrom(double open_time) { state_->LeaveOutFrom = open_time; }

// A cancelled `after` skips then() and lands in onCanceled, which may run on the cancelling
// thread, so it sends the read to the pool itself.
void RecordedHistory::Begin(QFuture<void> after) {
  // The load runs whether the earlier work ended well or not.
  after.then(QtFuture::Launch::Async, [state = state_](const QFuture<void>&) { Load(state); })
      .onCanceled(
          [state = state_] { QThreadPool::globalInstance()->start([state] { Load(state); }); });
}

void RecordedHistory::Load(const std::shared_ptr<State>& state) {
  std::vector<core::FootprintCandle> candles;
  try {
    candles = storage::FootprintCandleLoader::Load(
        *state->Store, *state->Instrument, *state->Timeframe,
        state->StartTime - state->Days * 86400.0, state->StartTime);
  } catch (...) {
    core::AppLog::Error("No se pudo leer el histórico grabado de " + state->Instrument->Symbol,
                        std::current_exception());
    candles.clear();
  }
  // With a cut at 960, one-minute candles opening at 960 and 1020 go and the one at 900 stays.
  if (const std::optional<double> cut = state->LeaveOutFrom) {
    std::erase_if(candles,
                  [cut](const core::FootprintCandle& candle) { return candle.OpenTime >= *cut; });
  }
  {
    // The scope ends before TryDeliver, which takes the same non-recursive mutex.
    std::lock_guard lock(state->Lock);
    state->Loaded = std::move(candles);
  }
  // Reached after a failed or cancelled read too, so the recorder is released in those cases as
  // well.
  state->Recorder->Release();
  TryDeliver(*state);
}

void RecordedHistory::HistoryArrived() {
  {
    std::lock_guard lock(state_->Lock);
    state_->HistoryArrived = true;
  }
  TryDeliver(*state_);
}

// Posting stays under the lock (it only hands the candles to the engines' queues), so a Cancel
// that returned has no post still on its way.
void RecordedHistory::TryDeliver(State& state) {
  std::lock_guard lock(state.Lock);
  if (state.Delivered || !state.HistoryArrived || !state.Loaded || state.Cancelled) return;
  state.Delivered = true;
  // Loaded keeps its now emptied vector, so IsLoaded stays true after the delivery.
  std::vector<core::FootprintCandle> candles = std::move(*state.Loaded);
  if (!candles.empty()) state.Input->PostRecordedCandles(std::move(candles));
  state.Delivery.finish();
}

void RecordedHistory::Cancel() {
  std::lock_guard lock(state_->Lock);
  if (state_->Cancelled) return;
  state_->Cancelled = true;
  if (state_->Delivered) return;
  // Cancelled before it is finished, so that waiting continuations see a cancellation and not a
  // normal end. After a delivery this is not reached and the future stays finished.
  state_->Delivery.future().cancel();
  state_->Delivery.finish();
}

}  // namespace vc::app
