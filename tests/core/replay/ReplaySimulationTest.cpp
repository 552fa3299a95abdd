/*
 * Simulates scripted tick days with hand-placed signals and checks fills, exits, costs, limits and
 * counters. A case gives its trades and blocks to a ScriptedRun, whose Run builds one-minute
 * candles and calls the simulation directly, without reading files or searching for blocks. A
 * signal acts at the close of its candle, so a block on the 10:00 candle can be filled from 10:01
 * on. One tick is a quarter point and worth 1.25 dollars.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "TapeFiles.h"
#include "core/replay/ReplayEngine.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;

// One trade of a scripted day: milliseconds since its UTC midnight and a price.
struct Trade {
  int32_t Milliseconds;
  double Price;
};

// A bullish block whose entry is a tick above `high` and whose stop is its middle.
SwingOrderBlock Bullish(double start_time, double high, double low) {
  SwingOrderBlock block;
  block.IsBullish = true;
  block.StartTime = start_time;
  block.High = high;
  block.Low = low;
  return block;
}

// Buy limit at 5000.00, stop 4990.00, target 5010.00 with a risk-reward of 1.
SwingOrderBlock TenPointBlock(double zone = 1) { return Bullish(zone, 4999.75, 4980.25); }
// Buy limit at 5000.00 that never fills on these days.
SwingOrderBlock FarBlock(double zone) { return Bullish(zone, 4899.75, 4880.25); }

// Scripted tick tape days, their one-minute candles and hand-placed signals.
class ScriptedRun {
 public:
  explicit ScriptedRun(ReplaySettings settings = {}) : settings_(std::move(settings)) {
    // Set after the caller's settings are taken, so these two values hold whatever was passed in;
    // changes through Settings() come later still.
    settings_.TickSize = kTick;
    settings_.PointValue = 5;
  }
  ScriptedRun& Day(CalendarDate date, std::vector<Trade> trades) {
    std::vector<int32_t> ms, prices, volumes;
    for (const Trade& trade : trades) {
      ms.push_back(trade.Milliseconds);
      // The tape holds whole ticks: 4999.75 / 0.25 = 19999.
      prices.push_back(static_cast<int32_t>(std::lround(trade.Price / kTick)));
      volumes.push_back(1);
    }
    days_.emplace_back(date, std::move(ms), std::move(prices), std::move(volumes));
    return *this;
  }
  // The signals seen at the close of candle `index`.
  ScriptedRun& Signals(int32_t index, std::vector<SwingOrderBlock> blocks) {
    // Repeated calls for one candle append. The block counts as confirmed on the same candle that
    // shows it.
    for (SwingOrderBlock& block : blocks) signals_[index].push_back({block, index});
    return *this;
  }
  ReplaySettings& Settings() { return settings_; }

  ReplayResult Run() const {
    const CandleSeries series = CandleSeries::FromTicks(days_, 60, kTick);
    // Candles without signals stay nullopt. An index past the last candle makes at() throw, so a
    // mistyped case fails instead of losing its signal.
    std::vector<std::optional<std::vector<ObSignal>>> by_candle(
        static_cast<size_t>(series.Count()));
    for (const auto& [index, list] : signals_) by_candle.at(static_cast<size_t>(index)) = list;
    const SignalSet signal_set(settings_.Ob, std::move(by_candle));
    // The callback hands out a copy of day k, numbered in the order of the Day calls. No progress
    // callback and an empty stop token are passed.
    return ReplayEngine::Simulate(
        series, signal_set, settings_,
        [this](int32_t k) { return std::optional<TickDay>(days_.at(static_cast<size_t>(k))); },
        nullptr, {});
  }

 private:
  ReplaySettings settings_;
  std::vector<TickDay> days_;
  std::map<int32_t, std::vector<ObSignal>> signals_;
};

constexpr CalendarDate kFriday = Date(2025, 3, 14);  // Madrid is UTC+1
constexpr CalendarDate kMonday = Date(2025, 3, 17);
// Midnight UTC of kFriday in epoch milliseconds. The two must change together, since scripted
// trades count from the day's midnight while results carry absolute times.
constexpr int64_t kFridayStart = 1741910400000;

int64_t FridayAt(int hours, int minutes, int seconds = 0) {
  return kFridayStart + At(hours, minutes, seconds);
}

TEST(ReplaySimulationTest, EntriesFillOnlyWhenTradedThroughByTheSetTicks) {
  // With 1 the entry at 5000.00 waits for the 4999.75 trade at 10:01:10; with 0 the touch at
  // 10:01:00 is enough. That touch falls on the very millisecond of placement, so the close of a
  // candle is handled before a trade of the same time.
  for (int32_t through : {1, 0}) {
    ScriptedRun run;
    run.Settings().EntryThroughTicks = through;
    run.Day(kFriday, {{At(10, 0), 5005},
                      {At(10, 1), 5000.00},
                      {At(10, 1, 10), 4999.75},
                      {At(10, 2), 5010.25}})
        .Signals(0, {TenPointBlock()});
    const ReplayResult result = run.Run();
    ASSERT_EQ(result.Trades.size(), 1u) << through;
    // The fill is at the limit price even when the trade that caused it was lower.
    EXPECT_EQ(result.Trades[0].Entry, 5000.00);
    EXPECT_EQ(result.Trades[0].EntryTime, through == 1 ? FridayAt(10, 1, 10) : FridayAt(10, 1));
    EXPECT_EQ(result.Trades[0].PlacedAt, FridayAt(10, 1));
  }
}

TEST(ReplaySimulationTest, StopsFillAtTheWorsePriceLessTheSlippageAndTargetsNeedATickThrough) {
  struct Case {
    std::vector<Trade> After;  // trades after the fill at 10:01
    double Exit;
    ExitReason Reason;
    int64_t ExitTime;
  };
  // A stop is triggered by a touch and leaves one tick below the lower of stop and trade: 4989.00
  // gives 4988.75, and 4990.00 gives 4989.75. The target ignores the touch at 5010.00, closes on
  // 5010.25 and still pays 5010.00.
  const Case cases[] = {
      {{{At(10, 2), 4989.00}}, 4988.75, ExitReason::Stop, FridayAt(10, 2)},
      {{{At(10, 2), 4990.00}}, 4989.75, ExitReason::Stop, FridayAt(10, 2)},
      {{{At(10, 2), 5010.00}, {At(10, 3), 5010.25}}, 5010.00, ExitReason::Target, FridayAt(10, 3)},
  };
  for (const Case& c : cases) {
    std::vector<Trade> trades = {{At(10, 0), 5005}, {At(10, 1), 4999.75}};
    trades.insert(trades.end(), c.After.begin(), c.After.end());
    ScriptedRun run;
    run.Day(kFriday, trades).Signals(0, {TenPointBlock()});
    const ReplayResult result = run.Run();
    ASSERT_EQ(result.Trades.size(), 1u) << c.Exit;
    EXPECT_EQ(result.Trades[0].Exit, c.Exit);
    EXPECT_EQ(result.Trades[0].Reason, c.Reason);
    EXPECT_EQ(result.Trades[0].ExitTime, c.ExitTime);
    EXPECT_EQ(result.Counters.OrdersFilled, 1);
  }
}

TEST(ReplaySimulationTest, AFourTickWinnerNetsFiveDollarsLessTheRoundTripCommission) {
  ScriptedRun run;  // commission 0.8 a side, point value 5
  run.Day(kFriday, {{At(10, 0), 5005}, {At(10, 1), 4999.75}, {At(10, 2), 5001.25}})
      .Signals(0, {Bullish(1, 4999.75, 4998.25)});  // entry 5000.00, stop 4999.00, target 5001.00
  const ReplayResult result = run.Run();
  ASSERT_EQ(result.Trades.size(), 1u);
  // Four ticks are one point, worth 5.00 dollars; two sides at 0.80 take 1.60 and leave 3.40.
  EXPECT_EQ(result.Trades[0].GrossTicks, 4);
  EXPECT_NEAR(result.Trades[0].NetDollars, 3.40, 1e-9);
  EXPECT_NEAR(result.Stats.CommissionsDollars, 1.60, 1e-9);
}

TEST(ReplaySimulationTest, TheDailyLossLimitCancelsBlocksAndLiftsOnTheNextMadridDay) {
  ScriptedRun run;
  ReplaySettings& settings = run.Settings();
  // Without commission and slippage the losses are round numbers: 40 ticks cost 50 dollars and 48
  // ticks cost 60.
  settings.CommissionPerSideUsd = 0;
  settings.StopSlippageTicks = 0;
  settings.Strategy.DailyLossLimit = 100;
  // Three blocks arrive on candle 0, so a limit below three would hold one of them back.
  settings.Strategy.MaxNewOrdersPerCandle = 5;
  // Hours that are open all day keep the session end out of the counters.
  settings.Strategy.Sessions = "0:00-24:00";
  // Candle indices run on across days: Friday has 0 to 5 and Monday's candle is 6. Block 1 has its
  // stop at (4999.75 + 4976.25) / 2 = 4988.00, two points below that of block 2, so the two
  // positions close one after the other. The far blocks enter at 4900.00, well below every
  // scripted price.
  run.Day(kFriday, {{At(10, 0), 5005},
                    {At(10, 1), 4999.75},  // fills both ten-point entries
                    {At(10, 2), 4990.00},  // −40 ticks: −50 $
                    {At(10, 3), 4988.00},  // −48 ticks: −60 $, the day is at −110 $
                    {At(10, 4), 5005},
                    {At(10, 5), 5005}})
      .Day(kMonday, {{At(10, 0), 5005}})
      .Signals(0, {Bullish(1, 4999.75, 4976.25), TenPointBlock(2), FarBlock(3)})
      .Signals(4, {FarBlock(4)})
      .Signals(5, {FarBlock(5)})
      .Signals(6, {FarBlock(6)});
  const ReplayResult result = run.Run();
  ASSERT_EQ(result.Trades.size(), 2u);
  EXPECT_NEAR(result.Trades[0].NetDollars, -50, 1e-9);
  EXPECT_NEAR(result.Trades[1].NetDollars, -60, 1e-9);
  // Three orders on candle 0 and one on Monday make four. The limit cancels block 3 and turns away
  // blocks 4 and 5. Block 6 is still waiting at the end but is not in StillOpenAtEnd, which counts
  // open positions.
  EXPECT_EQ(
      result.Counters,
      (ReplayCounters{
          .OrdersPlaced = 4, .OrdersFilled = 2, .CancelledByHardStop = 1, .BlockedByGuard = 2}))
      << ToString(result.Counters);
}

TEST(ReplaySimulationTest, AnIdleEntryExpiresAtTheCandleMaxIdleCandlesAfterIt) {
  // The order comes from candle 100 and expires at the close of candle 120 under the default
  // settings. With 120 candles the last index is 119, one too early.
  for (int32_t candles : {120, 121}) {
    std::vector<Trade> trades;
    // The price stays at 5005, so the entry at 5000.00 is never touched.
    for (int32_t i = 0; i < candles; ++i) trades.push_back({At(7, 0) + i * 60'000, 5005});
    ScriptedRun run;  // 7:00 UTC is 8:00 in Madrid: the default hours are open throughout
    run.Day(kFriday, trades).Signals(100, {TenPointBlock()});
    const ReplayResult result = run.Run();
    EXPECT_EQ(result.Counters.OrdersPlaced, 1);
    EXPECT_EQ(result.Counters.Expired, candles == 121 ? 1 : 0) << candles;
  }
}

TEST(ReplaySimulationTest, SessionEndCancelsEntriesWhilePositionsRunOn) {
  const std::vector<Trade> until_close = {
      {At(19, 57), 5005},     // closes at 20:58 in Madrid
      {At(19, 58), 4999.75},  // fills the ten-point entry
      {At(19, 59), 5005},     // closes at 21:00 in Madrid: the hours have ended
  };
  ScriptedRun open_at_end;
  open_at_end.Day(kFriday, until_close).Signals(0, {TenPointBlock(), FarBlock(2)});
  const ReplayResult still_open = open_at_end.Run();
  // The last candle is closed even though no trade follows it, so the far entry is cancelled at
  // 21:00 in Madrid. The filled position has no exit yet and appears only in the counter, not
  // among the trades or in the statistics.
  EXPECT_EQ(
      still_open.Counters,
      (ReplayCounters{
          .OrdersPlaced = 2, .OrdersFilled = 1, .CancelledAtSessionEnd = 1, .StillOpenAtEnd = 1}))
      << ToString(still_open.Counters);
  EXPECT_TRUE(still_open.Trades.empty());
  EXPECT_EQ(still_open.Stats.Trades, 0);

  std::vector<Trade> later = until_close;
  // Past the session end the position still has its target, reached here by one tick more than
  // 5010.00.
  later.push_back({At(20, 5), 5010.25});
  ScriptedRun runs_on;
  runs_on.Day(kFriday, later).Signals(0, {TenPointBlock(), FarBlock(2)});
  const ReplayResult closed = runs_on.Run();
  ASSERT_EQ(closed.Trades.size(), 1u);
  EXPECT_EQ(closed.Trades[0].Reason, ExitReason::Target);
  EXPECT_EQ(closed.Counters.CancelledAtSessionEnd, 1);
  EXPECT_EQ(closed.Counters.StillOpenAtEnd, 0);
}

// What a case checks of each trade: the order it came from and how far it ran either way.
struct TradeFacts {
  double ZoneKey = 0;
  int64_t PlacedAt = 0;
  double MaxFavorableTicks = 0;
  double MaxAdverseTicks = 0;

  // Exact comparison works for the excursions because they are whole numbers of ticks.
  bool operator==(const TradeFacts&) const = default;
};

// GoogleTest finds this by its name in the type's namespace and uses it to print a mismatch in
// readable form.
void PrintTo(const TradeFacts& facts, std::ostream* out) {
  *out << "{zone " << facts.ZoneKey << ", placed " << facts.PlacedAt << ", favourable "
       << facts.MaxFavorableTicks << ", adverse " << facts.MaxAdverseTicks << "}";
}

// A bearish block whose entry is a tick below `low` and whose stop is its middle.
SwingOrderBlock Bearish(double start_time, double high, double low) {
  // The prices are stored as in a bullish block and only the direction is turned. For 5019.75 and
  // 5000.25 the entry is 5000.00 and the stop 5010.00.
  SwingOrderBlock block = Bullish(start_time, high, low);
  block.IsBullish = false;
  return block;
}

TEST(ReplaySimulationTest, RoomCancelsMarginLimitsAndExcursionsOfEachTrade) {
  // Each replaced order adds one delay: the first new entry is placed 750 ms after the close, the
  // second 1500 ms after it.
  const int64_t rearm = 750;
  // The cases are filled in by position, so the order of these fields must match the lists below.
  const struct {
    const char* Name;
    int32_t MaxLiveOrders;
    int32_t CancelRearmBlockMs;
    // Decides how many orders the funds allow. From 2,040 a stop at 4988.75 takes 45 ticks or
    // 56.25 dollars plus 1.60 commission; the 1,982.15 left is too little for another order. With
    // 3,000 a new order is possible again once the open position has closed.
    double StartingCapital;
    std::vector<Trade> Trades;  // one a minute from 10:00 UTC, inside the default hours
    // Blocks by the index of the candle that shows them.
    std::map<int32_t, std::vector<SwingOrderBlock>> Signals;
    // Excursions use traded prices, not the exit price: a trade at 5010.25 gives 41 favourable
    // ticks although the target pays 5010.00. The trade that fills the entry is left out, so
    // 4999.75 adds no adverse tick.
    std::vector<TradeFacts> Expected;
    ReplayCounters Counters;
  } cases[] = {
      {"two entries live at most: each new one cancels the oldest and waits out the rearm delay",
       2,
       750,
       20'000,
       {{At(10, 0), 5005}, {At(10, 1), 5005}, {At(10, 2), 4999.75}, {At(10, 3), 5010.25}},
       {{0, {TenPointBlock(1), FarBlock(2)}},
        {1, {Bullish(3, 4999.75, 4980.25), Bullish(4, 4999.75, 4980.25)}}},
       {{3, FridayAt(10, 2) + rearm, 41, 0}, {4, FridayAt(10, 2) + 2 * rearm, 41, 0}},
       {.OrdersPlaced = 4, .OrdersFilled = 2, .CancelledForRoom = 2}},
      {"without a rearm delay the new entries go out at the close",
       2,
       0,
       20'000,
       {{At(10, 0), 5005}, {At(10, 1), 5005}, {At(10, 2), 4999.75}, {At(10, 3), 5010.25}},
       {{0, {TenPointBlock(1), FarBlock(2)}},
        {1, {Bullish(3, 4999.75, 4980.25), Bullish(4, 4999.75, 4980.25)}}},
       {{3, FridayAt(10, 2), 41, 0}, {4, FridayAt(10, 2), 41, 0}},
       {.OrdersPlaced = 4, .OrdersFilled = 2, .CancelledForRoom = 2}},
      {"the margin of an open position leaves no funds: the oldest entry goes, no new one",
       6,
       750,
       3'000,
       {{At(10, 0), 5005}, {At(10, 1), 4999.75}, {At(10, 2), 5010.25}, {At(10, 3), 5005}},
       {{0, {TenPointBlock(1), FarBlock(2)}}, {1, {FarBlock(3)}}, {2, {FarBlock(4)}}},
       {{1, FridayAt(10, 1), 41, 0}},
       {.OrdersPlaced = 3, .OrdersFilled = 1, .CancelledForRoom = 1}},
      {"a realised loss leaves the funds below one margin",
       6,
       750,
       2'040,
       {{At(10, 0), 5005}, {At(10, 1), 4999.75}, {At(10, 2), 4989.00}, {At(10, 3), 5005}},
       {{0, {TenPointBlock(1)}}, {2, {FarBlock(2)}}},
       {{1, FridayAt(10, 1), 0, 44}},
       {.OrdersPlaced = 1, .OrdersFilled = 1}},
      {"a long's excursions count every trade after the fill, the exit included",
       6,
       750,
       20'000,
       {{At(10, 0), 5005},
        {At(10, 1), 4999.75},
        {At(10, 2), 5002.00},
        {At(10, 3), 4995.00},
        {At(10, 4), 5003.00},
        {At(10, 5), 5010.25}},
       {{0, {TenPointBlock(1)}}},
       {{1, FridayAt(10, 1), 41, 20}},
       {.OrdersPlaced = 1, .OrdersFilled = 1}},
      {"a short's excursions are measured downwards",  // entry 5000.00, stop 5010.00
       6,
       750,
       20'000,
       {{At(10, 0), 4995},
        {At(10, 1), 5000.25},
        {At(10, 2), 4998.00},
        {At(10, 3), 5004.00},
        {At(10, 4), 5011.00}},
       {{0, {Bearish(1, 5019.75, 5000.25)}}},
       {{1, FridayAt(10, 1), 8, 44}},
       {.OrdersPlaced = 1, .OrdersFilled = 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptedRun run;
    run.Settings().Strategy.MaxLiveOrders = c.MaxLiveOrders;
    run.Settings().Strategy.CancelRearmBlockMs = c.CancelRearmBlockMs;
    run.Settings().StartingCapital = c.StartingCapital;
    run.Day(kFriday, c.Trades);
    for (const auto& [index, blocks] : c.Signals) run.Signals(index, blocks);
    const ReplayResult result = run.Run();
    // Only the facts under test are copied, so prices and costs, checked in the tests above, need
    // no entry in each case.
    std::vector<TradeFacts> facts;
    for (const ReplayTrade& trade : result.Trades) {
      facts.push_back(
          {trade.ZoneKey, trade.PlacedAt, trade.MaxFavorableTicks, trade.MaxAdverseTicks});
    }
    EXPECT_EQ(facts, c.Expected);
    EXPECT_EQ(result.Counters, c.Counters) << ToString(result.Counters);
  }
}

}  // namespace
}  // namespace vc::core
