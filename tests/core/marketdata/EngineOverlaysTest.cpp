/*
 * Checks when a chart engine computes indicator overlays and range profiles, and when it reuses
 * earlier results. Recording indicators note the period of each closed and live computation; a
 * test posts trades, flushes, and compares those lists with what it expects. Only flushes publish,
 * so the counts are exact. Range profiles have no such recorder: there, comparing result pointers
 * between snapshots tells a kept profile from a new one. Failures are collected from a signal or
 * counted in the captured log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/indicators/IndicatorMap.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "core/util/FieldTable.h"
#include "support/CapturedLog.h"

namespace vc::core {
namespace {

constexpr double kT0 = 1'700'000'040;  // a minute boundary

struct PeriodSettings {
  int32_t Period = 0;
  static const FieldTable<PeriodSettings>& Table();
  // Equality goes through the field table, so a field left out of kPeriodMembers would not be
  // compared.
  bool operator==(const PeriodSettings& other) const { return Table().Equal(*this, other); }
};
constexpr JsonMember<PeriodSettings> kPeriodMembers[] = {Member<&PeriodSettings::Period>("Period")};
constexpr FieldTable<PeriodSettings> kPeriodTable("PeriodSettings", kPeriodMembers);
const FieldTable<PeriodSettings>& PeriodSettings::Table() { return kPeriodTable; }

// An indicator that records every computation: the period of each call, and fails on demand.
class RecordingIndicator : public IndicatorOf<PeriodSettings> {
 public:
  RecordingIndicator(std::string key, bool live, enum LiveRefresh refresh)
      : key_(std::move(key)), live_(live), refresh_(refresh) {}

  std::string_view Key() const override { return key_; }
  std::string_view Title() const override { return key_; }
  bool HasLivePart() const override { return live_; }
  // Inside the class this method hides the enum of the same name, so the type has to be written as
  // enum LiveRefresh.
  enum LiveRefresh LiveRefresh() const override { return refresh_; }

  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const PeriodSettings& settings) const override {
    // Recorded before the possible throw, so failed computations count too.
    Record(closed_periods_, settings);
    if (fail_closed.load()) throw std::runtime_error("cálculo roto");
    // The start time carries the number of closed candles, not a time, so a test can read how much
    // input the computation saw.
    return OverlayBuilder()
        .Add(Segment{.StartTime = static_cast<double>(input.Closed().Count())})
        .Build();
  }
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const PeriodSettings& settings) const override {
    Record(live_periods_, settings);
    if (fail_live.load()) throw std::runtime_error("parte viva rota");
    return OverlayBuilder().Add(Marker{.Time = input.Candles().back().OpenTime}).Build();
  }

  std::vector<int> ClosedPeriods() const { return Copy(closed_periods_); }
  std::vector<int> LivePeriods() const { return Copy(live_periods_); }

  // Atomic because a test sets the flags on its own thread while the engine may compute on
  // another.
  std::atomic<bool> fail_closed{false};
  std::atomic<bool> fail_live{false};

 private:
  void Record(std::vector<int>& periods, const PeriodSettings& settings) const {
    std::lock_guard lock(gate_);
    periods.push_back(settings.Period);
  }
  std::vector<int> Copy(const std::vector<int>& periods) const {
    std::lock_guard lock(gate_);
    return periods;
  }

  std::string key_;
  bool live_;
  enum LiveRefresh refresh_;
  mutable std::mutex gate_;
  mutable std::vector<int> closed_periods_;
  mutable std::vector<int> live_periods_;
};

// The id tells apart two selections of one key, such as ema and ema#2. Without one, failures are
// reported under the key.
IndicatorSelection Select(const std::string& key, int period,
                          std::optional<std::string> id = std::nullopt) {
  return {key, IndicatorSettings::Of(PeriodSettings{period}), std::move(id)};
}

ChartIndicators Selecting(std::vector<IndicatorSelection> selections) {
  ChartIndicators indicators;
  indicators.Selections = std::move(selections);
  return indicators;
}

Tick Trade(double time, double price) { return Tick{time, price, 1, std::nullopt, std::nullopt}; }

ChartSnapshotPtr Flush(ChartEngine& engine) {
  QFuture<ChartSnapshotPtr> future = engine.FlushAsync();
  future.waitForFinished();
  return future.result();
}

// Offers one indicator for each refresh case: ema's live part runs on every publication,
// swing_ob's when the forming candle's range changes, and fvg has none.
class EngineOverlaysTest : public testing::Test {
 protected:
  EngineOverlaysTest()
      : ema_(std::make_shared<RecordingIndicator>("ema", true, LiveRefresh::EveryPublish)),
        swing_(std::make_shared<RecordingIndicator>("swing_ob", true,
                                                    LiveRefresh::WhenLiveRangeChanges)),
        fvg_(std::make_shared<RecordingIndicator>("fvg", false, LiveRefresh::EveryPublish)),
        // A long interval: only the flushes publish, so computations can be counted.
        engine_(
            Instruments::Get("ES"), Timeframes::M1, 3'600'000,
            std::make_shared<const IndicatorMap>(std::vector<IndicatorPtr>{ema_, swing_, fvg_})) {
    // With no receiver object the lambda runs on the emitting thread, so the list is locked here
    // and in Failures.
    QObject::connect(&engine_, &ChartEngine::IndicatorFailed,
                     [this](std::string id, std::exception_ptr) {
                       std::lock_guard lock(gate_);
                       failures_.push_back(id);
                     });
  }

  std::vector<std::string> Failures() {
    std::lock_guard lock(gate_);
    return failures_;
  }

  std::shared_ptr<RecordingIndicator> ema_;
  std::shared_ptr<RecordingIndicator> swing_;
  std::shared_ptr<RecordingIndicator> fvg_;
  ChartEngine engine_;
  std::mutex gate_;
  std::vector<std::string> failures_;
};

TEST_F(EngineOverlaysTest, NothingIsComputedWithoutSelectionsOrCandles) {
  engine_.SetIndicators(Selecting({Select("ema", 9)}));
  EXPECT_TRUE(Flush(engine_)->Overlays.empty());  // no candles yet
  engine_.PostTick(Trade(kT0, 100));
  // The selection is cleared before the next flush, so no publication has both a candle and a
  // selection.
  engine_.SetIndicators(ChartIndicators{});
  EXPECT_TRUE(Flush(engine_)->Overlays.empty());
  EXPECT_TRUE(ema_->ClosedPeriods().empty());
}

TEST_F(EngineOverlaysTest, UnknownKeysAreSkippedAndTheOrderKept) {
  engine_.PostTick(Trade(kT0, 100));
  // Overlays follow the order of the selections, not of the map, which lists ema before fvg; the
  // unknown key leaves no gap.
  engine_.SetIndicators(
      Selecting({Select("fvg", 1), Select("no_such_indicator", 2), Select("ema", 9)}));
  const ChartSnapshotPtr snapshot = Flush(engine_);
  ASSERT_EQ(snapshot->Overlays.size(), 2u);
  EXPECT_EQ(snapshot->Overlays[0].Key, "fvg");
  EXPECT_EQ(snapshot->Overlays[0].Live, Overlay::Empty());  // no live part
  EXPECT_EQ(snapshot->Overlays[1].Key, "ema");
  EXPECT_FALSE(snapshot->Overlays[1].Live->IsEmpty());
}

TEST_F(EngineOverlaysTest, ClosedOverlaysFollowNewCandlesNotTradesAndInstancesCacheApart) {
  engine_.SetIndicators(Selecting({Select("ema", 9), Select("ema", 21, "ema#2")}));
  engine_.PostTick(Trade(kT0 + 1, 100));
  Flush(engine_);
  EXPECT_EQ(ema_->ClosedPeriods(), (std::vector<int>{9, 21}));

  for (int i = 0; i < 5; ++i) {  // trades inside the forming candle
    engine_.PostTick(Trade(kT0 + 2 + i, 100.25));
    Flush(engine_);
  }
  EXPECT_EQ(ema_->ClosedPeriods().size(), 2u);
  // Six publications so far, the first flush and five in the loop, each with two instances: 6 x 2
  // = 12.
  EXPECT_EQ(ema_->LivePeriods().size(), 12u);  // every publication

  engine_.PostTick(Trade(kT0 + 61, 100));  // a new candle opens
  const ChartSnapshotPtr snapshot = Flush(engine_);
  EXPECT_EQ(ema_->ClosedPeriods(), (std::vector<int>{9, 21, 9, 21}));
  ASSERT_EQ(snapshot->Overlays.size(), 2u);
  EXPECT_EQ(snapshot->Overlays[0].Key, "ema");
  EXPECT_EQ(snapshot->Overlays[1].Key, "ema");
  EXPECT_EQ(snapshot->Overlays[0].Closed->Segments[0].StartTime, 1);  // one closed candle

  // New settings of one instance recompute that instance only; equal settings nothing.
  engine_.SetIndicators(Selecting({Select("ema", 9), Select("ema", 50, "ema#2")}));
  Flush(engine_);
  // Select builds new settings objects, so this checks that settings are compared by value.
  engine_.SetIndicators(Selecting({Select("ema", 9), Select("ema", 50, "ema#2")}));
  Flush(engine_);
  EXPECT_EQ(ema_->ClosedPeriods(), (std::vector<int>{9, 21, 9, 21, 50}));

  // A rewritten history recomputes everything once.
  engine_.PostMissingCandles({FootprintCandle(kT0 - 60, 99, 99, 99, 99, 0.25)});
  Flush(engine_);
  Flush(engine_);
  EXPECT_EQ(ema_->ClosedPeriods(), (std::vector<int>{9, 21, 9, 21, 50, 9, 50}));
}

TEST_F(EngineOverlaysTest, AFailingComputationIsReportedOncePerStamp) {
  fvg_->fail_closed = true;
  engine_.SetIndicators(Selecting({Select("fvg", 1), Select("ema", 9)}));
  engine_.PostTick(Trade(kT0 + 1, 100));
  const ChartSnapshotPtr first = Flush(engine_);
  ASSERT_EQ(first->Overlays.size(), 2u);
  // The failed instance keeps its place with an empty closed part, so the indexes of the others do
  // not shift.
  EXPECT_TRUE(first->Overlays[0].Closed->IsEmpty());
  EXPECT_FALSE(first->Overlays[1].Closed->IsEmpty());  // the others go on
  EXPECT_EQ(Failures(), (std::vector<std::string>{"fvg"}));

  engine_.PostTick(Trade(kT0 + 2, 100));
  Flush(engine_);
  EXPECT_EQ(Failures().size(), 1u);  // not retried while the stamp holds

  // A new candle changes the stamp, so the failing computation gets one more try and reports once
  // more.
  engine_.PostTick(Trade(kT0 + 61, 100));
  Flush(engine_);
  EXPECT_EQ(Failures().size(), 2u);
}

TEST_F(EngineOverlaysTest, AFailingLivePartThatRunsEveryPublicationFailsEachTime) {
  ema_->fail_live = true;
  engine_.SetIndicators(Selecting({Select("ema", 9)}));
  engine_.PostTick(Trade(kT0 + 1, 100));
  const ChartSnapshotPtr first = Flush(engine_);
  ASSERT_EQ(first->Overlays.size(), 1u);
  EXPECT_TRUE(first->Overlays[0].Live->IsEmpty());
  EXPECT_FALSE(first->Overlays[0].Closed->IsEmpty());
  engine_.PostTick(Trade(kT0 + 2, 100));
  Flush(engine_);
  // Unlike a closed part, this one is tried on each publication, so two flushes give two reports.
  EXPECT_EQ(Failures(), (std::vector<std::string>{"ema", "ema"}));
}

TEST_F(EngineOverlaysTest, ARemovedInstanceIsComputedAfreshWhenItComesBack) {
  engine_.PostTick(Trade(kT0 + 1, 100));
  engine_.SetIndicators(Selecting({Select("ema", 9), Select("ema", 21, "ema#2")}));
  Flush(engine_);
  engine_.SetIndicators(Selecting({Select("ema", 9)}));
  Flush(engine_);
  engine_.SetIndicators(Selecting({Select("ema", 9), Select("ema", 21, "ema#2")}));
  Flush(engine_);
  // Leaving ema#2 out of one publication discards its cached result, so 21 appears twice; the
  // instance that stayed selected is not computed again.
  EXPECT_EQ(ema_->ClosedPeriods(), (std::vector<int>{9, 21, 21}));
}

TEST_F(EngineOverlaysTest, ARangeLivePartFollowsOnlyTheFormingCandlesRange) {
  engine_.SetIndicators(Selecting({Select("swing_ob", 3)}));
  engine_.PostTick(Trade(kT0 + 1, 100));
  engine_.PostTick(Trade(kT0 + 2, 101));
  Flush(engine_);
  // Both trades were posted before one flush, so a single live computation sees the range 100 to
  // 101.
  ASSERT_EQ(swing_->LivePeriods().size(), 1u);

  engine_.PostTick(Trade(kT0 + 3, 100.5));  // inside the range
  Flush(engine_);
  EXPECT_EQ(swing_->LivePeriods().size(), 1u);

  engine_.PostTick(Trade(kT0 + 4, 101.25));  // a new high
  Flush(engine_);
  EXPECT_EQ(swing_->LivePeriods().size(), 2u);

  engine_.PostTick(Trade(kT0 + 61, 101));  // a new candle
  Flush(engine_);
  // The live part runs although 101 lies inside the previous candle's range, because the new
  // candle starts its own.
  EXPECT_EQ(swing_->LivePeriods().size(), 3u);
}

TEST_F(EngineOverlaysTest, RangeProfilesOfThePastAreKeptAndLiveOnesFollowTrades) {
  // Opens four candles, at kT0, +60, +120 and +180, with one trade each at 100, 101, 102 and 103;
  // the last is still forming.
  for (int i = 0; i < 4; ++i) engine_.PostTick(Trade(kT0 + 60.0 * i + 1, 100 + i));
  // The end is exclusive: the candles at kT0 and kT0 + 60 count, the one at kT0 + 120 does not.
  const ProfileRange past{kT0, kT0 + 120, false};
  // Being live, it runs on past its end to the newest candle, so it takes in kT0 + 120 and the
  // forming kT0 + 180.
  const ProfileRange live{kT0 + 120, kT0 + 180, true};
  const ProfileRange empty{kT0 - 600, kT0 - 300, false};
  const ProfileRange reaching{kT0 + 120, kT0 + 240, false};  // ends after the forming open
  engine_.SetProfileRanges({past, empty, live, reaching});
  const ChartSnapshotPtr first = Flush(engine_);
  ASSERT_EQ(first->Ranges().size(), 3u);  // the range without candles is left out
  EXPECT_EQ(first->Ranges()[0].Range, past);
  EXPECT_EQ(first->Ranges()[0].Result.CandleCount, 2);
  // Results keep the order of the request, but the empty range is gone, so live moves up from
  // index 2 to 1.
  EXPECT_EQ(first->Ranges()[1].Range, live);
  EXPECT_EQ(first->Ranges()[1].Result.CandleCount, 2);

  engine_.PostTick(Trade(kT0 + 182, 104));  // a trade in the forming candle
  const ChartSnapshotPtr second = Flush(engine_);
  // The same result object: the past range was not computed again; the live one was.
  EXPECT_EQ(second->Ranges()[0].Result.Volume, first->Ranges()[0].Result.Volume);
  EXPECT_NE(second->Ranges()[1].Result.Volume, first->Ranges()[1].Result.Volume);
  // Volumes are keyed by price in ticks: 104 / 0.25 = 416, where one trade of volume 1 took place.
  EXPECT_EQ(second->Ranges()[1].Result.Volume->at(416), 1);
  // Not marked live, yet computed again, because it covers the forming candle.
  EXPECT_NE(second->Ranges()[2].Result.Volume, first->Ranges()[2].Result.Volume);

  engine_.PostTick(Trade(kT0 + 241, 104));  // one more candle
  const ChartSnapshotPtr third = Flush(engine_);
  // A kept profile lasts only until a new candle opens: even the past range gets a new object now.
  EXPECT_NE(third->Ranges()[0].Result.Volume, second->Ranges()[0].Result.Volume);
  EXPECT_EQ(third->Ranges()[1].Result.CandleCount, 3);

  engine_.SetProfileRanges({});
  EXPECT_TRUE(Flush(engine_)->Ranges().empty());
}

TEST_F(EngineOverlaysTest, ARangeOnSimulatedTradesPublishesItsValueAreaInsideTheRange) {
  SimulatedTickSource source(*Instruments::Get("ES"), 11);
  engine_.PostTicks(std::make_shared<const std::vector<Tick>>(
      source.InitialTicks(Timeframes::M1, 30, kT0 + 30 * 60, 200)));
  const CandleList candles = Flush(engine_)->Candles;
  ASSERT_GE(candles.Count(), 20);
  // The later candle is passed first, and the range still covers candles 5 to 14, both included,
  // ten in all.
  const ProfileRange range =
      RangeProfile::RangeBetween(candles[14].OpenTime, candles[5].OpenTime, Timeframes::M1.Seconds);
  engine_.SetProfileRanges({range});
  const ChartSnapshotPtr published = Flush(engine_);

  ASSERT_EQ(published->Ranges().size(), 1u);
  const RangeProfileView& view = published->Ranges()[0];
  EXPECT_EQ(view.Range, range);
  EXPECT_EQ(view.Result.CandleCount, 10);
  // The expected bounds come from the candles themselves. Starting at the opposite extremes lets
  // the first candle set both, and rounding to the nearest tick absorbs division error.
  int32_t low = std::numeric_limits<int32_t>::max();
  int32_t high = std::numeric_limits<int32_t>::min();
  double traded = 0;
  for (int32_t i = 5; i <= 14; ++i) {
    traded += candles[i].TotalVolume;
    low = std::min(low, static_cast<int32_t>(std::lround(candles[i].Low / 0.25)));
    high = std::max(high, static_cast<int32_t>(std::lround(candles[i].High / 0.25)));
  }
  const SessionProfile& profile = view.Result.Profile;
  EXPECT_EQ(profile.LowTicks, low);
  EXPECT_EQ(profile.HighTicks, high);
  EXPECT_LE(low, profile.ValTicks);
  EXPECT_LE(profile.ValTicks, profile.PocTicks);
  EXPECT_LE(profile.PocTicks, profile.VahTicks);
  EXPECT_LE(profile.VahTicks, high);
  double inside = 0;
  double total = 0;
  for (const auto& [ticks, volume] : *view.Result.Volume) {
    total += volume;
    if (ticks >= profile.ValTicks && ticks <= profile.VahTicks) inside += volume;
  }
  // The volumes by price must add up to the candles' totals; the comparison allows for rounding in
  // the two sums.
  EXPECT_DOUBLE_EQ(total, traded);
  EXPECT_GT(inside, total * 0.7);
}

TEST_F(EngineOverlaysTest, ARangeSpreadByABadPrintIsLeftOutAndReportedOnce) {
  test::CapturedLog log;
  engine_.PostTick(Trade(kT0 + 1, 100));
  engine_.PostTick(Trade(kT0 + 61, 400'000));  // 1.6 million ticks away
  engine_.PostTick(Trade(kT0 + 62, 100));
  // This range holds both prices, (400,000 - 100) / 0.25 = 1,599,600 ticks apart. The good one
  // ends at kT0 + 60 and so holds only the first candle, at 100.
  const ProfileRange bad{kT0, kT0 + 120, true};
  const ProfileRange good{kT0, kT0 + 60, false};
  engine_.SetProfileRanges({bad, good});
  const ChartSnapshotPtr first = Flush(engine_);
  ASSERT_EQ(first->Ranges().size(), 1u);
  EXPECT_EQ(first->Ranges()[0].Range, good);

  engine_.PostTick(Trade(kT0 + 63, 100));  // the live range is computed again, and fails again
  EXPECT_EQ(Flush(engine_)->Ranges().size(), 1u);
  // The range failed in two publications but was logged once, so a live range that keeps failing
  // does not fill the log.
  EXPECT_EQ(log.Count("no se pudo calcular el perfil de volumen de un rango"), 1);
}

}  // namespace
}  // namespace vc::core
