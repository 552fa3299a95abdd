/*
 * Checks how a group of chart engines shares one feed: ticks and quotes reach the main engine,
 * both side panes and an attached lower engine, while history stays with the main one. Tests post
 * through the group, then flush an engine directly, so its snapshot shows what that engine alone
 * received. The last test holds a feed thread in the middle of a post to check on which thread a
 * detached engine is destroyed.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <thread>
#include <tuple>

#include "core/marketdata/ChartGroup.h"
#include "core/util/Errors.h"
#include "support/StepPauses.h"

namespace vc::core {
namespace {

// A multiple of 60, so kT0 + 1 stays in the M1 candle opened at kT0 and kT0 + 60 opens the next.
constexpr double kT0 = 1'700'000'040;

ChartSnapshotPtr Flush(ChartEngine& engine) {
  QFuture<ChartSnapshotPtr> future = engine.FlushAsync();
  future.waitForFinished();
  return future.result();
}

std::shared_ptr<ChartEngine> Engine(const Timeframe& timeframe) {
  return std::make_shared<ChartEngine>(Instruments::Get("ES"), timeframe, 0);
}

// The tests share ownership of the engines with the group, so each can be flushed without it. Side
// pane 0 is first_, side pane 1 is second_.
class ChartGroupTest : public testing::Test {
 protected:
  ChartGroupTest()
      : main_(Engine(Timeframes::M1)),
        first_(Engine(*SideTimeframes::For(Timeframes::M1).first)),
        second_(Engine(*SideTimeframes::For(Timeframes::M1).second)),
        group_(main_, {first_, second_}) {}

  std::shared_ptr<ChartEngine> main_;
  std::shared_ptr<ChartEngine> first_;
  std::shared_ptr<ChartEngine> second_;
  ChartGroup group_;
};

TEST_F(ChartGroupTest, LiveDataReachesEveryEngineAndALaterLowerEngineFromTheNextPost) {
  auto lower = Engine(Timeframes::M1);
  group_.PostTick(Tick{kT0, 100, 1, 99.75, 100});
  group_.PostQuote(100, 100.25);
  group_.SetLowerTimeframeEngine(lower);
  // Two ticks of volume 2: with the earlier tick of 1 the other engines reach 5, while the lower
  // engine, attached in between, has only these 4.
  group_.PostTicks(std::make_shared<const std::vector<Tick>>(2, Tick{kT0 + 1, 100, 2}));
  for (auto* engine : {main_.get(), first_.get(), second_.get()}) {
    const ChartSnapshotPtr snapshot = Flush(*engine);
    EXPECT_EQ(snapshot->Candles.Live()->TotalVolume, 5);
    EXPECT_EQ(snapshot->Ask, 100.25);
    EXPECT_TRUE(engine->ReceivingLiveData());
  }
  const ChartSnapshotPtr late = Flush(*lower);
  EXPECT_EQ(late->Candles.Live()->TotalVolume, 4);
  // The quote came before the lower engine was attached, and the batch's ticks carry no ask.
  EXPECT_FALSE(late->Ask);
  EXPECT_FALSE(lower->ReceivingLiveData());  // batches are no live data

  group_.SetLowerTimeframeEngine(nullptr);
  group_.PostQuote(1, 2);
  EXPECT_FALSE(Flush(*lower)->Bid);
}

TEST_F(ChartGroupTest, HistoryStaysWithTheMainEngineAndSinksFeedTheSidePanes) {
  auto lower = Engine(Timeframes::M1);
  group_.SetLowerTimeframeEngine(lower);
  group_.PostHistory({FootprintCandle(kT0, 1, 1, 1, 1, 0.25)});
  group_.PostRecordedCandles({FootprintCandle(kT0 + 60, 1, 1, 1, 1, 0.25)});
  EXPECT_EQ(Flush(*main_)->HistoryLoads, 1);
  // The recorded candle joins the loaded one without counting as a second history load.
  EXPECT_EQ(Flush(*main_)->Candles.Count(), 2);
  for (auto* engine : {first_.get(), second_.get(), lower.get()}) {
    EXPECT_EQ(Flush(*engine)->HistoryLoads, 0);
    EXPECT_EQ(Flush(*engine)->Candles.Count(), 0);
  }

  std::vector<SideHistorySink> history = group_.SideHistorySinks(Timeframes::M1);
  std::vector<SideRecordedSink> recorded = group_.SideRecordedSinks(Timeframes::M1);
  ASSERT_EQ(history.size(), 2u);
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(history[1].Timeframe, SideTimeframes::For(Timeframes::M1).second);
  // Sinks are indexed like the panes: history[1] fills second_ and recorded[0] fills first_,
  // leaving the main engine alone.
  history[1].Sink({FootprintCandle(kT0, 1, 1, 1, 1, 0.25)});
  recorded[0].Sink({FootprintCandle(kT0, 1, 1, 1, 1, 0.25)});
  EXPECT_EQ(Flush(*second_)->HistoryLoads, 1);
  EXPECT_EQ(Flush(*first_)->Candles.Count(), 1);
  EXPECT_EQ(Flush(*main_)->HistoryLoads, 1);
}

TEST_F(ChartGroupTest, HistoryDaysOutsideTheRangeGiveTheSideTimeframesDefault) {
  const Timeframe& side = *SideTimeframes::For(Timeframes::M1).first;
  // Lengths from 1 to 3650 days are kept; 0, -1 and 3651 fall back to the default instead of being
  // clamped.
  for (const auto& [days, expected] :
       std::vector<std::tuple<int, int>>{{0, side.DefaultHistoryDays},
                                         {-1, side.DefaultHistoryDays},
                                         {3651, side.DefaultHistoryDays},
                                         {1, 1},
                                         {3650, 3650}}) {
    group_.SetSideHistoryDays(0, days);
    EXPECT_EQ(group_.SideHistorySinks(Timeframes::M1)[0].Days, expected) << days;
  }
  EXPECT_THROW(group_.SetSideHistoryDays(2, 5), ArgumentOutOfRangeError);
}

TEST_F(ChartGroupTest, APinnedSideTimeframeSurvivesAResetOnAnotherMainTimeframe) {
  group_.ChooseSideTimeframe(0, &Timeframes::H4);
  EXPECT_TRUE(group_.IsSideTimeframeChosen(0));
  EXPECT_FALSE(group_.IsSideTimeframeChosen(1));
  group_.Reset(Instruments::Get("NQ"), Timeframes::M15);
  EXPECT_EQ(Flush(*main_)->Timeframe, &Timeframes::M15);
  EXPECT_EQ(Flush(*first_)->Timeframe, &Timeframes::H4);
  EXPECT_EQ(Flush(*second_)->Timeframe, SideTimeframes::For(Timeframes::M15).second);
  EXPECT_EQ(Flush(*second_)->Instrument->Symbol, "NQ");
  EXPECT_EQ(&group_.SideTimeframe(1, Timeframes::M15), SideTimeframes::For(Timeframes::M15).second);

  // A null timeframe removes the pin, and the default is back at once, with no Reset in between.
  group_.ChooseSideTimeframe(0, nullptr);
  EXPECT_EQ(group_.SideTimeframesFor(Timeframes::M15)[0],
            SideTimeframes::For(Timeframes::M15).first);
}

TEST_F(ChartGroupTest, TheLowerEngineIsResetOnlyWhenThereIsAShorterTimeframe) {
  auto lower = Engine(Timeframes::M1);
  group_.SetLowerTimeframeEngine(lower);
  lower->PostTick(Tick{kT0, 100, 1});
  // M1 has no shorter timeframe, so the lower engine keeps its candle here. H1 has one, so the
  // later reset switches the lower engine to it and empties it.
  group_.Reset(Instruments::Get("ES"), Timeframes::M1);
  const ChartSnapshotPtr untouched = Flush(*lower);
  EXPECT_EQ(untouched->Candles.Count(), 1);

  group_.Reset(Instruments::Get("ES"), Timeframes::H1);
  const ChartSnapshotPtr reset = Flush(*lower);
  EXPECT_EQ(reset->Timeframe, LowerTimeframe::For(Timeframes::H1));
  EXPECT_EQ(reset->Candles.Count(), 0);
}

// The window detaches the lower engine and lets go of it while a feed thread is posting to it:
// the engine, a QObject of the UI thread, must still be destroyed there, never by the feed.
TEST_F(ChartGroupTest, AnEngineDetachedWhileAFeedPostsToItIsDestroyedOnTheUiThread) {
  test::StepPauses<GroupStep> pauses;
  group_.SetStepHook([&pauses](GroupStep step) { pauses.Reached(step); });
  auto lower = Engine(Timeframes::M1);
  const std::weak_ptr<ChartEngine> watched = lower;
  std::thread::id destroyed_on;
  // Connected without a receiver object, so the lambda runs directly on the thread that destroys
  // the engine and records its id.
  QObject::connect(lower.get(), &QObject::destroyed,
                   [&destroyed_on] { destroyed_on = std::this_thread::get_id(); });
  group_.SetLowerTimeframeEngine(lower);
  pauses.PauseAt(GroupStep::EnginesTaken);
  std::thread feed([this] { group_.PostTick(Tick{kT0, 100, 1}); });
  ASSERT_TRUE(pauses.WaitUntilHeld(GroupStep::EnginesTaken));
  // The feed has taken its engines and is held, so this detach and the reset below happen while it
  // still uses the lower one.
  group_.SetLowerTimeframeEngine(nullptr);
  lower.reset();
  pauses.Resume(GroupStep::EnginesTaken);
  feed.join();

  // The test and the feed have both let go by now, so the group must still be holding the engine.
  EXPECT_FALSE(watched.expired()) << "the feed thread destroyed it";
  group_.SetLowerTimeframeEngine(nullptr);  // a later call on the UI thread lets it go
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(destroyed_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace vc::core
