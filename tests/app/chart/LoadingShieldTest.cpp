/*
 * Checks the veil that covers a chart while its data loads. Cover shows it with an optional
 * baseline of history loads, and CandlesPublished lifts it once suitable data arrives. The lift is
 * posted to the event loop, so a test has to call Deliver before it looks. Progress follows a
 * clock that the test moves by hand, while the safety timer runs in real time. A softened veil
 * lets the mouse through but stays until data comes.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <memory>
#include <vector>

#include "VelmorinCharts.App/chart/LoadingShield.h"
#include "app/chart/ChartEngineFixture.h"
#include "core/chart/LoadStage.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A widget under the shield that counts what reaches it.
class Target : public QWidget {
 public:
  // Strong focus lets the target take keyboard focus, so a key that is not swallowed would really
  // be counted.
  Target() { setFocusPolicy(Qt::StrongFocus); }
  int Presses = 0;
  int Keys = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++Presses; }
  void keyPressEvent(QKeyEvent*) override { ++Keys; }
};

// A window holding a target covered by a shield whose clock the test moves.
class LoadingShieldTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(LoadingShield::DefaultSafetyInterval); }

  // Can be called again to change the safety interval: replacing window_ deletes the old target
  // and shield with it.
  void Build(std::chrono::milliseconds safety) {
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 300);
    target_ = new Target;
    target_->setParent(window_.get());
    target_->setGeometry(0, 0, 400, 300);
    // Created after the target, so it is stacked above it. The clock reads now_ on each call, so
    // adding to now_ is enough to let time pass.
    shield_ = new LoadingShield(window_.get(), safety, LoadingShield::DefaultProgressInterval,
                                [this] { return now_; });
    shield_->setGeometry(0, 0, 400, 300);
    hidden_ = std::make_unique<QSignalSpy>(shield_, &LoadingShield::Hidden);
  }
  // Needed only where focus and input matter, since a widget has focus only in an active window.
  bool Show() {
    window_->show();
    target_->setFocus();
    return QTest::qWaitForWindowActive(window_.get());
  }
  // Lets the hide that a publication posted arrive.
  void Deliver() { QCoreApplication::processEvents(); }
  // Uses isHidden because most tests never show the window, and isVisible would then be false even
  // for a covering shield.
  bool Veiled() const { return !shield_->isHidden(); }

  Clock::time_point now_{};
  // Owns the target and the shield as their Qt parent, so the two pointers below do not delete
  // anything. The clock value is declared before it and so outlives the shield.
  std::unique_ptr<QWidget> window_;
  Target* target_ = nullptr;
  LoadingShield* shield_ = nullptr;
  std::unique_ptr<QSignalSpy> hidden_;
};

TEST_F(LoadingShieldTest, WithoutABaselineTheFirstSnapshotWithCandlesLiftsTheVeil) {
  shield_->Cover(QStringLiteral("Generando datos simulados\u2026"), QStringLiteral("ES"),
                 std::nullopt);
  EXPECT_TRUE(Veiled());
  EXPECT_EQ(shield_->TitleText(), QStringLiteral("Generando datos simulados\u2026"));
  EXPECT_EQ(shield_->DetailText(), QStringLiteral("ES"));
  EXPECT_EQ(shield_->ProgressValue(), std::nullopt);  // indeterminate until a stage is known
  // An empty snapshot does not count as data, so the veil stays until one with at least one candle
  // arrives.
  shield_->CandlesPublished(0, 0);
  Deliver();
  EXPECT_TRUE(Veiled());
  shield_->CandlesPublished(1, 0);
  Deliver();
  EXPECT_FALSE(Veiled());
  EXPECT_EQ(hidden_->count(), 1);
  EXPECT_FALSE(shield_->SafetyTimer().isActive());
}

// The baseline is 3, so 400 candles with a load count of 3 are still the old data. Loads 4 and 5
// both arrive before the event loop runs, yet Hidden is raised once.
TEST_F(LoadingShieldTest, WithABaselineOnlyTheNextHistoryLoadLiftsItOnce) {
  shield_->Cover(QStringLiteral("Cargando datos\u2026"), QStringLiteral("ES"), 3);
  shield_->CandlesPublished(400, 3);
  Deliver();
  EXPECT_TRUE(Veiled());
  shield_->CandlesPublished(400, 4);
  shield_->CandlesPublished(400, 5);
  Deliver();
  EXPECT_FALSE(Veiled());
  EXPECT_EQ(hidden_->count(), 1);
}

TEST_F(LoadingShieldTest, CoveringAgainChangesTheTextsButNotTheSafetyTimer) {
  shield_->Cover(QStringLiteral("Cargando datos\u2026"), QStringLiteral("ES"), 3);
  const auto remaining_at_cover = shield_->SafetyTimer().remainingTime();
  QTest::qWait(60);
  shield_->Cover(QStringLiteral("Recargando velas\u2026"), QStringLiteral("NQ"), 4);
  EXPECT_EQ(shield_->TitleText(), QStringLiteral("Recargando velas\u2026"));
  EXPECT_EQ(shield_->DetailText(), QStringLiteral("NQ"));
  // About 60 ms have passed, and 40 leaves room for timer inaccuracy. Had the second Cover
  // restarted the timer, the remaining time would be back near its full length.
  EXPECT_LE(shield_->SafetyTimer().remainingTime(), remaining_at_cover - 40);
  // A load count of 4 would have passed the first baseline of 3 but does not pass the new one of
  // 4.
  shield_->CandlesPublished(400, 4);
  Deliver();
  EXPECT_TRUE(Veiled());  // the new baseline holds
}

// The percentage depends on the stage and on the time spent in it: stage 1 begins at 15 and shows
// 28 after two seconds, stage 2 begins at 35 and shows 73 after eight. Repeating a stage keeps its
// clock, while changing to another, even an earlier one, restarts it.
TEST_F(LoadingShieldTest, AStageKeepsItsClockUntilAnotherStageBegins) {
  shield_->Cover(QStringLiteral("Cargando datos\u2026"), QStringLiteral("ES"), 0);
  shield_->Advance(static_cast<int>(core::LoadStage::ResolvingContract));
  EXPECT_EQ(shield_->TitleText(), QStringLiteral("Cargando datos\u2026 15 %"));
  EXPECT_EQ(shield_->ProgressValue(), 15);
  now_ += 2s;
  shield_->Advance(1);  // the same stage: the clock goes on
  // Called directly so that the new clock value is applied at once, without waiting for a progress
  // timer to fire.
  shield_->ShowProgress();
  EXPECT_EQ(shield_->TitleText(), QStringLiteral("Cargando datos\u2026 28 %"));
  shield_->Advance(2);
  EXPECT_EQ(shield_->ProgressValue(), 35);
  now_ += 8s;
  shield_->ShowProgress();
  EXPECT_EQ(shield_->TitleText(), QStringLiteral("Cargando datos\u2026 73 %"));
  shield_->Advance(1);  // back to an earlier stage: its clock starts again
  EXPECT_EQ(shield_->TitleText(), QStringLiteral("Cargando datos\u2026 15 %"));
  now_ += 10min;
  shield_->Advance(2);
  // However long the last stage takes, the display stops at 95 and does not claim to be finished.
  now_ += 10min;
  shield_->ShowProgress();
  EXPECT_EQ(shield_->ProgressValue(), 95);
}

// Neither call may show the shield, raise Hidden or leave a state behind that the next Cover would
// start from.
TEST_F(LoadingShieldTest, AHiddenShieldIgnoresStagesAndSoftening) {
  shield_->Advance(2);
  shield_->Soften();
  EXPECT_FALSE(Veiled());
  EXPECT_EQ(hidden_->count(), 0);
  EXPECT_EQ(shield_->ProgressValue(), std::nullopt);
  EXPECT_FALSE(shield_->IsSoftened());
}

TEST_F(LoadingShieldTest, TheVeilSwallowsClicksAndKeysAndASoftenedOneLetsClicksThrough) {
  ASSERT_TRUE(Show());
  shield_->Cover(QStringLiteral("Cargando datos\u2026"), QStringLiteral("ES"), std::nullopt);
  EXPECT_TRUE(shield_->hasFocus());
  // Input goes to the window and not straight to the target, so Qt itself chooses the receiving
  // widget. Sent to the target directly, it would bypass the shield.
  QWindow* window = window_->windowHandle();
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseClick(window, Qt::RightButton, {}, QPoint(20, 20));
  QTest::keyClick(window, Qt::Key_Space);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(target_->Presses, 0);
  EXPECT_EQ(target_->Keys, 0);

  shield_->Soften();
  // Softening already raises Hidden, though the widget is still there. Its final removal raises it
  // a second time, so a listener must expect two signals for one Cover.
  EXPECT_EQ(hidden_->count(), 1);
  EXPECT_TRUE(Veiled());  // the card stays, at the top
  EXPECT_TRUE(shield_->IsSoftened());
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(target_->Presses, 1);

  // Data arrives: the card goes too.
  shield_->CandlesPublished(3, 0);
  Deliver();
  EXPECT_FALSE(Veiled());
  EXPECT_EQ(hidden_->count(), 2);
}

TEST_F(LoadingShieldTest, WithoutDataTheSafetyTimerReleasesTheChart) {
  Build(50ms);
  shield_->Cover(QStringLiteral("Cargando datos\u2026"), QStringLiteral("ES"), 0);
  // The safety interval is 50 ms; the ten seconds are only an upper limit for a slow machine.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Veiled(); }, 10000));
  EXPECT_FALSE(shield_->State().IsCovering());
  EXPECT_EQ(hidden_->count(), 1);
  // What arrives later finds nothing to lift.
  shield_->CandlesPublished(3, 1);
  Deliver();
  EXPECT_EQ(hidden_->count(), 1);
}

// Joins the shield to a real engine. The handler runs on the publishing thread and the widget may
// only be touched on its own, so the lift has to travel through the event loop.
TEST_F(LoadingShieldTest, AnEnginePublishingOnItsThreadLiftsTheVeil) {
  auto engine =
      std::make_shared<core::ChartEngine>(core::Instruments::Get("ES"), core::Timeframes::M1, 0);
  QObject::connect(
      engine.get(), &core::ChartEngine::Published, engine.get(),
      [published = shield_->PublicationHandler()](const core::ChartSnapshotPtr& snapshot) {
        published(snapshot->Candles.Count(), snapshot->HistoryLoads);
      },
      Qt::DirectConnection);
  shield_->Cover(QStringLiteral("Generando datos simulados\u2026"), QStringLiteral("ES"),
                 std::nullopt);
  engine->PostQuote(5000, 5000.25);
  // Waits for the engine to handle the quote, after which Deliver would run any lift that had been
  // posted by mistake.
  engine->FlushAsync().waitForFinished();
  Deliver();
  EXPECT_TRUE(Veiled());  // a quote alone brings no candle

  engine->PostTick({test::FirstOpen, 5000, 1, 5000, 5000.25});
  ASSERT_TRUE(QTest::qWaitFor([this] { return !Veiled(); }, 10000));
  EXPECT_EQ(hidden_->count(), 1);
  // The shield goes first; the engine's handler must not reach it any more.
  delete shield_;
  // The connection is still in place although the shield is deleted, so this checks that the
  // handler can outlive its widget. Deleting a child also takes it off its window's list, so the
  // window does not delete it again.
  engine->PostTick({test::FirstOpen + 1, 5000.25, 1, 5000, 5000.25});
  engine->FlushAsync().waitForFinished();
  Deliver();
  engine->Dispose();
}

}  // namespace
}  // namespace vc::app
