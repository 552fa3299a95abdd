#include "core/marketdata/ChartEngine.h"

#include <QDateTime>
#include <QThreadPool>
#include <algorithm>
#include <ctime>

#include "core/indicators/IndicatorCatalog.h"
#include "core/structure/CrtPattern.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

constexpr size_t kInitialClosedCapacity = 256;
// After a failed publication the next attempt waits at least this long, so a lasting fault
// cannot make an engine with a short interval spin.
constexpr std::chrono::milliseconds kRetryAfterFailure{100};

int64_t MillisecondsToNanoseconds(int ms) { return int64_t{ms} * 1'000'000; }

// The engine whose loop runs on this thread, so a handler that disposes its own engine is known
// without reading the thread object another thread may be joining.
thread_local const ChartEngine* running_engine = nullptr;

// The live-data stamp needs only milliseconds: the coarse monotonic clock costs a few
// nanoseconds per posted trade where the precise one costs some tens.
int64_t LiveClockNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const int64_t ns = int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  return ns == 0 ? 1 : ns;  // 0 means "no live tick"
}

}  // namespace

bool ChartEngine::QuoteInput::operator==(const QuoteInput& other) const {
  return SameDouble(Bid, other.Bid) && SameDouble(Ask, other.Ask);
}

ChartEngine::ChartEngine(InstrumentPtr instrument, const vc::core::Timeframe& timeframe,
                         int publish_interval_ms, std::shared_ptr<const IndicatorMap> catalog,
                         std::function<double()> clock)
    : place_("motor del gráfico " + (instrument ? instrument->Symbol : std::string()) + " " +
             std::string(timeframe.Code)),
      publish_interval_ns_(MillisecondsToNanoseconds(std::max(0, publish_interval_ms))),
      catalog_(catalog ? std::move(catalog) : IndicatorCatalog::Shared()),
      clock_(std::move(clock)),
      instrument_(std::move(instrument)),
      timeframe_(&timeframe),
      aggregator_(instrument_ ? instrument_->TickSize : 0, &timeframe),
      closed_(std::make_shared<FrozenCandleArray>(kInitialClosedCapacity)),
      last_publish_(Clock::now()),
      overlays_(
          [this](const std::string& instance_id, std::exception_ptr error) {
            try {
              emit IndicatorFailed(instance_id, error);
            } catch (...) {
              AppLog::Uncaught(place_, std::current_exception());
            }
          },
          [this](const ProfileRange&, std::exception_ptr error) {
            AppLog::Error(place_ + ": no se pudo calcular el perfil de volumen de un rango", error);
          }) {
  if (!instrument_) throw InvalidOperationError("Un motor de gráfico necesita un instrumento");
  NewStructureTrackers();
  latest_.Store(ChartSnapshot::EmptyFor(instrument_, timeframe));
  thread_ = std::thread([this] { Run(); });
}

ChartEngine::~ChartEngine() { Dispose(); }

void ChartEngine::Dispose() {
  stopping_.store(true, std::memory_order_release);
  inbox_.Complete();
  // From the engine's own handler the loop ends once the handler returns. Joining, or waiting
  // for the gate of another thread that is joining, would wait for ourselves.
  if (running_engine == this) return;
  std::lock_guard lock(dispose_gate_);
  if (thread_.joinable()) thread_.join();
  // The loop has ended, so this thread is the inbox's only reader: what a late writer slipped in
  // is dropped now rather than kept until the engine is destroyed.
  DropQueued();
}

void ChartEngine::DropQueued() {
  // A dropped flush cancels its future, so nobody waits for an engine that has ended.
  Input dropped;
  while (inbox_.TryRead(dropped)) {
  }
}

void ChartEngine::SetPublishInterval(int ms) {
  publish_interval_ns_.store(MillisecondsToNanoseconds(std::max(1, ms)), std::memory_order_relaxed);
}

void ChartEngine::Post(Input input) {
  if (!inbox_.TryWrite(std::move(input))) throw ObjectDisposedError("ChartEngine");
}

void ChartEngine::PostTick(const Tick& tick) {
  last_live_tick_ns_.store(LiveClockNanoseconds(), std::memory_order_relaxed);
  Post(TickInput{tick});
}

void ChartEngine::PostTicks(TickBatch ticks) { Post(TicksInput{std::move(ticks)}); }

void ChartEngine::PostQuote(double bid, double ask) { Post(QuoteInput{bid, ask}); }

void ChartEngine::PostHistory(std::vector<FootprintCandle> candles) {
  Post(HistoryInput{std::move(candles)});
}

void ChartEngine::PostRecordedCandles(std::vector<FootprintCandle> candles) {
  Post(RecordedCandlesInput{std::move(candles)});
}

void ChartEngine::PostMissingCandles(std::vector<FootprintCandle> candles) {
  Post(MissingCandlesInput{std::move(candles)});
}

void ChartEngine::Reset(InstrumentPtr instrument, const vc::core::Timeframe& timeframe) {
  if (!instrument) throw InvalidOperationError("Un motor de gráfico necesita un instrumento");
  Post(ResetInput{std::move(instrument), &timeframe});
}

void ChartEngine::SetIndicators(ChartIndicators indicators) {
  Post(IndicatorsInput{std::move(indicators)});
}

void ChartEngine::SetProfileRanges(std::vector<ProfileRange> ranges) {
  Post(ProfileRangesInput{std::move(ranges)});
}

QFuture<ChartSnapshotPtr> ChartEngine::FlushAsync() {
  auto done = std::make_shared<QPromise<ChartSnapshotPtr>>();
  QFuture<ChartSnapshotPtr> future = done->future();
  done->start();
  Post(FlushInput{std::move(done)});
  return future;
}

std::optional<double> ChartEngine::SecondsSinceLiveTick() const {
  const int64_t stamp = last_live_tick_ns_.load(std::memory_order_relaxed);
  if (stamp == 0) return std::nullopt;
  return static_cast<double>(LiveClockNanoseconds() - stamp) / 1e9;
}

bool ChartEngine::ReceivingLiveData() const {
  const std::optional<double> seconds = SecondsSinceLiveTick();
  return seconds && *seconds < StaleLiveDataSeconds;
}

void ChartEngine::Run() {
  running_engine = this;
  try {
    AppLog::SetCurrentThreadName("motor " + instrument_->Symbol + " " +
                                 std::string(timeframe_->Code));
    Input input;
    while (!stopping_.load(std::memory_order_acquire)) {
      // Drain first: a publication never interrupts queued messages.
      while (!stopping_.load(std::memory_order_acquire) && inbox_.TryRead(input)) Apply(input);
      if (stopping_.load(std::memory_order_acquire)) break;

      auto interval =
          std::chrono::nanoseconds(publish_interval_ns_.load(std::memory_order_relaxed));
      if (last_publish_failed_)
        interval = std::max<std::chrono::nanoseconds>(interval, kRetryAfterFailure);
      if (dirty_ && Clock::now() - last_publish_ >= interval) {
        try {
          Publish();
        } catch (...) {
          AppLog::Uncaught(place_, std::current_exception());
        }
      }

      QueueWait waited;
      if (dirty_) {
        // Sleep at most until the interval ends; a message wakes the engine earlier.
        const auto remaining = interval - (Clock::now() - last_publish_);
        waited = inbox_.WaitToRead(std::max(remaining, Clock::duration::zero()));
      } else {
        // Nothing new to show: sleep until a message arrives.
        waited = inbox_.WaitToRead();
      }
      if (waited == QueueWait::Completed) break;
    }
  } catch (...) {
    AppLog::Uncaught(place_, std::current_exception());
  }
  DropQueued();
}

void ChartEngine::Apply(Input& input) {
  if (auto* flush = std::get_if<FlushInput>(&input)) {
    ChartSnapshotPtr published;
    std::exception_ptr failure;
    try {
      published = Publish();
    } catch (...) {
      failure = std::current_exception();
      AppLog::Uncaught(place_, failure);
    }
    // Continuations attached to the flush run where it finishes: never here, where they would
    // hold up every input queued behind them.
    QThreadPool::globalInstance()->start(
        [done = std::move(flush->Done), published = std::move(published), failure] {
          if (failure) {
            done->setException(failure);
          } else {
            done->addResult(published);
          }
          done->finish();
        });
    input = TicksInput{};
    return;
  }
  try {
    std::visit(
        [this](auto& message) {
          using T = std::decay_t<decltype(message)>;
          if constexpr (std::is_same_v<T, TicksInput>) {
            if (message.Ticks) {
              for (const Tick& tick : *message.Ticks) AddTick(tick);
            }
          } else if constexpr (std::is_same_v<T, TickInput>) {
            AddTick(message.Tick);
          } else if constexpr (std::is_same_v<T, QuoteInput>) {
            bid_ = message.Bid;
            ask_ = message.Ask;
            dirty_ = true;
          } else if constexpr (std::is_same_v<T, HistoryInput>) {
            history_loads_ += 1;
            MarkHistoryRewritten();
            aggregator_.LoadHistory(std::move(message.Candles));
          } else if constexpr (std::is_same_v<T, RecordedCandlesInput>) {
            MarkHistoryRewritten();
            aggregator_.MergeRecordedCandles(std::move(message.Candles));
          } else if constexpr (std::is_same_v<T, MissingCandlesInput>) {
            if (aggregator_.FillMissingCandles(std::move(message.Candles)) > 0) {
              MarkHistoryRewritten();
            }
          } else if constexpr (std::is_same_v<T, ResetInput>) {
            instrument_ = message.Instrument;
            timeframe_ = message.Timeframe;
            NewStructureTrackers();
            aggregator_ = FootprintAggregator(instrument_->TickSize, timeframe_);
            bid_.reset();
            ask_.reset();
            discarded_ticks_ = 0;
            last_live_tick_ns_.store(0, std::memory_order_relaxed);
            MarkHistoryRewritten();
          } else if constexpr (std::is_same_v<T, IndicatorsInput>) {
            indicators_ = std::move(message.Indicators);
            dirty_ = true;
          } else if constexpr (std::is_same_v<T, ProfileRangesInput>) {
            profile_ranges_ = std::move(message.Ranges);
            dirty_ = true;
          }
        },
        input);
  } catch (...) {
    // The rest of the message is dropped; the engine goes on with the next one.
    AppLog::Uncaught(place_, std::current_exception());
  }
  input = TicksInput{};  // drop the candles or batch the message still holds
}

void ChartEngine::AddTick(const Tick& tick) {
  if (aggregator_.TryAddTick(tick) != AddTickResult::Added) {
    // Its candle had closed, or it was no real trade: counted, and nothing else changes.
    discarded_ticks_ += 1;
    return;
  }
  if (tick.Bid) bid_ = tick.Bid;
  if (tick.Ask) ask_ = tick.Ask;
  dirty_ = true;
}

void ChartEngine::MarkHistoryRewritten() {
  closed_needs_rebuild_ = true;
  history_version_ += 1;
  dirty_ = true;
}

void ChartEngine::NewStructureTrackers() {
  hud_.emplace(*timeframe_, instrument_->TickSize, instrument_->TickSize * instrument_->PointValue);
  crt_trend_.emplace(*timeframe_);
}

void ChartEngine::FreezeClosedCandles(const std::vector<FootprintCandle>& candles, int32_t closed) {
  if (closed_needs_rebuild_ || closed < closed_count_) {
    // Earlier snapshots keep the old array; this one starts empty.
    closed_ = std::make_shared<FrozenCandleArray>(
        std::max(2 * static_cast<size_t>(closed), kInitialClosedCapacity));
    closed_count_ = 0;
    closed_needs_rebuild_ = false;
  }
  for (int32_t i = closed_count_; i < closed; ++i) {
    if (static_cast<size_t>(closed_count_) == closed_->size()) {
      auto bigger = std::make_shared<FrozenCandleArray>(2 * closed_->size());
      std::copy_n(closed_->begin(), closed_count_, bigger->begin());
      closed_ = std::move(bigger);
    }
    // Only entries no published list covers are written.
    (*closed_)[static_cast<size_t>(closed_count_)] =
        std::make_shared<const FrozenCandle>(candles[static_cast<size_t>(i)]);
    closed_count_ += 1;
  }
}

ChartSnapshotPtr ChartEngine::Publish() {
  ChartSnapshotPtr snapshot;
  try {
    const std::vector<FootprintCandle>& candles = aggregator_.Candles();
    const int32_t count = static_cast<int32_t>(candles.size());
    const int32_t closed = std::max(count - 1, 0);
    FreezeClosedCandles(candles, closed);
    FrozenCandlePtr live =
        count >= 1 ? std::make_shared<const FrozenCandle>(candles.back()) : nullptr;

    std::vector<CrtResult> crt;
    if (indicators_.CrtEnabled && count > 0) {
      const TrendHistory* trend = nullptr;
      if (indicators_.CrtTrendOnly) {
        crt_trend_->Update(candles, count - 1);
        trend = &*crt_trend_;
      }
      crt = CrtPattern::ComputePatterns(candles, instrument_->TickSize, indicators_.CrtRiskReward,
                                        indicators_.CrtLookbackBars, trend);
    }

    std::optional<HudSnapshot> hud;
    if (count > 0) {
      hud_->Update(candles);
      const QDateTime now = clock_
                                ? QDateTime::fromMSecsSinceEpoch(SaturatingToInt64(clock_() * 1000))
                                : QDateTime::currentDateTime();
      hud = hud_->Snapshot(now, std::nullopt);
    }

    revision_ += 1;
    auto built = std::make_shared<ChartSnapshot>();
    built->Revision = revision_;
    built->Instrument = instrument_;
    built->Timeframe = timeframe_;
    built->Candles = CandleList(closed_, closed_count_, std::move(live));
    built->LastPrice = aggregator_.LastPrice();
    built->Bid = bid_;
    built->Ask = ask_;
    built->DiscardedTicks = discarded_ticks_;
    built->CrtResults = std::move(crt);
    built->Overlays = overlays_.ComputeOverlays(indicators_, *catalog_, candles, *instrument_,
                                                *timeframe_, hud, history_version_);
    built->RangeProfiles = overlays_.ComputeRangeProfiles(
        profile_ranges_, candles, timeframe_->Seconds, history_version_, aggregator_.Revision());
    built->Hud = std::move(hud);
    built->HistoryLoads = history_loads_;
    snapshot = std::move(built);
  } catch (...) {
    // Latest keeps the previous snapshot; the next attempt comes an interval later.
    last_publish_ = Clock::now();
    last_publish_failed_ = true;
    throw;
  }
  latest_.Store(snapshot);
  dirty_ = false;
  last_publish_failed_ = false;
  last_publish_ = Clock::now();
  try {
    emit Published(snapshot);
  } catch (...) {
    AppLog::Uncaught(place_, std::current_exception());
  }
  return snapshot;
}

}  // namespace vc::core
