#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/replay/CandleSeries.h"
#include "core/replay/ReplayProgress.h"
#include "core/replay/ReplayResult.h"
#include "core/replay/ReplaySettings.h"
#include "core/replay/SignalSet.h"
#include "core/replay/TickDay.h"
#include "core/strategies/AutoStrategySettings.h"
#include "core/strategies/MadridSession.h"
#include "core/strategies/OrderGuard.h"
#include "core/strategies/SessionSchedule.h"

namespace vc::core {

// The trades of day k of a series; none when its file is missing or holds no record.
using ReplayDayLoader = std::function<std::optional<TickDay>(int32_t day_index)>;

// One back-test simulation: walks the candles in one sequential loop, places the Strong OB
// entries at each candle's close with the live strategy's planner, guard and capacity inside
// the Madrid trading hours, and plays the trades of the candles during which an order works or
// a position is open. Prices are whole ticks throughout. Made for one run.
class ReplaySimulation {
 public:
  ReplaySimulation(const CandleSeries& series, const SignalSet& signal_set,
                   const ReplaySettings& settings, ReplayDayLoader day_of,
                   ReplayProgressSink progress, std::stop_token stop);

  // Elapsed is zero. A stop request ends in OperationCanceledError.
  ReplayResult Run();

  // Trades played through the orders and positions so far; the benchmark's measure.
  int64_t TradesExamined() const { return trades_examined_; }

 private:
  struct Pending {
    double ZoneKey = 0;
    core::Side Side = core::Side::Buy;
    int32_t Entry = 0;
    int32_t Stop = 0;
    int32_t Target = 0;
    int32_t PlacedCandle = 0;
    int64_t PlacedAt = 0;  // UTC milliseconds

    bool operator==(const Pending&) const = default;
  };
  struct Live {
    Pending Order;
    int64_t EnteredAt = 0;
    int32_t BestFavorable = 0;
    int32_t WorstAdverse = 0;
  };

  void ScanTicks(int32_t i);
  void OnTick(int64_t time, int32_t price);
  void Close(const Live& position, int32_t exit_ticks, ExitReason reason, int64_t time);
  void ExpireIdle(int32_t i, int64_t t);
  std::optional<double> AvailableFunds() const;
  void PlaceNew(int32_t i, int64_t t);
  int32_t Ticks(double price) const;
  int32_t PendingCount() const { return static_cast<int32_t>(pending_.size()); }

  const CandleSeries& series_;
  const SignalSet& signals_;
  const ReplaySettings& settings_;
  AutoStrategySettings strategy_;
  ReplayDayLoader day_of_;
  ReplayProgressSink progress_;
  std::stop_token stop_;
  OrderGuard guard_;
  MadridSession madrid_;
  std::vector<Pending> pending_;  // in placing order
  std::vector<Live> open_;        // in filling order
  std::vector<ReplayTrade> trades_;
  double tick_value_;
  double realized_ = 0;
  double day_pnl_ = 0;
  ReplayCounters counters_;
  std::optional<TickDay> loaded_day_;
  int32_t loaded_index_ = -1;
  int64_t trades_examined_ = 0;
};

}  // namespace vc::core
