/*
 * Checks how a history request is cut down to what the local cache lacks. Plan asks the cache for
 * its coverage and newest bar, then either requests the full window or keeps the cached bars and
 * asks only for the gap since the newest one. GapDuration turns that gap into a request text, and
 * Merge joins the cached and fresh bars afterwards. FakeCache stands in for the database, and the
 * fixed kNow makes every window computable by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

// The broker feeds plan history next to chart snapshots: both headers must live in one file.
#include "core/marketdata/ChartSnapshot.h"
#include "core/marketdata/HistoryDaysChoices.h"
#include "core/marketdata/HistoryRequestPlanner.h"

namespace vc::core {
namespace {

constexpr double kNow = 1'700'000'000;

FootprintCandle Bar(double open_time, double close = 100) {
  return FootprintCandle(open_time, close, close, close, close, 0.25);
}

// A cache of one series in memory; `fail` makes every read throw as a broken database would.
class FakeCache : public IHistoryCache {
 public:
  std::optional<double> covered_from;
  std::vector<FootprintCandle> bars;
  bool fail = false;
  // Load is const, hence mutable. NaN equals nothing, so a test that compares this field fails if
  // Load was never called.
  mutable double loaded_since = std::nan("");

  std::optional<double> NewestOpenTime(const std::string&, const std::string&,
                                       std::string_view) const override {
    Check();
    if (bars.empty()) return std::nullopt;
    return bars.back().OpenTime;
  }
  std::optional<double> CoveredFrom(const std::string&, const std::string&,
                                    std::string_view) const override {
    Check();
    return covered_from;
  }
  std::vector<FootprintCandle> Load(const std::string&, const std::string&, std::string_view,
                                    double since, double) const override {
    Check();
    loaded_since = since;
    std::vector<FootprintCandle> out;
    for (const FootprintCandle& bar : bars) {
      if (bar.OpenTime >= since) out.push_back(bar);
    }
    return out;
  }
  int Store(const std::string&, const std::string&, const Timeframe&,
            std::span<const FootprintCandle>, double, std::optional<double>) const override {
    return 0;
  }

 private:
  void Check() const {
    if (fail) throw std::runtime_error("disk I/O error");
  }
};

HistoryRequestPlan Plan(const IHistoryCache* cache, int days = 2,
                        const Timeframe& timeframe = Timeframes::M5) {
  return HistoryRequestPlanner::Plan(cache, "ES", "ESZ4", timeframe, days, 0.25, kNow);
}

// A full plan has no gap duration but still carries a non-null, empty bar list, so callers can
// merge it without a null check. The assertion stops before a null pointer would be dereferenced.
void ExpectFull(const HistoryRequestPlan& plan, double window_start) {
  EXPECT_FALSE(plan.GapDuration.has_value());
  ASSERT_TRUE(plan.Cached);
  EXPECT_TRUE(plan.Cached->empty());
  EXPECT_EQ(plan.WindowStart, window_start);
}

// Each cache fails for one reason: missing coverage, no bars, coverage that begins one second too
// late, or bars only from before the window. The last one throws on every read, and Plan must fall
// back to the full request instead of passing the exception on.
TEST(HistoryRequestPlannerTest, FullPlanWhenTheCacheCannotServeTheWindow) {
  const double window_start = kNow - 2 * 86400;
  ExpectFull(Plan(nullptr), window_start);

  FakeCache no_coverage;
  no_coverage.bars = {Bar(kNow - 600)};
  ExpectFull(Plan(&no_coverage), window_start);

  FakeCache no_bars;
  no_bars.covered_from = window_start - 100;
  ExpectFull(Plan(&no_bars), window_start);

  FakeCache too_short;
  too_short.covered_from = window_start + 1;
  too_short.bars = {Bar(kNow - 600)};
  ExpectFull(Plan(&too_short), window_start);

  FakeCache only_older_bars;
  only_older_bars.covered_from = window_start - 10000;
  only_older_bars.bars = {Bar(window_start - 600)};
  ExpectFull(Plan(&only_older_bars), window_start);

  FakeCache broken;
  broken.covered_from = window_start;
  broken.bars = {Bar(kNow - 600)};
  broken.fail = true;
  ExpectFull(Plan(&broken), window_start);
}

TEST(HistoryRequestPlannerTest, GapPlanKeepsTheCachedBarsOfTheWindow) {
  const double window_start = kNow - 2 * 86400;
  FakeCache cache;
  // Coverage starting exactly at the window start is enough. The same edge holds for bars: the one
  // at window_start is kept, the one 300 seconds earlier is dropped.
  cache.covered_from = window_start;
  cache.bars = {Bar(window_start - 300), Bar(window_start), Bar(kNow - 1000)};

  const HistoryRequestPlan plan = Plan(&cache);

  // The newest bar opened 1000 seconds before now, and two M5 bars are added: 1000 + 2 x 300 =
  // 1600.
  EXPECT_EQ(plan.GapDuration, std::optional<std::string>("1600 S"));
  EXPECT_EQ(cache.loaded_since, window_start);
  ASSERT_EQ(plan.Cached->size(), 2u);
  EXPECT_EQ((*plan.Cached)[0].OpenTime, window_start);
  EXPECT_EQ((*plan.Cached)[1].OpenTime, kNow - 1000);
  EXPECT_EQ(plan.WindowStart, window_start);
  EXPECT_EQ(plan, (HistoryRequestPlan{std::string("1600 S"), plan.Cached, window_start}));
  // Plans compare the bar list by pointer, not by content. An equal copy in a new vector makes the
  // plans differ.
  EXPECT_NE(plan,
            (HistoryRequestPlan{std::string("1600 S"),
                                std::make_shared<const std::vector<FootprintCandle>>(*plan.Cached),
                                window_start}));
}

TEST(HistoryRequestPlannerTest, GapDurationAsksForTwoBarsMore) {
  struct Case {
    const Timeframe* timeframe;
    double gap;
    const char* expected;
  };
  static constexpr int kDays[] = {1};
  static constexpr Timeframe kDaily{"X1", "X1", 86400, "1 day", kDays, 1, "%d"};
  // Two bar lengths are added before the unit is chosen. M1 with -100 gives 20, raised to the
  // minimum of 60 S; M5 with 90000 gives 90600, more than a day, so it rounds up to 2 D; H1 with
  // 200000 gives 207200, or 2.4 days, hence 3 D. Weekly bars are counted in weeks: 3 + 2 = 5 W.
  // NaN falls to the minimum.
  const Case cases[] = {
      {&Timeframes::M5, 1000, "1600 S"},
      {&Timeframes::M1, 10, "130 S"},
      {&Timeframes::M1, -100, "60 S"},
      {&Timeframes::M5, 90000, "2 D"},
      {&Timeframes::H1, 200000, "3 D"},
      {&kDaily, 100, "3 D"},
      {&Timeframes::W1, 0, "2 W"},
      {&Timeframes::W1, 3 * 604800.0, "5 W"},
      {&Timeframes::M1, std::nan(""), "60 S"},
      {&Timeframes::M1, 1e300, "106751991167301 D"},
      {&Timeframes::W1, std::numeric_limits<double>::infinity(), "15250284452472 W"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HistoryRequestPlanner::GapDuration(*c.timeframe, c.gap), c.expected)
        << c.timeframe->Code << " gap " << c.gap;
  }
}

TEST(HistoryRequestPlannerTest, MergeLetsFreshBarsWin) {
  const auto fresh = std::make_shared<const std::vector<FootprintCandle>>(
      std::vector<FootprintCandle>{Bar(300, 3), Bar(200, 2)});
  const auto nothing = std::make_shared<const std::vector<FootprintCandle>>();
  // With nothing cached, Merge hands back the fresh list itself; comparing the raw pointers proves
  // that no copy is made.
  EXPECT_EQ(HistoryRequestPlanner::Merge(nothing, fresh).get(), fresh.get());

  const auto cached = std::make_shared<const std::vector<FootprintCandle>>(
      std::vector<FootprintCandle>{Bar(100, 1), Bar(200, 9)});
  // The fresh bars arrive newest first, yet the result is ascending. Both lists hold open time
  // 200, and the close of 2 shows that the cached 9 was replaced.
  const SharedCandles merged = HistoryRequestPlanner::Merge(cached, fresh);
  ASSERT_EQ(merged->size(), 3u);
  EXPECT_EQ((*merged)[0], Bar(100, 1));
  EXPECT_EQ((*merged)[1], Bar(200, 2));
  EXPECT_EQ((*merged)[2], Bar(300, 3));
}

// A depth that is not among the options is inserted at its sorted place, and one already listed is
// not repeated.
TEST(HistoryDaysChoicesTest, AddsTheCurrentDepthInOrder) {
  static constexpr int kOptions[] = {1, 5, 10};
  static constexpr Timeframe kTimeframe{"X", "X", 60, "1 min", kOptions, 5, "%H:%M"};
  EXPECT_EQ(HistoryDaysChoices::For(kTimeframe, 7), (std::vector<int>{1, 5, 7, 10}));
  EXPECT_EQ(HistoryDaysChoices::For(kTimeframe, 5), (std::vector<int>{1, 5, 10}));
}

}  // namespace
}  // namespace vc::core
