/*
 * Checks the CRT backtest, which finds setups on candles but fills and exits them on recorded
 * ticks. Each test lists candles, gives some of them ticks through RecordedTicks and runs the
 * backtest. It then compares the tallies and, where it matters, which candles' ticks were
 * requested. Most cases extend one long setup with the candles that decide its outcome. The last
 * test needs no backtest: it fills in results by hand and compares their text lines.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/Money.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/CrtTickBacktest.h"
#include "core/structure/TrendHistory.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::CandleBar;

constexpr double kPointValue = 50;
constexpr double kRisk = 5.25;  // entry 103, stop 97.75

// Candle i opens at minute i.
CandleBar Bar(int i, double high, double low, double close) {
  return {60.0 * i, close, high, low, close};
}

// The range candle 100 - 110 and the sweep to 98: a long with entry 103, stop 97.75, target 110.
std::vector<CandleBar> RangeAndSweep() { return {Bar(0, 110, 100, 105), Bar(1, 103, 98, 101)}; }

// In-memory recorded ticks by candle open time; a candle without an entry has none, and every
// request is remembered.
class RecordedTicks {
 public:
  // All ticks get the candle's open time, so only their order in the list tells the sequence. A
  // second call for the same candle replaces its ticks.
  void Set(int candle, const std::vector<double>& prices) {
    std::vector<Tick> ticks;
    for (double price : prices) ticks.push_back(Tick{.Timestamp = 60.0 * candle, .Price = price});
    ticks_[60.0 * candle] = ticks;
  }
  // The returned function holds a pointer to this object, which therefore has to outlive it.
  // Returning nullopt means that nothing was recorded for the candle. The request is noted before
  // the lookup, so a miss is remembered too.
  CrtTickBacktest::TicksOf Function() {
    return [this](const FrozenCandle& candle) -> std::optional<std::vector<Tick>> {
      asked_.push_back(candle.OpenTime);
      const auto it = ticks_.find(candle.OpenTime);
      if (it == ticks_.end()) return std::nullopt;
      return it->second;
    };
  }
  const std::vector<double>& Asked() const { return asked_; }

 private:
  std::map<double, std::vector<Tick>> ticks_;
  std::vector<double> asked_;
};

// Without `is_rth` the result has no split by session. `ticks` is not const because each run adds
// to its list of requests.
CrtBacktestResult Backtest(const std::vector<CandleBar>& bars, RecordedTicks& ticks,
                           const CrtTickBacktest::IsRth& is_rth = {},
                           const TrendHistory* trend = nullptr) {
  return CrtTickBacktest::Run(test::MakeCandles(bars), 100, 1.3, kPointValue, 0.25,
                              ticks.Function(), trend, is_rth);
}

TEST(CrtTickBacktestTest, ThreeCandlesCoverOneBarAndAGapFillIsPricedAtTheGapTick) {
  std::vector<CandleBar> bars = RangeAndSweep();
  bars.push_back(Bar(2, 111, 101, 109));
  RecordedTicks ticks;
  ticks.Set(2, {101, 103.5, 108, 111});  // opens through the entry at 103.5, ends beyond 110
  const CrtBacktestResult result = Backtest(bars, ticks);
  // The range and sweep candles cannot hold a trade of their own setup, so three candles leave a
  // window of one.
  EXPECT_EQ(result.WindowBars, 1);
  EXPECT_EQ(result.Wins, 1);
  EXPECT_EQ(result.Losses, 0);
  EXPECT_DOUBLE_EQ(result.NetPoints, 6.5);  // from the fill to the target level
  // R is measured by the planned risk of 5.25, from entry level to stop, and not by the 5.75 from
  // the actual fill at 103.5.
  EXPECT_DOUBLE_EQ(result.NetR, 6.5 / kRisk);
  EXPECT_DOUBLE_EQ(result.NetDollars, 6.5 * kPointValue);
  EXPECT_FALSE(result.Rth);
  EXPECT_FALSE(result.Eth);
  EXPECT_EQ(ticks.Asked(), (std::vector<double>{120}));
}

TEST(CrtTickBacktestTest, AStopReachedByAGapExitsAtTheGapTick) {
  std::vector<CandleBar> bars = RangeAndSweep();
  bars.push_back(Bar(2, 104, 97, 97));
  RecordedTicks ticks;
  ticks.Set(2, {103, 104, 97});
  const CrtBacktestResult result = Backtest(bars, ticks);
  EXPECT_EQ(result.Losses, 1);
  // Filled at 103 and out at 97, the first tick at or below the stop 97.75. A target, by contrast,
  // is credited at its level even if the tick lies beyond it.
  EXPECT_DOUBLE_EQ(result.NetPoints, -6);
  EXPECT_DOUBLE_EQ(result.NetR, -6 / kRisk);
}

TEST(CrtTickBacktestTest, ACloseBeyondTheSweepBeforeTheFillIsNotFilledUnlessOnTheLastCandle) {
  std::vector<CandleBar> bars = RangeAndSweep();
  bars.push_back(Bar(2, 102, 97, 97.5));
  RecordedTicks ticks;
  ticks.Set(2, {100, 97.5});
  // While candle 2 is the last one its close of 97.5, below the swept low 98, is not treated as
  // final. Appending candle 3 makes it so, and the setup changes from pending to not filled.
  const CrtBacktestResult last = Backtest(bars, ticks);
  EXPECT_EQ(last.Pending, 1);
  EXPECT_EQ(last.NotFilled, 0);

  bars.push_back(Bar(3, 99, 97, 98));
  ticks.Set(3, {98});
  const CrtBacktestResult earlier = Backtest(bars, ticks);
  EXPECT_EQ(earlier.NotFilled, 1);
  EXPECT_EQ(earlier.Pending, 0);
  EXPECT_EQ(earlier.Lines()[3], "Abiertos 0 \u00B7 Sin ejecutar 1");
}

TEST(CrtTickBacktestTest, MissingTicksKeepTheSetupOnTheLastCandleAndAreUnverifiableBefore) {
  std::vector<CandleBar> bars = RangeAndSweep();
  bars.push_back(Bar(2, 102, 99, 100));
  RecordedTicks none;
  const CrtBacktestResult last = Backtest(bars, none);
  EXPECT_EQ(last.Pending, 1);
  EXPECT_EQ(last.Unverifiable, 0);

  bars.push_back(Bar(3, 102, 99, 100));
  const CrtBacktestResult earlier = Backtest(bars, none);
  EXPECT_EQ(earlier.Pending, 0);
  // Once candle 2 is no longer the last, its missing ticks leave the outcome unknown, so the setup
  // is counted apart from wins, losses and pending ones.
  EXPECT_EQ(earlier.Unverifiable, 1);
  EXPECT_EQ(earlier.Lines().back(), "Sin ticks completos (no cuentan): 1");

  RecordedTicks filled;
  // The candle's high is 102, yet the tick at 103 fills the entry: ticks decide, not the candle.
  // Candle 3 has no ticks, but as the last candle it leaves the trade open.
  filled.Set(2, {103, 104});
  const CrtBacktestResult open = Backtest(bars, filled);
  EXPECT_EQ(open.Open, 1);
  EXPECT_EQ(open.Unverifiable, 0);
  EXPECT_EQ(open.Closed(), 0);
}

TEST(CrtTickBacktestTest, TradesAreTalliedByTheSessionOfTheirSweep) {
  std::vector<CandleBar> bars = RangeAndSweep();
  bars.push_back(Bar(2, 110, 101, 109));  // the first long wins
  bars.push_back(Bar(3, 104, 100, 102));  // sweeps candle 2: entry 104, stop 99.75, target 110
  bars.push_back(Bar(4, 105, 99, 100));   // the second long loses
  bars.push_back(Bar(5, 101, 99, 100));
  RecordedTicks ticks;
  ticks.Set(2, {103, 110});
  ticks.Set(4, {104, 99.5});
  // The cut at 150 lies between the sweeps at 60 and 180. The second setup's range candle opens at
  // 120, so sorting by range time would put both trades in RTH.
  const auto rth = [](double time) { return time < 150; };
  const CrtBacktestResult result = Backtest(bars, ticks, rth);
  EXPECT_EQ(ticks.Asked(), (std::vector<double>{120, 240})) << "only candles after a sweep";
  EXPECT_EQ(result.Wins, 1);
  EXPECT_EQ(result.Losses, 1);
  EXPECT_DOUBLE_EQ(result.NetPoints, 2.5);
  ASSERT_TRUE(result.Rth);
  ASSERT_TRUE(result.Eth);
  EXPECT_EQ(*result.Rth, (CrtTally{1, 0, 7 / kRisk, 7 * kPointValue}));
  // Filled at 104 and stopped at the tick 99.5, a loss of 4.5 points against a planned risk of 104
  // - 99.75 = 4.25.
  EXPECT_EQ(*result.Eth, (CrtTally{0, 1, -4.5 / 4.25, -4.5 * kPointValue}));
  const std::vector<std::string> lines = result.Lines();
  // Four fixed lines plus one per session. The line about missing ticks is left out because
  // nothing was unverifiable.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "RTH \u00B7 Ganados 1 \u00B7 Perdidos 0 \u00B7 100% \u00B7 +1.3 R");
  EXPECT_EQ(lines[5], "ETH \u00B7 Ganados 0 \u00B7 Perdidos 1 \u00B7 0% \u00B7 -1.1 R");
}

TEST(CrtTickBacktestTest, ATrendFilterAdmitsOnlyTheSetupsItAgreesWith) {
  std::vector<CandleBar> bars = RangeAndSweep();
  bars.push_back(Bar(2, 111, 101, 109));
  RecordedTicks ticks;
  ticks.Set(2, {103, 111});
  // Never updated, so it agrees with no setup. Without it these candles and ticks would give a
  // win.
  const TrendHistory nothing_counted(Timeframes::M1);
  const CrtBacktestResult result = Backtest(bars, ticks, {}, &nothing_counted);
  EXPECT_TRUE(result.TrendOnly);
  EXPECT_EQ(result.Closed(), 0);
  // The filter comes before the ticks are requested, so a refused setup costs no lookup.
  EXPECT_TRUE(ticks.Asked().empty());
  EXPECT_EQ(result.Lines()[0],
            "CRT por ticks \u00B7 \u00FAltimas 1 velas \u00B7 a favor de tendencia");
}

TEST(CrtTickBacktestTest, FewerThanThreeCandlesGiveAnEmptyResult) {
  RecordedTicks ticks;
  EXPECT_EQ(Backtest(RangeAndSweep(), ticks), CrtBacktestResult{});
}

// Restores the amount-privacy switch.
struct HiddenAmounts {
  // The switch is shared by all code that formats amounts. The destructor sets it to false,
  // whatever it was before, so a hidden case does not leak into later tests.
  explicit HiddenAmounts(bool hidden) { Money::SetHidden(hidden); }
  ~HiddenAmounts() { Money::SetHidden(false); }
};

TEST(CrtBacktestResultTest, Lines) {
  struct Case {
    CrtBacktestResult result;
    bool hidden;
    std::vector<std::string> lines;
  };
  const std::string dot = " \u00B7 ";
  // The win rate counts closed trades only, 3 / (3 + 1) = 75%, and is a dash when there are none.
  // "Sin ejecutar" adds up unfilled and pending setups, 2 + 1 = 3 in the third case. Hiding
  // amounts masks the dollars but leaves R readable. The last case fixes the order of the optional
  // lines: sessions first, then missing ticks.
  const std::vector<Case> cases = {
      {{.WindowBars = 100, .Wins = 3, .Losses = 1, .NetR = 2, .NetDollars = 40},
       false,
       {"CRT por ticks" + dot + "\u00FAltimas 100 velas",
        "Ganados 3" + dot + "Perdidos 1" + dot + "Win rate 75%",
        "PnL +2.0 R" + dot + "+$40 (1 contrato)", "Abiertos 0" + dot + "Sin ejecutar 0"}},
      {{.WindowBars = 5},
       false,
       {"CRT por ticks" + dot + "\u00FAltimas 5 velas",
        "Ganados 0" + dot + "Perdidos 0" + dot + "Win rate \u2014",
        "PnL 0.0 R" + dot + "+$0 (1 contrato)", "Abiertos 0" + dot + "Sin ejecutar 0"}},
      {{.WindowBars = 5,
        .Losses = 1,
        .Open = 1,
        .NotFilled = 2,
        .Pending = 1,
        .NetR = -1.5,
        .NetDollars = -12.5},
       false,
       {"CRT por ticks" + dot + "\u00FAltimas 5 velas",
        "Ganados 0" + dot + "Perdidos 1" + dot + "Win rate 0%",
        "PnL -1.5 R" + dot + "-$12.5 (1 contrato)", "Abiertos 1" + dot + "Sin ejecutar 3"}},
      {{.WindowBars = 5, .Losses = 1, .NetR = -1.5, .NetDollars = -12.5},
       true,
       {"CRT por ticks" + dot + "\u00FAltimas 5 velas",
        "Ganados 0" + dot + "Perdidos 1" + dot + "Win rate 0%",
        "PnL -1.5 R" + dot + "\u2022\u2022\u2022\u2022 (1 contrato)",
        "Abiertos 0" + dot + "Sin ejecutar 0"}},
      {{.WindowBars = 5,
        .Wins = 2,
        .Unverifiable = 2,
        .NetR = 3,
        .NetDollars = 100,
        .TrendOnly = true,
        .Rth = CrtTally{2, 0, 3, 100},
        .Eth = CrtTally{}},
       false,
       {"CRT por ticks" + dot + "\u00FAltimas 5 velas" + dot + "a favor de tendencia",
        "Ganados 2" + dot + "Perdidos 0" + dot + "Win rate 100%",
        "PnL +3.0 R" + dot + "+$100 (1 contrato)", "Abiertos 0" + dot + "Sin ejecutar 0",
        "RTH" + dot + "Ganados 2" + dot + "Perdidos 0" + dot + "100%" + dot + "+3.0 R",
        "ETH" + dot + "Ganados 0" + dot + "Perdidos 0" + dot + "\u2014" + dot + "0.0 R",
        "Sin ticks completos (no cuentan): 2"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Needs a name: an unnamed temporary would be destroyed, and the switch reset, before Lines()
    // runs.
    const HiddenAmounts hidden(cases[i].hidden);
    EXPECT_EQ(cases[i].result.Lines(), cases[i].lines) << "case " << i;
  }
}

}  // namespace
}  // namespace vc::core
