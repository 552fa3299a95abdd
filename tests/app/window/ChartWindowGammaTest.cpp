/*
 * Runs the gamma display of chart windows against a local HTTP server that answers with prepared
 * option chains. Each window builds its services through a factory in its inputs, and they all
 * download through one shared object of the fixture. The tests run events until a result arrives,
 * then check the main window's badge and the data handed to the chart. Closing a window must stop
 * the timers.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/options/CboeDownloads.h"
#include "core/options/GammaLevelsService.h"
#include "core/util/OfflineSwitch.h"
#include "support/CboeChains.h"
#include "support/FutureWait.h"
#include "support/LocalHttpServer.h"

namespace vc::app {
namespace {

// Chart windows whose gamma services download from a local CBOE.
class ChartWindowGammaTest : public ::testing::Test {
 protected:
  // The variable is saved before it is cleared; clearing it lets the services download from the
  // local server.
  ChartWindowGammaTest() : offline_(qgetenv(core::OfflineSwitch::Variable)) {
    qunsetenv(core::OfflineSwitch::Variable);
    test::AnswerCboeChains(server_);
  }
  ~ChartWindowGammaTest() override {
    // A load still running would fetch through the downloads below after they are gone.
    for (const QPointer<ChartWindow>& window : windows_) {
      if (!window) continue;
      // The window is tested again in each round, since running events may delete it. The
      // indicator's service and the badge's one, where present, must both be idle before the
      // windows are deleted.
      test::RunEventsUntil([&] {
        if (!window) return true;
        return (!window->Gamma() || !window->Gamma()->Service().IsDownloading()) &&
               (!window->GammaWatcher() || !window->GammaWatcher()->Service().IsDownloading());
      });
    }
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    qputenv(core::OfflineSwitch::Variable, offline_);
  }

  ChartWindow& Open(bool is_main) {
    auto* window = new ChartWindow(Inputs(is_main));
    windows_.emplace_back(window);
    return *window;
  }

  ChartWindowInputs Inputs(bool is_main) {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 7;
    inputs.IsMain = is_main;
    // The services made here use the fixture's downloads and server, so the windows must be gone
    // before those members are. The clock is a fixed Monday, which keeps the results independent
    // of the real date.
    inputs.GammaServices = [this] {
      return std::make_unique<core::GammaLevelsService>(core::GammaLevelsService::Seams{
          .Fetch = [this](const std::string& url) { return downloads_.SharedDownload(url); },
          .Now = [] { return test::GammaMonday(); },
          .CboeBaseUrl = server_.Url(test::kCboeChainPath)});
    };
    return inputs;
  }

  // Declared first so that the saved value is there before the constructor's body changes the
  // environment.
  const QByteArray offline_;
  test::LocalHttpServer server_;
  core::CboeDownloads downloads_;
  std::vector<QPointer<ChartWindow>> windows_;
};

TEST_F(ChartWindowGammaTest, OnlyTheMainWindowsBadgeShowsTheRegime) {
  ChartWindow& main = Open(true);
  ChartWindow& other = Open(false);
  main.show();
  other.show();
  ASSERT_NE(main.GammaWatcher(), nullptr);
  EXPECT_EQ(other.GammaWatcher(), nullptr);
  // Loading and Hidden are passing states; waiting for both to end leaves a final one.
  ASSERT_TRUE(test::RunEventsUntil([&] {
    const GammaRegimeStatus status = main.GammaWatcher()->Status();
    return status != GammaRegimeStatus::Loading && status != GammaRegimeStatus::Hidden;
  }));
  // A failed download would end the wait as well, so this tells a real regime from an error.
  EXPECT_NE(main.GammaWatcher()->Status(), GammaRegimeStatus::Unavailable);
  EXPECT_TRUE(main.GammaBadge()->isVisible());
  EXPECT_TRUE(main.GammaBadge()->text().startsWith(QStringLiteral("Gamma ")));
  EXPECT_FALSE(other.GammaBadge()->isVisible());

  // The watcher is read straight after the close, with no events run in between.
  main.close();
  EXPECT_FALSE(main.GammaWatcher()->Timer().isActive());
}

TEST_F(ChartWindowGammaTest, TheGammaIndicatorDrivesTheMainChartsController) {
  ChartWindow& window = Open(false);
  ASSERT_NE(window.Gamma(), nullptr);  // made by the first configuration
  // Having a controller is not enough: until the indicator is added, its timer rests and the chart
  // has no gamma data.
  EXPECT_EQ(window.Chart()->Gamma(), nullptr);
  EXPECT_FALSE(window.Gamma()->Timer().isActive());

  window.ApplyIndicators(window.Indicators().Add("gamma_levels"), false);
  EXPECT_TRUE(window.Gamma()->Timer().isActive());
  // The chart first gets its gamma object and later a snapshot, so each is tested before it is
  // read. For ES the underlying must be the S&P 500.
  ASSERT_TRUE(test::RunEventsUntil([&] {
    return window.Chart()->Gamma() && window.Chart()->Gamma()->Snapshot &&
           window.Chart()->Gamma()->Snapshot->Underlying == core::UnderlyingIndex::Sp500();
  }));

  window.close();
  EXPECT_FALSE(window.Gamma()->Timer().isActive());
}

}  // namespace
}  // namespace vc::app
