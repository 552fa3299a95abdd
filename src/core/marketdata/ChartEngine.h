#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/indicators/ChartIndicators.h"
#include "core/indicators/IndicatorMap.h"
#include "core/indicators/RangeProfile.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/marketdata/EngineOverlays.h"
#include "core/marketdata/FootprintAggregator.h"
#include "core/marketdata/IChartInput.h"
#include "core/structure/HudTracker.h"
#include "core/structure/TrendHistory.h"
#include "core/util/AtomicSharedPtr.h"
#include "core/util/MpscQueue.h"

namespace vc::core {

// The data engine of one chart. It owns the chart's candles and everything computed from them,
// runs on a thread of its own and takes every input as a message through one unbounded inbox;
// producers only enqueue, holding the inbox's lock for one append. At most once per publish
// interval, and only when something changed, it publishes an immutable ChartSnapshot that other
// threads read through Latest. Closed candles are frozen once into an array shared by every later
// snapshot; only the forming candle is copied at each publication.
class ChartEngine : public QObject, public IChartInput {
  Q_OBJECT

 public:
  static constexpr double StaleLiveDataSeconds = 60;

  // The messages of the inbox.
  struct TicksInput {
    TickBatch Ticks;
    bool operator==(const TicksInput&) const = default;
  };
  // One live trade, carried inline so a trade costs no allocation beyond its queue slot.
  struct TickInput {
    vc::core::Tick Tick;
    bool operator==(const TickInput&) const = default;
  };
  struct QuoteInput {
    double Bid = 0;
    double Ask = 0;
    bool operator==(const QuoteInput& other) const;
  };
  struct HistoryInput {
    std::vector<FootprintCandle> Candles;
    bool operator==(const HistoryInput&) const = default;
  };
  struct RecordedCandlesInput {
    std::vector<FootprintCandle> Candles;
    bool operator==(const RecordedCandlesInput&) const = default;
  };
  struct MissingCandlesInput {
    std::vector<FootprintCandle> Candles;
    bool operator==(const MissingCandlesInput&) const = default;
  };
  struct ResetInput {
    InstrumentPtr Instrument;
    const vc::core::Timeframe* Timeframe = nullptr;
    bool operator==(const ResetInput&) const = default;
  };
  struct IndicatorsInput {
    ChartIndicators Indicators;
    bool operator==(const IndicatorsInput&) const = default;
  };
  struct ProfileRangesInput {
    std::vector<ProfileRange> Ranges;
    bool operator==(const ProfileRangesInput&) const = default;
  };
  struct FlushInput {
    std::shared_ptr<QPromise<ChartSnapshotPtr>> Done;
    bool operator==(const FlushInput&) const = default;
  };
  using Input = std::variant<TicksInput, TickInput, QuoteInput, HistoryInput, RecordedCandlesInput,
                             MissingCandlesInput, ResetInput, IndicatorsInput, ProfileRangesInput,
                             FlushInput>;

  // publish_interval_ms 0 publishes as soon as the inbox is drained. Without a catalog the
  // program's catalog of all indicators is used. clock gives the current time in Unix seconds
  // for the HUD, read on the engine thread (the system clock when empty); a fixed clock makes the
  // publications of the same inputs the same at any time of day. Starts the engine thread.
  ChartEngine(InstrumentPtr instrument, const vc::core::Timeframe& timeframe,
              int publish_interval_ms, std::shared_ptr<const IndicatorMap> catalog = nullptr,
              std::function<double()> clock = {});
  // Disposes and joins the thread. Never destroy an engine from one of its own handlers.
  ~ChartEngine() override;

  // Any thread; max(1, ms) milliseconds.
  void SetPublishInterval(int ms);
  // Any thread: the shortest time between two publications.
  std::chrono::nanoseconds PublishInterval() const {
    return std::chrono::nanoseconds(publish_interval_ns_.load(std::memory_order_relaxed));
  }
  // Any thread. Throws ObjectDisposedError("ChartEngine") after Dispose.
  void Post(Input input);

  void PostTick(const Tick& tick) override;
  void PostTicks(TickBatch ticks) override;
  void PostQuote(double bid, double ask) override;
  void PostHistory(std::vector<FootprintCandle> candles) override;
  void PostRecordedCandles(std::vector<FootprintCandle> candles) override;
  void PostMissingCandles(std::vector<FootprintCandle> candles) override;
  void Reset(InstrumentPtr instrument, const vc::core::Timeframe& timeframe) override;

  void SetIndicators(ChartIndicators indicators);
  void SetProfileRanges(std::vector<ProfileRange> ranges);
  // Publishes once everything posted before has been applied, whether or not anything changed.
  // The future finishes on a pool thread, never on the engine thread. It is cancelled when the
  // engine ends before applying it.
  QFuture<ChartSnapshotPtr> FlushAsync();

  // Any thread: the last published snapshot, never null.
  ChartSnapshotPtr Latest() const { return latest_.Load(); }
  // Seconds since the last PostTick; none before the first one and after a reset.
  std::optional<double> SecondsSinceLiveTick() const;
  // A PostTick less than StaleLiveDataSeconds ago. Batches never count as live data.
  bool ReceivingLiveData() const;

  // Completes the inbox, stops the loop between two messages and joins the thread; the last
  // snapshot stays readable. Later posts throw. Idempotent; returns promptly even while the
  // engine is blocked or busy.
  void Dispose();

 signals:
  // Raised on the engine thread after Latest has been replaced; handlers must return quickly.
  void Published(vc::core::ChartSnapshotPtr snapshot);
  // Raised on the engine thread when an indicator computation fails; its overlay is then empty
  // and the computation is not retried until its settings, the history or the candles change.
  void IndicatorFailed(std::string instance_id, std::exception_ptr error);

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  // Reader only: drops every queued message.
  void DropQueued();
  void Apply(Input& input);
  void AddTick(const Tick& tick);
  void MarkHistoryRewritten();
  void NewStructureTrackers();
  // Builds, stores and announces a snapshot; throws when it cannot be built.
  ChartSnapshotPtr Publish();
  void FreezeClosedCandles(const std::vector<FootprintCandle>& candles, int32_t closed);

  std::string place_;  // names this engine in the log
  MpscQueue<Input> inbox_;
  std::atomic<int64_t> publish_interval_ns_;
  std::atomic<bool> stopping_{false};
  std::shared_ptr<const IndicatorMap> catalog_;
  const std::function<double()> clock_;

  // Engine thread only, from here to latest_.
  InstrumentPtr instrument_;
  const vc::core::Timeframe* timeframe_;
  std::optional<HudTracker> hud_;
  std::optional<TrendHistory> crt_trend_;
  FootprintAggregator aggregator_;
  ChartIndicators indicators_;
  std::shared_ptr<FrozenCandleArray> closed_;
  int32_t closed_count_ = 0;
  bool closed_needs_rebuild_ = false;
  bool dirty_ = false;
  bool last_publish_failed_ = false;
  std::optional<double> bid_;
  std::optional<double> ask_;
  int64_t discarded_ticks_ = 0;
  int64_t revision_ = 0;
  Clock::time_point last_publish_;
  int64_t history_version_ = 0;
  int64_t history_loads_ = 0;
  std::vector<ProfileRange> profile_ranges_;
  EngineOverlays overlays_;

  std::atomic<int64_t> last_live_tick_ns_{0};  // coarse monotonic clock; 0 = none
  AtomicSharedPtr<const ChartSnapshot> latest_;
  std::mutex dispose_gate_;
  std::thread thread_;  // last: started once everything above exists
};

}  // namespace vc::core
