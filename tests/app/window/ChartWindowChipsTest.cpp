/*
 * Drives the timeframe chips and the auto-follow switches of a real chart window on simulated ES
 * data, and checks which actions restart its feeds. Tests emit the widgets' own signals or call
 * the window directly, then compare the restart count taken before with the one after. A pane that
 * keeps its timeframe must not restart, while a real change must restart exactly once.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// Dereferences the lookup at once, so the code must be one the catalogue knows.
const core::Timeframe& Tf(const char* code) { return *core::Timeframes::ByCode(code); }

class ChartWindowChipsTest : public ::testing::Test {
 protected:
  // The guarded pointer reads null if no window was opened or it is already gone, and deleting
  // null does nothing. Deferred deletions are flushed here, before the fixture's members are
  // destroyed.
  void TearDown() override {
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow* Open(const std::string& timeframe = "M5") {
    core::WindowLayout layout;
    layout.Symbol = "ES";
    layout.TimeframeCode = timeframe;
    layout.Width = 900;
    layout.Height = 640;
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 7;
    inputs.Layout = layout;
    window_ = new ChartWindow(std::move(inputs));
    return window_;
  }

  // Every feed restart starts the lower-timeframe window over once.
  int Restarts() const { return window_->LowerWindowGeneration(); }

  test::TempDataFolder folder_;
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowChipsTest, ChoosingTheShownTimeframeFixesThePaneWithoutARestart) {
  ChartWindow* window = Open();
  SidePane* top = window->Panes()[0];
  const core::Timeframe& shown = window->Group().SideTimeframe(0, window->Timeframe());
  ASSERT_FALSE(window->Group().IsSideTimeframeChosen(0));
  const int restarts = Restarts();
  emit top->Chips()->Chosen(&shown);
  EXPECT_TRUE(window->Group().IsSideTimeframeChosen(0));
  EXPECT_FALSE(top->AutoFollow()->IsOn());
  EXPECT_EQ(Restarts(), restarts);
  EXPECT_FALSE(window->Preferences().QuickTimeframesTopPane.empty()) << "the list on screen";

  // Picks a timeframe that differs from the shown one, whatever the pane follows: D1 if it shows
  // H4, otherwise H4. Choosing an equal one would not restart.
  const core::Timeframe& other = shown.Code == "H4" ? Tf("D1") : Tf("H4");
  emit top->Chips()->Chosen(&other);
  EXPECT_EQ(Restarts(), restarts + 1);
  EXPECT_EQ(top->Timeframe().Code, other.Code);
  EXPECT_EQ(window->CaptureLayout().SideTimeframes[0], std::string(other.Code));
}

TEST_F(ChartWindowChipsTest, FollowingAgainAtTheSameTimeframeOnlyRefreshesTheChips) {
  ChartWindow* window = Open();
  SidePane* bottom = window->Panes()[1];
  const int restarts = Restarts();
  // Switching following off fixes the pane at the timeframe it already shows, so turning it on
  // again changes only the chips.
  window->SetSideAutoFollow(1, false);
  EXPECT_TRUE(window->Group().IsSideTimeframeChosen(1));
  emit bottom->AutoFollow()->Toggled(true);
  EXPECT_FALSE(window->Group().IsSideTimeframeChosen(1));
  EXPECT_TRUE(bottom->AutoFollow()->IsOn());
  EXPECT_EQ(Restarts(), restarts);

  const core::Timeframe& followed = window->Group().SideTimeframe(1, window->Timeframe());
  // Moves the pane off the followed timeframe, so that following again is a real change and costs
  // one restart.
  window->ChooseSideTimeframe(1, followed.Code == "H4" ? Tf("D1") : Tf("H4"));
  const int fixed = Restarts();
  window->SetSideAutoFollow(1, true);
  EXPECT_EQ(Restarts(), fixed + 1);
  EXPECT_EQ(bottom->Timeframe().Code, window->Group().SideTimeframe(1, window->Timeframe()).Code);
}

TEST_F(ChartWindowChipsTest, AMainChipChangesTheTimeframeAndPinsTheList) {
  ChartWindow* window = Open();
  ASSERT_TRUE(window->Preferences().QuickTimeframes.empty());
  // The list expected is the default one for M5, the timeframe before the click, not for the M15
  // being chosen.
  const std::string pinned =
      core::QuickTimeframes::Serialize(core::QuickTimeframes::Default(Tf("M5")));
  emit window->Chips()->Chosen(&Tf("M15"));
  EXPECT_EQ(window->Timeframe().Code, "M15");
  EXPECT_EQ(window->Preferences().QuickTimeframes, pinned);
}

}  // namespace
}  // namespace vc::app
