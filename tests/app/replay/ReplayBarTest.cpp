/*
 * Checks a replay control bar against a real feed driver that reads a small tape of three trades.
 * The driver runs no timer, so a step by the test or by the bar's button is what moves the
 * position, and the clock it reads stays at a fixed value. Button clicks reach the driver, while
 * captions and enabled states that follow from a step appear once Refresh is called.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>

#include "VelmorinCharts.App/replay/ReplayBar.h"
#include "app/feeds/RecordingInput.h"
#include "core/replay/TapeFiles.h"
#include "support/FutureWait.h"

namespace vc::app {
namespace {

using core::At;
using core::Date;
using Time = ReplayFeedDriver::Time;

constexpr core::CalendarDate kWed = Date(2025, 1, 8);

// The argument counts milliseconds from midnight UTC of kWed; 10:00 is 36,000,000.
Time TimeOf(int32_t milliseconds) {
  return Time(std::chrono::milliseconds(core::DayStartUnixMilliseconds(kWed) + milliseconds));
}

// A bar over a driver stepped by hand on a clock that stands still unless the test moves it.
class ReplayBarTest : public ::testing::Test {
 protected:
  ReplayBarTest() {
    // The first two trades fall in the five-minute candle of 10:00 and the third in that of 10:05.
    folder_.WriteRecords("ES_" + core::DayStamp(kWed) + ".bin",
                         {{At(10, 0), 20000, 1}, {At(10, 4), 20001, 1}, {At(10, 7), 20002, 1}});
    tape_ = std::make_unique<core::TickTape>(folder_.Path(), "ES");
    // The driver is given the tape and the bar is given the driver, so the members are declared in
    // that order and destroyed in reverse.
    driver_ = std::make_unique<ReplayFeedDriver>(
        input_, *tape_, core::Instruments::Get("ES"),
        ReplayFeedOptions{.RunTimer = false, .Milliseconds = [this] { return clock_.load(); }});
    driver_->Start(core::Timeframes::M5, TimeOf(At(10, 0)), TimeOf(At(21, 0)));
    bar_ = std::make_unique<ReplayBar>(
        *driver_, []() -> const core::Timeframe& { return core::Timeframes::M5; },
        [this] {
          ++stops_;
          driver_->Rewind();
        });
  }

  QString PlayText() const { return bar_->PlayButton()->text().trimmed(); }

  core::TapeFolder folder_;
  std::unique_ptr<core::TickTape> tape_;
  RecordingInput input_;
  // No test stores a new value, so no time passes between two steps.
  std::atomic<double> clock_{1000};
  std::unique_ptr<ReplayFeedDriver> driver_;
  std::unique_ptr<ReplayBar> bar_;
  int stops_ = 0;
};

TEST(ReplayBarSpeedTest, TheSpeedsAreListedWithMaximaLast) {
  EXPECT_EQ(ReplayBar::SpeedLabel(1), "×1");
  EXPECT_EQ(ReplayBar::SpeedLabel(300), "×300");
  EXPECT_EQ(ReplayBar::SpeedLabel(std::numeric_limits<double>::infinity()), "Máxima");
  EXPECT_EQ(ReplayBar::Speeds().back(), std::numeric_limits<double>::infinity());
}

TEST_F(ReplayBarTest, MaximaIsTheLastEntryAndPlaysWithoutWaitingForTheClock) {
  QComboBox* speeds = bar_->SpeedList();
  ASSERT_EQ(speeds->count(), 9);
  EXPECT_EQ(speeds->currentText(), "×1");
  EXPECT_EQ(speeds->itemText(8), "Máxima");
  driver_->Play();
  driver_->Step();
  EXPECT_EQ(driver_->Position(), TimeOf(At(10, 0)));  // the clock stood still at ×1

  speeds->setCurrentIndex(8);
  // At infinite speed one step reaches the end although the clock has not moved.
  driver_->Step();
  EXPECT_TRUE(driver_->IsFinished());
}

TEST_F(ReplayBarTest, PlayPausesAndAFinishedReplayWaitsForStop) {
  EXPECT_EQ(PlayText(), "Reproducir");
  EXPECT_TRUE(bar_->PlayButton()->isEnabled());
  bar_->PlayButton()->click();
  EXPECT_TRUE(driver_->IsPlaying());
  EXPECT_EQ(PlayText(), "Pausar");
  bar_->PlayButton()->click();
  EXPECT_FALSE(driver_->IsPlaying());
  EXPECT_EQ(PlayText(), "Reproducir");

  bar_->PlayButton()->click();
  bar_->SpeedList()->setCurrentIndex(8);
  driver_->Step();
  // The bar is not shown, so its timer is idle and the caption needs this call to follow the
  // driver.
  bar_->Refresh();
  EXPECT_EQ(PlayText(), "Fin del replay");
  EXPECT_FALSE(bar_->PlayButton()->isEnabled());
  EXPECT_FALSE(bar_->StepButton()->isEnabled());
  EXPECT_TRUE(bar_->StopButton()->isEnabled());

  bar_->StopButton()->click();
  EXPECT_EQ(stops_, 1);
  bar_->Refresh();
  EXPECT_EQ(PlayText(), "Reproducir");
  EXPECT_TRUE(bar_->PlayButton()->isEnabled());
  EXPECT_TRUE(bar_->StepButton()->isEnabled());
  EXPECT_EQ(driver_->Position(), TimeOf(At(10, 0)));
}

TEST_F(ReplayBarTest, NextCandleStepsOnThePoolToTheNextBoundaryOfTheTimeframe) {
  bar_->StepButton()->click();
  // The click only starts the step, so the position is read after its future ends; 10:05 is a
  // candle boundary at which the tape has no trade.
  ASSERT_TRUE(test::WaitFinished(bar_->PendingStep()));
  EXPECT_EQ(driver_->Position(), TimeOf(At(10, 5)));
  EXPECT_FALSE(driver_->IsPlaying());
}

TEST_F(ReplayBarTest, TheClockShowsMadridTimeAndTheEnd) {
  bar_->Refresh();
  // Madrid is one hour ahead of UTC in January: 10:00 reads 11:00 and the end at 21:00 reads
  // 22:00.
  EXPECT_EQ(bar_->Clock()->text(),
            QStringLiteral("mié 08 ene 2025  11:00:00  (Madrid)   ·   hasta mié 08 ene 22:00"));
}

TEST_F(ReplayBarTest, TheRefreshTimerRunsOnlyWhileTheBarIsShown) {
  EXPECT_FALSE(bar_->RefreshTimer().isActive());
  bar_->show();
  EXPECT_TRUE(bar_->RefreshTimer().isActive());
  EXPECT_EQ(bar_->RefreshTimer().interval(), 200);
  bar_->hide();
  EXPECT_FALSE(bar_->RefreshTimer().isActive());
}

}  // namespace
}  // namespace vc::app
