/*
 * Exercises the two drivers that load gamma data for a chart: GammaController, which puts
 * snapshots on the chart, and GammaRegimeWatcher, which reports a status through a callback. Both
 * get a real GammaLevelsService whose downloads go to a local server and whose time comes from a
 * clock the test sets. A test calls Configure, runs events until the result shows, then moves the
 * clock and calls CheckDownload in place of the timer. Answers can be held back with a promise to
 * examine the state during a load. The badge that displays the watcher's status is checked on its
 * own at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/options/GammaController.h"
#include "VelmorinCharts.App/options/GammaRegimeBadge.h"
#include "VelmorinCharts.App/options/GammaRegimeWatcher.h"
#include "core/marketdata/Timeframe.h"
#include "core/options/CboeDownloads.h"
#include "core/options/GammaLevelsService.h"
#include "core/util/OfflineSwitch.h"
#include "support/CboeChains.h"
#include "support/FutureWait.h"
#include "support/HeldAnswer.h"
#include "support/LocalHttpServer.h"

namespace vc::app {
namespace {

using core::GammaLevelsSettings;
using test::HttpAnswer;

const core::Timeframe& M5() { return *core::Timeframes::ByCode("M5"); }

// The gamma drivers over a local CBOE with a clock the test moves; the 5 s timer never fires
// within a test, so each test ticks by hand.
class GammaDriversTest : public ::testing::Test {
 protected:
  // An offline setting in the environment would keep the drivers from downloading, so it is saved
  // and cleared here, before the derived fixtures build their drivers. The destructor puts the
  // saved value back.
  GammaDriversTest() : offline_(qgetenv(core::OfflineSwitch::Variable)) {
    qunsetenv(core::OfflineSwitch::Variable);
    test::AnswerCboeChains(server_);
  }
  ~GammaDriversTest() override { qputenv(core::OfflineSwitch::Variable, offline_); }

  // Gives each driver a service of its own, but all of them fetch through the fixture's downloads_
  // and read the same movable clock.
  std::unique_ptr<core::GammaLevelsService> NewService() {
    return std::make_unique<core::GammaLevelsService>(core::GammaLevelsService::Seams{
        .Fetch = [this](const std::string& url) { return downloads_.SharedDownload(url); },
        .Now = [this] { return now_.load(); },
        .Ruvuro =
            [this](const std::string& symbol) {
              // Counted where the service asks, so a request is noticed even if the shared
              // download did not reach the server.
              ++ruvuro_requests_;
              return downloads_.SharedDownload(server_.Url("/ruvuro/" + symbol));
            },
        .CboeBaseUrl = server_.Url(test::kCboeChainPath)});
  }

  size_t RequestsTo(const std::string& file) const {
    size_t count = 0;
    for (const test::HttpRequestRecord& request : server_.Requests()) {
      // The whole path must match, so the index chain and the ETF chain of one underlying are
      // counted apart.
      count += request.Path == std::string(test::kCboeChainPath) + file ? 1 : 0;
    }
    return count;
  }

  // Null has two meanings: no gamma on the chart at all, or gamma whose snapshot has not arrived.
  // Tests that need to tell them apart look at chart_.Gamma() directly.
  std::shared_ptr<const core::GammaSnapshot> Shown() const {
    return chart_.Gamma() ? chart_.Gamma()->Snapshot : nullptr;
  }

  // Runs the UI thread until the chart shows a snapshot of the underlying.
  bool ShowsSnapshotOf(const core::UnderlyingIndex& underlying) {
    return test::RunEventsUntil([&] { return Shown() && Shown()->Underlying == underlying; });
  }

  const QByteArray offline_;
  test::LocalHttpServer server_;
  std::atomic<double> now_ = test::GammaMonday();
  std::atomic<int> ruvuro_requests_ = 0;
  core::CboeDownloads downloads_{{.Clock = [this] { return now_.load(); }}};
  FootprintChartControl chart_;
};

class GammaControllerTest : public GammaDriversTest {
 protected:
  // The chart, clock and server belong to the base fixture, so they are built before the
  // controller and outlive it.
  GammaController controller_{chart_, NewService(), [this] { return now_.load(); }};
};

TEST_F(GammaControllerTest, EqualSettingsAndTheSameUnderlyingNeitherDownloadNorRepaint) {
  controller_.Configure(GammaLevelsSettings(), "ES", M5());
  EXPECT_EQ(controller_.Timer().interval(), 5000);
  EXPECT_TRUE(controller_.Timer().isActive());
  ASSERT_TRUE(ShowsSnapshotOf(core::UnderlyingIndex::Sp500()));
  const auto shown = chart_.Gamma();
  // The chart gets the settings as resolved for its timeframe, not as they were passed to
  // Configure.
  EXPECT_EQ(shown->Settings, GammaLevelsSettings().ResolvedFor(M5()));
  EXPECT_EQ(shown->Error, std::nullopt);

  controller_.Configure(GammaLevelsSettings(), "ES", M5());
  // ES and MES share the S&P 500 as underlying, so changing between them must count as no change.
  controller_.Configure(GammaLevelsSettings(), "MES", M5());
  // Lets anything already queued reach the chart; without it, an unwanted repaint could arrive
  // after the check and go unnoticed.
  QCoreApplication::processEvents();
  EXPECT_EQ(chart_.Gamma(), shown);  // the same object: no repaint
  EXPECT_FALSE(controller_.Service().IsDownloading());
  EXPECT_EQ(server_.Requests().size(), 2u);  // SPX and SPY once
}

TEST_F(GammaControllerTest, AnotherUnderlyingHidesTheOldSnapshotAndLoadsAtOnce) {
  controller_.Configure(GammaLevelsSettings(), "ES", M5());
  ASSERT_TRUE(ShowsSnapshotOf(core::UnderlyingIndex::Sp500()));
  // Held, so the load is still on its way when the controller is asked.
  std::promise<void> release;
  // Must be set before Configure, because that call starts the download at once.
  server_.Answer(std::string(test::kCboeChainPath) + "_NDX.json",
                 test::HeldAnswer(HttpAnswer{.Body = test::CboeChainJson("NDXP", 21000, 100)},
                                  release.get_future().share()));
  controller_.Configure(GammaLevelsSettings(), "NQ", M5());
  // The indicator is still on, so its object stays on the chart, but the S&P 500 levels must not
  // be drawn over a Nasdaq 100 future.
  ASSERT_NE(chart_.Gamma(), nullptr);
  EXPECT_EQ(chart_.Gamma()->Snapshot, nullptr);
  EXPECT_TRUE(controller_.Service().IsDownloading());
  release.set_value();
  EXPECT_TRUE(ShowsSnapshotOf(core::UnderlyingIndex::Nasdaq100()));
}

TEST_F(GammaControllerTest, AChangeDuringALoadWaitsForTheTickAfterItEnds) {
  std::promise<void> release;
  server_.Answer(std::string(test::kCboeChainPath) + "_SPX.json",
                 test::HeldAnswer(HttpAnswer{.Body = test::CboeChainJson("SPXW", 6000, 25)},
                                  release.get_future().share()));
  controller_.Configure(GammaLevelsSettings(), "ES", M5());
  // Arrives while the S&P 500 answer is held. The service is busy, so the new underlying is only
  // noted and its chain not requested yet.
  controller_.Configure(GammaLevelsSettings(), "NQ", M5());
  EXPECT_EQ(RequestsTo("_NDX.json"), 0u);
  release.set_value();
  ASSERT_TRUE(test::RunEventsUntil([&] { return !controller_.Service().IsDownloading(); }));
  // The service may report the end of the load before its result is handled on this thread, so
  // pending events run before checking that the stale snapshot was dropped.
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown(), nullptr);  // the S&P 500 load is not shown

  controller_.CheckDownload();
  EXPECT_TRUE(ShowsSnapshotOf(core::UnderlyingIndex::Nasdaq100()));
  EXPECT_EQ(RequestsTo("_NDX.json"), 1u);
}

TEST_F(GammaControllerTest, SettingsThatNeedMoreDataDownloadAtOnceOthersOnlyRecompute) {
  GammaLevelsSettings settings;
  // Without the ETF only the index chain is needed, which leaves SPY.json unrequested until the
  // option is turned on.
  settings.IncludeEtf = false;
  controller_.Configure(settings, "ES", M5());
  ASSERT_TRUE(ShowsSnapshotOf(core::UnderlyingIndex::Sp500()));
  EXPECT_EQ(RequestsTo("SPY.json"), 0u);

  settings.IncludeEtf = true;
  controller_.Configure(settings, "ES", M5());
  // The clock has not moved and no tick was made, so the ETF chain can only come from a download
  // that Configure itself started.
  ASSERT_TRUE(test::RunEventsUntil([&] { return Shown() && Shown()->EtfChain.has_value(); }));

  settings.LevelsSource = std::string(GammaLevelsSettings::RuvuroSource);
  // An empty item list still yields a snapshot, one that carries a source note. The test uses the
  // note's arrival as the sign that this source was asked.
  server_.Answer("/ruvuro/SPX", HttpAnswer{.Body = R"({"data":{"items":[]}})"});
  now_ = now_ + 31;
  controller_.Configure(settings, "ES", M5());
  ASSERT_TRUE(test::RunEventsUntil([&] { return Shown() && Shown()->SourceNote.has_value(); }));
  EXPECT_EQ(ruvuro_requests_, 1);

  // Going back to the own source needs only chains that are already loaded. The unchanged request
  // count and the vanished note show that the snapshot was recomputed without a download.
  const size_t requests = server_.Requests().size();
  settings.LevelsSource = std::string(GammaLevelsSettings::OwnSource);
  controller_.Configure(settings, "ES", M5());
  ASSERT_TRUE(test::RunEventsUntil([&] { return Shown() && !Shown()->SourceNote; }));
  EXPECT_FALSE(controller_.Service().IsDownloading());
  EXPECT_EQ(server_.Requests().size(), requests);
}

TEST_F(GammaControllerTest, DownloadsFollowTheRefreshAndRetryAMinuteAfterAFailure) {
  const double start = now_;  // 10:00:00 in New York, a Monday
  controller_.Configure(GammaLevelsSettings(), "ES", M5());
  ASSERT_TRUE(ShowsSnapshotOf(core::UnderlyingIndex::Sp500()));
  // The refresh is due after 300 seconds: one second earlier a tick does nothing, and at exactly
  // start + 300 it downloads.
  now_ = start + 299;
  controller_.CheckDownload();
  EXPECT_FALSE(controller_.Service().IsDownloading());
  EXPECT_EQ(controller_.NextDownload(), start + 300);

  // The answer is held, so the download is still running when the test looks and the clock has
  // moved on before the failure arrives.
  std::promise<void> release;
  server_.Answer(std::string(test::kCboeChainPath) + "_SPX.json",
                 test::HeldAnswer(HttpAnswer{.Status = 500}, release.get_future().share()));
  now_ = start + 300;
  controller_.CheckDownload();
  EXPECT_TRUE(controller_.Service().IsDownloading());
  now_ = start + 320;  // the failure arrives at 10:05:20
  release.set_value();
  ASSERT_TRUE(test::RunEventsUntil([&] { return chart_.Gamma()->Error.has_value(); }));
  EXPECT_EQ(chart_.Gamma()->Error,
            "HttpRequestException: el servidor respondió 500 (Internal Server Error)");
  EXPECT_NE(Shown(), nullptr);  // the last snapshot stays meanwhile
  // The retry counts from when the failure arrived, 320 + 60 = 380. Counting from the start of the
  // download would give 360.
  EXPECT_EQ(controller_.NextDownload(), start + 380);
}

TEST_F(GammaControllerTest, RemovingTheIndicatorStopsAndClearsTheChart) {
  controller_.Configure(GammaLevelsSettings(), "ES", M5());
  ASSERT_TRUE(ShowsSnapshotOf(core::UnderlyingIndex::Sp500()));
  // Empty settings mean that the indicator was removed: the chart loses its gamma object
  // altogether, not just the snapshot, and the timer stops.
  controller_.Configure(std::nullopt, "ES", M5());
  EXPECT_EQ(chart_.Gamma(), nullptr);
  EXPECT_FALSE(controller_.Timer().isActive());

  controller_.Configure(GammaLevelsSettings(), "GC", M5());  // gold: only RuvuroTrade has it
  EXPECT_EQ(chart_.Gamma(), nullptr);
}

class GammaRegimeWatcherTest : public GammaDriversTest {
 protected:
  // Declared before the watcher, whose callback appends to it, so it exists for the watcher's
  // whole life.
  std::vector<GammaRegimeStatus> statuses_;
  GammaRegimeWatcher watcher_{[this](GammaRegimeStatus status) { statuses_.push_back(status); },
                              NewService(), [this] { return now_.load(); }};
};

TEST_F(GammaRegimeWatcherTest, SymbolsWithoutOwnChainsStayHidden) {
  watcher_.Configure("AAPL");
  watcher_.Configure("GC");
  EXPECT_EQ(watcher_.Status(), GammaRegimeStatus::Hidden);
  // Hidden is also the status at the start, and the callback reports changes only.
  EXPECT_TRUE(statuses_.empty());
  EXPECT_FALSE(watcher_.Timer().isActive());
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(GammaRegimeWatcherTest, OneLoadingPerUnderlyingThenTheRegime) {
  watcher_.Configure("ES");
  watcher_.Configure("MES");
  // The second symbol has the same underlying, so it neither restarts the load nor reports Loading
  // again.
  EXPECT_EQ(statuses_, std::vector<GammaRegimeStatus>{GammaRegimeStatus::Loading});
  ASSERT_TRUE(test::RunEventsUntil([&] { return statuses_.size() == 2; }));
  // Which regime comes out depends on the chain data, so the test only rules out the two statuses
  // that are not regimes.
  EXPECT_NE(statuses_[1], GammaRegimeStatus::Loading);
  EXPECT_NE(statuses_[1], GammaRegimeStatus::Unavailable);
  EXPECT_EQ(watcher_.Status(), statuses_[1]);

  watcher_.Configure("AAPL");
  EXPECT_EQ(statuses_.back(), GammaRegimeStatus::Hidden);
  EXPECT_FALSE(watcher_.Timer().isActive());
}

TEST_F(GammaRegimeWatcherTest, AFailureBeforeAnyRegimeShowsUnavailableAfterwardsNothing) {
  // Failing the very first download leaves no earlier regime to fall back on, the one case in
  // which Unavailable is reported.
  server_.Answer(std::string(test::kCboeChainPath) + "_NDX.json", HttpAnswer{.Status = 502});
  watcher_.Configure("NQ");
  ASSERT_TRUE(test::RunEventsUntil([&] { return statuses_.size() == 2; }));
  EXPECT_EQ(statuses_[1], GammaRegimeStatus::Unavailable);

  test::AnswerCboeChains(server_);
  // A failed download is due again after a minute, so this tick retries against the restored
  // answers.
  now_ = now_ + 60;
  watcher_.CheckDownload();
  ASSERT_TRUE(test::RunEventsUntil([&] { return statuses_.size() == 3; }));
  const GammaRegimeStatus regime = statuses_[2];
  EXPECT_NE(regime, GammaRegimeStatus::Unavailable);

  server_.Answer(std::string(test::kCboeChainPath) + "_NDX.json", HttpAnswer{.Status = 502});
  // After a success the next download is due in 300 seconds. It fails this time, but a regime is
  // known, so the old status stays and no fourth report is made.
  now_ = now_ + 300;
  watcher_.CheckDownload();
  ASSERT_TRUE(test::RunEventsUntil([&] { return !watcher_.Service().IsDownloading(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(watcher_.Status(), regime);
  EXPECT_EQ(statuses_.size(), 3u);
}

TEST(GammaRegimeBadgeTest, EachStatusHasItsTextColourAndTooltip) {
  struct Case {
    // Kept as a number to fix the enumerators' values and to allow 42, which stands for no listed
    // status and must get the same undetermined text as 5.
    int status;
    QString text;
    QString color;
    QString first_line;
  };
  const QString muted = QStringLiteral("#7d8590");
  const Case cases[] = {
      {1, QString::fromUtf16(u"Gamma \u2026"), muted, "Descargando datos de opciones de CBOE"},
      {2, "Gamma n/d", muted,
       "No se pudo descargar la cadena de opciones; se reintenta cada minuto"},
      {3, QString::fromUtf16(u"Gamma + \u00B7 sticky"), "#2ea67a",
       "Gamma positiva: los dealers estan largos de gamma y frenan el movimiento (rangos, vuelve "
       "al nivel)."},
      {4, QString::fromUtf16(u"Gamma \u2212 \u00B7 vol\u00E1til"), "#ef5350",
       "Gamma negativa: los dealers estan cortos de gamma y amplifican el movimiento (tendencia, "
       "mas volatilidad)."},
      {5, "Gamma ?", muted, "Regimen de gamma sin determinar"},
      {42, "Gamma ?", muted, "Regimen de gamma sin determinar"},
  };
  GammaRegimeBadge badge;
  EXPECT_TRUE(badge.isHidden());
  for (const Case& c : cases) {
    badge.Show(static_cast<GammaRegimeStatus>(c.status));
    // isHidden looks at the badge's own flag, so no visible parent window is needed.
    EXPECT_FALSE(badge.isHidden()) << c.status;
    EXPECT_EQ(badge.text(), c.text) << c.status;
    EXPECT_EQ(badge.Color(), c.color) << c.status;
    // The first line varies with the status, while the note on the estimate's data and sign
    // convention follows in every case.
    EXPECT_EQ(badge.toolTip(),
              c.first_line +
                  "\nEstimacion con datos de CBOE (interes abierto del dia anterior, precios "
                  "retrasados) y la convencion calls positivas / puts negativas.")
        << c.status;
  }
  badge.Show(GammaRegimeStatus::Hidden);
  EXPECT_TRUE(badge.isHidden());
}

}  // namespace
}  // namespace vc::app
