/*
 * Tests the fallback that fills a chart from cached bars while the broker has sent no history. A
 * request names the main timeframe and the side panes, loads answer through the event loop, and
 * the bars go to a recording input. A load counts only if its generation is still current and no
 * broker history arrived meanwhile.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

#include "VelmorinCharts.App/window/OfflineFallback.h"
#include "app/feeds/RecordingInput.h"
#include "support/Polling.h"

namespace vc::app {
namespace {

using Event = RecordingInput::Event;

// Cached ES bars of M5 and M15 and a recording input whose side pane is on M15.
class OfflineFallbackTest : public ::testing::Test {
 protected:
  // Offers one M15 side pane whatever timeframe is asked for, and adds up the bars that reach it.
  class PaneInput : public RecordingInput {
   public:
    std::vector<core::SideHistorySink> SideHistorySinks(const core::Timeframe&) override {
      return {{&core::Timeframes::M15,
               [this](std::vector<core::FootprintCandle> candles) { side_bars += candles.size(); },
               2}};
    }
    size_t side_bars = 0;
  };

  OfflineFallbackTest() {
    const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    // Rounds down to a quarter hour at least one hour back, which is a valid opening for both M5
    // and M15. With now at 10000, 6400 / 900 gives 7 and the bar opens at 6300.
    last_open_ = std::floor((now - 3600) / 900) * 900;
    const std::vector<core::FootprintCandle> bars = {
        core::FootprintCandle(last_open_ - 900, 1, 2, 0.5, 1.5, 0.25),
        core::FootprintCandle(last_open_, 1, 2, 0.5, 1.5, 0.25)};
    cache_->Store("ES", "ESH6", core::Timeframes::M5, bars, last_open_ - 900, std::nullopt);
    cache_->Store("ES", "ESH6", core::Timeframes::M15, bars, last_open_ - 900, std::nullopt);
  }

  OfflineFallback::Request Request() const {
    return {cache_,
            core::Instruments::Get("ES"),
            &core::Timeframes::M5,
            2,
            {{&core::Timeframes::M15, 2}}};
  }

  // Runs the event loop until every load has answered.
  bool Drained() {
    // Pending loads are children of fallback_, so none left means all have answered. The deferred
    // deletions are sent explicitly because processEvents() alone may leave them queued.
    return test::Eventually([&] {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return fallback_.findChildren<QObject*>().isEmpty();
    });
  }

  QTemporaryDir dir_;
  std::shared_ptr<storage::HistoryCache> cache_ =
      std::make_shared<storage::HistoryCache>(dir_.filePath("history.sqlite").toStdString());
  PaneInput input_;
  int64_t history_loads_ = 0;
  // The callback reads history_loads_ each time it is called, so a test can pretend that history
  // arrived by changing the member.
  OfflineFallback fallback_{input_, [this] { return QtFuture::makeReadyFuture(history_loads_); }};
  double last_open_ = 0;
};

TEST_F(OfflineFallbackTest, OfTwoQuickSchedulesOnlyTheLastRuns) {
  std::vector<int> ran;
  fallback_.Schedule([&] { ran.push_back(1); });
  fallback_.Schedule([&] { ran.push_back(2); });
  EXPECT_EQ(fallback_.Generation(), 2);
  EXPECT_TRUE(ran.empty());  // not before the UI work already queued
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return !ran.empty();
  }));
  // One more pass gives the first callback a chance to run if it had not been cancelled.
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(OfflineFallbackTest, CachedBarsReachTheMainChartAndThePanes) {
  std::optional<double> found;
  fallback_.LoadCached(Request(), [&](double last) { found = last; });
  ASSERT_TRUE(Drained());
  // The callback receives the opening time of the newest cached bar, not of the first.
  EXPECT_EQ(found, last_open_);
  ASSERT_EQ(input_.CountOf(Event::History), 1u);
  EXPECT_EQ(input_.Events().back().Candles.size(), 2u);
  EXPECT_EQ(input_.side_bars, 2u);
}

TEST_F(OfflineFallbackTest, BarsOfAnOldGenerationOrAfterBrokerHistoryAreDropped) {
  bool stale_found = false;
  fallback_.LoadCached(Request(), [&](double) { stale_found = true; });
  // This makes the first load stale. The second load has the current generation, so only the
  // changed history count can stop it.
  fallback_.Supersede();
  fallback_.LoadCached(Request(), [&](double) { stale_found = true; });
  // Set before any events are pumped, so the change falls between the request and its answer.
  history_loads_ = 1;  // the broker's history arrived meanwhile
  ASSERT_TRUE(Drained());
  EXPECT_FALSE(stale_found);
  EXPECT_EQ(input_.Count(), 0u);
}

TEST_F(OfflineFallbackTest, NothingCachedCallsNothing) {
  bool found = false;
  OfflineFallback::Request request = Request();
  // Only ES was stored, so this lookup finds nothing. The second request has no cache at all,
  // which must be accepted just as quietly.
  request.Instrument = core::Instruments::Get("NQ");
  fallback_.LoadCached(request, [&](double) { found = true; });
  OfflineFallback::Request without_cache = Request();
  without_cache.Cache = nullptr;
  fallback_.LoadCached(without_cache, [&](double) { found = true; });
  ASSERT_TRUE(Drained());
  EXPECT_FALSE(found);
  EXPECT_EQ(input_.Count(), 0u);
}

}  // namespace
}  // namespace vc::app
