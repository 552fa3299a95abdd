/*
 * Drives GammaLevelsService against a local HTTP server that plays both the Cboe chains and the
 * two Ruvuro endpoints. The service reaches them through injected seams, and a clock that the
 * tests move by hand decides when a download is too old to share. A typical test sets the server's
 * answers, calls Load, which requests and waits for an event, and then inspects LastSnapshot and
 * the number of requests per path. Answers and clock must be set before the load that should see
 * them. The last test replaces the server's chain with a promise, to control exactly when the load
 * ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QPromise>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/options/CboeDownloads.h"
#include "core/options/GammaComparisonLog.h"
#include "core/options/GammaLevelsService.h"
#include "core/options/GammaSnapshots.h"
#include "core/options/OptionChains.h"
#include "core/options/RuvuroClient.h"
#include "core/options/RuvuroLevels.h"
#include "core/util/AtomicFile.h"
#include "core/util/LocaleSeparators.h"
#include "core/util/OfflineSwitch.h"
#include "support/CboeChains.h"
#include "support/HeldAnswer.h"
#include "support/LocalHttpServer.h"
#include "support/Polling.h"
#include "support/TempDataFolder.h"

namespace vc::core {
namespace {

using test::HttpAnswer;
using SnapshotPtr = std::shared_ptr<const GammaSnapshot>;

using test::kCboeChainPath;

// Items are pasted in as they are, so several need commas between them; an empty string gives a
// valid answer with no expiries.
std::string RuvuroAnswer(const std::string& items) {
  return R"({"data":{"items":[)" + items + "]}}";
}

// The tests read these strikes back as levels: P1 becomes PutWall 5900, HVL becomes ZeroGamma 5990
// and C1 becomes CallWall 6120.
constexpr const char* kRuvuroItem =
    R"({"expiration_date":"2026-11-06","dte":4,"spot_price":6001,
        "snapshot_at":"2026-11-02T14:30:00Z",
        "levels":{"P1":{"strike":5900},"HVL":{"strike":5990},"C1":{"strike":6120}}})";

// What one service raised, gathered on the threads that raised it.
struct Events {
  // With no context object given, Qt calls the lambdas directly on the emitting thread, so no
  // event loop is needed. They hold this, so the object must stay in place while the service can
  // still raise events.
  explicit Events(GammaLevelsService& service) {
    QObject::connect(&service, &GammaLevelsService::SnapshotReady,
                     [this](SnapshotPtr snapshot) { Snapshots.Add(std::move(snapshot)); });
    QObject::connect(&service, &GammaLevelsService::Failed,
                     [this](std::string text) { Failures.Add(std::move(text)); });
  }
  // Load waits on this sum, so that it ends on success and failure alike.
  size_t Count() const { return Snapshots.Count() + Failures.Count(); }

  test::Gathered<SnapshotPtr> Snapshots;
  test::Gathered<std::string> Failures;
};

class GammaLevelsServiceTest : public ::testing::Test {
 protected:
  // A null array records that the variable was not set, which is a different state from being set
  // to an empty value. It is saved in the initializer because the body then changes the
  // environment.
  GammaLevelsServiceTest()
      : offline_(qEnvironmentVariableIsSet(OfflineSwitch::Variable)
                     ? qgetenv(OfflineSwitch::Variable)
                     : QByteArray()) {
    // A switch inherited from the caller's environment would make the loads fail before they reach
    // the server.
    qunsetenv(OfflineSwitch::Variable);
    QDir().mkpath(QString::fromStdString(data_.DataFolder()));
    WriteFileAtomically(RuvuroLevels::KeyPath(), std::string("sk-test"));
    AnswerChains();
    server_.Answer("/primary", HttpAnswer{.Body = RuvuroAnswer(kRuvuroItem)});
    // The same expiry as the primary answer, but with only a second call wall.
    server_.Answer("/secondary", HttpAnswer{.Body = RuvuroAnswer(
                                                R"({"expiration_date":"2026-11-06",
                                                    "levels":{"C2":{"strike":6150}}})")});
  }
  // The environment belongs to the whole process, so a value left behind would reach the tests
  // that run next.
  ~GammaLevelsServiceTest() override {
    if (offline_.isNull()) {
      qunsetenv(OfflineSwitch::Variable);
    } else {
      qputenv(OfflineSwitch::Variable, offline_);
    }
  }

  void AnswerChains() { test::AnswerCboeChains(server_); }

  static std::string Path(const std::string& file) { return std::string(kCboeChainPath) + file; }

  // Services made here share the fixture's downloaders, clock and log, which is what lets two of
  // them reuse one download. The lambdas hold this, so a service must be gone before the fixture
  // is; the local pointers in the tests see to that.
  std::unique_ptr<GammaLevelsService> NewService(bool with_ruvuro = true) {
    GammaLevelsService::Seams seams{
        .Fetch = [this](const std::string& url) { return downloads_.SharedDownload(url); },
        .Now = [this] { return now_.load(); },
        .ComparisonLog = log_,
        .CboeBaseUrl = server_.Url(kCboeChainPath)};
    if (with_ruvuro) {
      seams.Ruvuro = [this](const std::string& symbol) {
        return ruvuro_.SharedDownload(server_.Url("/primary"), symbol);
      };
      seams.RuvuroSecondary = [this](const std::string& symbol) {
        return ruvuro_.SharedDownload(server_.Url("/secondary"), symbol);
      };
    }
    return std::make_unique<GammaLevelsService>(std::move(seams));
  }

  // Requests a load and waits for its event.
  static void Load(GammaLevelsService& service, Events& events, const UnderlyingIndex& underlying,
                   const GammaLevelsSettings& settings) {
    // Counted before the request, because the event may arrive on another thread before the next
    // statement runs.
    const size_t before = events.Count();
    // ASSERT leaves only this helper, not the calling test, so the checks after a failed Load
    // still run.
    ASSERT_TRUE(service.Request(underlying, settings));
    ASSERT_TRUE(test::Eventually([&] { return events.Count() > before; }));
    // The event may be seen while the service still reports a download. Waiting for the flag to
    // clear keeps the next Request from being refused.
    EXPECT_TRUE(test::Eventually([&] { return !service.IsDownloading(); }));
  }

  // Totals run from the start of the test and are not reset between loads, so expected counts are
  // cumulative. The path must match exactly.
  size_t RequestsTo(const std::string& path) const {
    size_t count = 0;
    for (const test::HttpRequestRecord& request : server_.Requests()) {
      count += request.Path == path ? 1 : 0;
    }
    return count;
  }

  static GammaLevelsSettings Ruvuro() {
    GammaLevelsSettings settings;
    settings.LevelsSource = std::string(GammaLevelsSettings::RuvuroSource);
    return settings;
  }

  const QByteArray offline_;  // as the test found it
  // Members are built in this order and destroyed in reverse. data_ has to come before log_, whose
  // path is taken from it, and now_ comes before the downloaders, whose clocks read it.
  test::TempDataFolder data_;
  test::LocalHttpServer server_;
  // Atomic because loads may read the time on other threads while the test moves it.
  std::atomic<double> now_ = test::GammaMonday();
  CboeDownloads downloads_{{.Clock = [this] { return now_.load(); }}};
  RuvuroClient ruvuro_{{.Clock = [this] { return now_.load(); }}};
  const std::shared_ptr<GammaComparisonLog> log_ =
      std::make_shared<GammaComparisonLog>(data_.DataFolder() + "/gamma-comparison.csv");
};

TEST_F(GammaLevelsServiceTest, ServicesShareEachDownloadForThirtySeconds) {
  auto first = NewService();
  auto second = NewService();
  Events first_events(*first), second_events(*second);

  Load(*first, first_events, UnderlyingIndex::Sp500(), {});
  // Ten seconds later is still inside the sharing period, so the second service adds no request to
  // either chain.
  now_ = now_ + 10;
  Load(*second, second_events, UnderlyingIndex::Sp500(), {});
  EXPECT_EQ(RequestsTo(Path("_SPX.json")), 1u);
  EXPECT_EQ(RequestsTo(Path("SPY.json")), 1u);
  ASSERT_EQ(second_events.Snapshots.Count(), 1u);
  EXPECT_EQ(second_events.Snapshots.Values()[0]->Chain.Contracts,
            first->LastSnapshot()->Chain.Contracts);
  EXPECT_EQ(first->LastSnapshot()->Chain.Spot, 6000);
  EXPECT_TRUE(first->LastSnapshot()->EtfChain.has_value());

  const test::HttpRequestRecord request = server_.Requests().at(0);
  EXPECT_EQ(request.Header("User-Agent"), std::string(CboeDownloads::UserAgent));
  EXPECT_EQ(request.Header("Accept"), "application/json");

  now_ = now_ + 21;  // 31 s after the first
  Load(*first, first_events, UnderlyingIndex::Sp500(), {});
  EXPECT_EQ(RequestsTo(Path("_SPX.json")), 2u);
  EXPECT_EQ(RequestsTo(Path("SPY.json")), 2u);
}

// The retry comes just 1 s after the failure, well inside the thirty seconds for which a good
// download is shared. The second request shows that the failure was not kept.
TEST_F(GammaLevelsServiceTest, AFailedDownloadIsNotHandedOutAgain) {
  auto service = NewService();
  Events events(*service);
  server_.Answer(Path("_SPX.json"), HttpAnswer{.Status = 500});
  Load(*service, events, UnderlyingIndex::Sp500(), {});
  ASSERT_EQ(events.Failures.Count(), 1u);
  EXPECT_EQ(events.Failures.Values()[0],
            "HttpRequestException: el servidor respondió 500 (Internal Server Error)");
  // A failed index chain gives no snapshot at all, not even a partial one.
  EXPECT_EQ(service->LastSnapshot(), nullptr);

  AnswerChains();
  now_ = now_ + 1;
  Load(*service, events, UnderlyingIndex::Sp500(), {});
  EXPECT_EQ(events.Snapshots.Count(), 1u);
  EXPECT_EQ(RequestsTo(Path("_SPX.json")), 2u);
}

TEST_F(GammaLevelsServiceTest, TheOfflineSwitchFailsEveryLoadWithoutARequest) {
  auto service = NewService();
  Events events(*service);
  // Set after the service was built, so the switch has to be read when a load runs and not once at
  // construction.
  qputenv(OfflineSwitch::Variable, "1");
  Load(*service, events, UnderlyingIndex::Sp500(), {});
  // Gold with Ruvuro as source covers the other route: it fails with the same text as the Cboe
  // load.
  Load(*service, events, UnderlyingIndex::Gold(), Ruvuro());
  EXPECT_EQ(events.Failures.Values(),
            (std::vector<std::string>(2, "InvalidOperationException: descargas desactivadas")));
  EXPECT_TRUE(server_.Requests().empty());

  // An empty value counts as switched off.
  qputenv(OfflineSwitch::Variable, "");
  Load(*service, events, UnderlyingIndex::Sp500(), {});
  EXPECT_EQ(events.Snapshots.Count(), 1u);
}

TEST_F(GammaLevelsServiceTest, TheEtfChainIsFetchedOnlyWhenAskedAndMayBeMissing) {
  auto service = NewService();
  Events events(*service);
  GammaLevelsSettings without_etf;
  without_etf.IncludeEtf = false;
  Load(*service, events, UnderlyingIndex::Sp500(), without_etf);
  const SnapshotPtr index_only = service->LastSnapshot();
  ASSERT_NE(index_only, nullptr);
  EXPECT_EQ(RequestsTo(Path("SPY.json")), 0u);
  EXPECT_FALSE(index_only->EtfChain.has_value());
  // Not asking for the ETF differs from failing to get it: here both the chain and the error stay
  // unset.
  EXPECT_FALSE(index_only->EtfError.has_value());

  // The clock stands still, so the index chain is reused. SPY has not been downloaded yet, so this
  // load does meet the 404.
  server_.Answer(Path("SPY.json"), HttpAnswer{.Status = 404});
  Load(*service, events, UnderlyingIndex::Sp500(), {});
  const SnapshotPtr missing_etf = service->LastSnapshot();
  // The load still succeeds and keeps just the kind of error, without the message.
  EXPECT_EQ(missing_etf->EtfError, "HttpRequestException");
  EXPECT_FALSE(missing_etf->EtfChain.has_value());
  // Without the ETF, the levels must equal those built from the index chain alone.
  EXPECT_EQ(missing_etf->Levels,
            GammaSnapshots::Build(UnderlyingIndex::Sp500(), index_only->Chain, std::nullopt, {},
                                  test::GammaMonday(), std::nullopt)
                .Levels);
}

TEST_F(GammaLevelsServiceTest, AnEtfTimeOutFailsTheLoad) {
  // A separate downloader with a 300 ms limit keeps the test short. The service's lambda refers to
  // it, so it is declared first and outlives the service.
  CboeDownloads impatient({.Timeout = std::chrono::milliseconds(300)});
  GammaLevelsService service(
      {.Fetch = [&](const std::string& url) { return impatient.SharedDownload(url); },
       .Now = [this] { return now_.load(); },
       .CboeBaseUrl = server_.Url(kCboeChainPath)});
  Events events(service);
  // Unlike the 404 in the test above, which costs only the ETF part, an answer held beyond the
  // limit fails the whole load.
  server_.Answer(Path("SPY.json"), HttpAnswer{.Body = "{}", .HoldAfter = 0});
  Load(service, events, UnderlyingIndex::Sp500(), {});
  ASSERT_EQ(events.Failures.Count(), 1u);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the text open.
  EXPECT_EQ(events.Failures.Values()[0].rfind("TimeoutException: ", 0), 0u);
  EXPECT_EQ(service.LastSnapshot(), nullptr);
}

TEST_F(GammaLevelsServiceTest, ARequestDuringALoadIsRefused) {
  auto service = NewService();
  Events events(*service);
  // The index answer waits for this promise, so the load is certain to be running when the second
  // request is made.
  std::promise<void> release;
  server_.Answer(Path("_SPX.json"),
                 test::HeldAnswer(HttpAnswer{.Body = test::CboeChainJson("SPXW", 6000, 25)},
                                  release.get_future().share()));
  ASSERT_TRUE(service->Request(UnderlyingIndex::Sp500(), {}));
  EXPECT_TRUE(service->IsDownloading());
  // The refused request is dropped, not queued: no NDX download follows even after the first load
  // ends.
  EXPECT_FALSE(service->Request(UnderlyingIndex::Nasdaq100(), {}));
  // Must come before the wait below, which could not end while the answer is held.
  release.set_value();
  ASSERT_TRUE(events.Snapshots.WaitForCount(1));
  EXPECT_EQ(service->LastSnapshot()->Underlying, UnderlyingIndex::Sp500());
  EXPECT_EQ(RequestsTo(Path("_NDX.json")), 0u);
}

TEST_F(GammaLevelsServiceTest, OwnLevelsNeverAskRuvuroAndRuvuroLevelsAreLabelledAndCompared) {
  auto service = NewService();
  Events events(*service);
  Load(*service, events, UnderlyingIndex::Sp500(), {});
  EXPECT_EQ(RequestsTo("/primary"), 0u);
  EXPECT_FALSE(service->LastSnapshot()->SourceLabel.has_value());

  Load(*service, events, UnderlyingIndex::Sp500(), Ruvuro());
  const SnapshotPtr snapshot = service->LastSnapshot();
  // Day and month of the 2026-11-06 expiry, joined by the locale's separator, for example 06/11
  // where that is a slash. Taking it from QLocale lets the test pass under other regional
  // settings.
  EXPECT_EQ(snapshot->SourceLabel, "Ruvuro 06" + DateSeparator(QLocale()) + "11");
  EXPECT_EQ(snapshot->Levels.CallWall, 6120);
  EXPECT_EQ(snapshot->Levels.PutWall, 5900);
  EXPECT_EQ(snapshot->Levels.ZeroGamma, 5990);
  EXPECT_FALSE(snapshot->SourceNote.has_value());
  ASSERT_TRUE(snapshot->Comparison.has_value());
  EXPECT_TRUE(service->HasRuvuroFor("SPX"));
  EXPECT_EQ(RequestsTo("/primary"), 1u);
  EXPECT_EQ(RequestsTo("/secondary"), 1u);
  // Two loads leave one key, because only the second had Ruvuro data to compare.
  EXPECT_EQ(log_->LoadKeys().size(), 1u);
}

// Four loads in sequence, where the outcome depends on what the earlier ones left behind, so their
// order cannot be changed.
TEST_F(GammaLevelsServiceTest, RuvuroFailuresLeaveANote) {
  auto service = NewService();
  Events events(*service);
  GammaLevelsSettings wants_secondary = Ruvuro();
  wants_secondary.RuvuroSecondaryWallsPerSide = 2;

  server_.Answer("/primary", HttpAnswer{.Status = 503});
  Load(*service, events, UnderlyingIndex::Sp500(), Ruvuro());
  // No Ruvuro data has been received yet, so the service has only its own levels to show.
  EXPECT_EQ(service->LastSnapshot()->SourceNote,
            "RUVURO NO DISPONIBLE (HttpRequestException): niveles propios");
  EXPECT_FALSE(service->LastSnapshot()->SourceLabel.has_value());

  server_.Answer("/primary", HttpAnswer{.Body = RuvuroAnswer(kRuvuroItem)});
  server_.Answer("/secondary", HttpAnswer{.Status = 500});
  // The steps of 31 s outlast the thirty-second sharing, so that the newly set answers are
  // requested.
  now_ = now_ + 31;
  Load(*service, events, UnderlyingIndex::Sp500(), wants_secondary);
  EXPECT_EQ(service->LastSnapshot()->SourceNote, "Ruvuro: etiquetas secundarias no disponibles");
  // Losing the secondary answer costs only its labels; the primary call wall is still used.
  EXPECT_EQ(service->LastSnapshot()->Levels.CallWall, 6120);

  server_.Answer("/primary", HttpAnswer{.Status = 503});
  now_ = now_ + 31;
  Load(*service, events, UnderlyingIndex::Sp500(), Ruvuro());
  // The same 503 as in the first load, but now there is earlier Ruvuro data, so it is kept and
  // CallWall stays at 6120.
  EXPECT_EQ(service->LastSnapshot()->SourceNote,
            "RUVURO sin respuesta: se mantienen los datos anteriores");
  EXPECT_EQ(service->LastSnapshot()->Levels.CallWall, 6120);

  // An empty list is a successful answer, so it replaces the earlier data instead of being bridged
  // by it, and the service returns to its own levels.
  server_.Answer("/primary", HttpAnswer{.Body = RuvuroAnswer("")});
  now_ = now_ + 31;
  Load(*service, events, UnderlyingIndex::Sp500(), Ruvuro());
  EXPECT_EQ(service->LastSnapshot()->SourceNote, "RUVURO SIN NIVELES: niveles propios");
  // Ruvuro trouble appears as a note on the snapshot and not as a Failed event.
  EXPECT_TRUE(events.Failures.Values().empty());
}

TEST_F(GammaLevelsServiceTest, AnUnderlyingWithoutOwnChainsGetsAPlaceholder) {
  auto service = NewService();
  Events events(*service);
  server_.Answer("/primary", HttpAnswer{.Body = RuvuroAnswer(
                                            R"({"expiration_date":"2026-11-06","dte":4,"levels":{}},
                                   {"expiration_date":"2026-11-13","dte":11,
                                    "snapshot_at":"2026-11-02T14:00:00Z","levels":{}})")});
  // The default settings do not select Ruvuro, but Gold has no chain of its own, so Ruvuro is
  // asked anyway.
  Load(*service, events, UnderlyingIndex::Gold(), {});
  SnapshotPtr snapshot = service->LastSnapshot();
  ASSERT_NE(snapshot, nullptr);
  // Neither item carries a spot price, and 0 stands for that.
  EXPECT_EQ(snapshot->Levels.Spot, 0);
  // The time comes from the second item, since the first has no snapshot_at: 14:00 UTC is one hour
  // before the fixture's clock at 15:00.
  EXPECT_EQ(snapshot->Chain.LastTradeUtc, test::GammaMonday() - 3600);
  EXPECT_TRUE(snapshot->Chain.Contracts.empty());
  EXPECT_FALSE(snapshot->Comparison.has_value());
  EXPECT_TRUE(server_.Requests().size() >= 1u);
  EXPECT_EQ(RequestsTo(Path("_SPX.json")), 0u);

  server_.Answer("/primary", HttpAnswer{.Body = RuvuroAnswer(
                                            R"({"expiration_date":"2026-11-06","dte":4,
                                                "spot_price":4012.5,"levels":{}})")});
  now_ = now_ + 31;
  Load(*service, events, UnderlyingIndex::Gold(), {});
  snapshot = service->LastSnapshot();
  EXPECT_EQ(snapshot->Levels.Spot, 4012.5);
  // With no snapshot_at in the answer, the time falls back to the service's clock. It does not
  // move during the load, so exact equality holds.
  EXPECT_EQ(snapshot->Chain.LastTradeUtc, now_.load());
}

TEST_F(GammaLevelsServiceTest, RecomputeRebuildsFromTheChainsHeldOnly) {
  auto service = NewService();
  Events events(*service);
  // Before the first load there is no chain to rebuild from, so the call raises nothing.
  service->Recompute({});
  EXPECT_EQ(events.Count(), 0u);

  Load(*service, events, UnderlyingIndex::Sp500(), {});
  const size_t requests = server_.Requests().size();
  GammaLevelsSettings month;
  month.MaxDaysToExpiry = 1;
  service->Recompute(month);
  // There is no wait here: Recompute has to raise its event before it returns. One snapshot comes
  // from the load and one from the rebuild.
  EXPECT_EQ(events.Snapshots.Count(), 2u);
  EXPECT_EQ(server_.Requests().size(), requests);
  // Compares the whole snapshot, not only the levels. The clock has not moved since the load, so
  // GammaMonday is still the build time.
  EXPECT_EQ(*service->LastSnapshot(),
            GammaSnapshots::Build(UnderlyingIndex::Sp500(), service->LastSnapshot()->Chain,
                                  service->LastSnapshot()->EtfChain, month, test::GammaMonday(),
                                  std::nullopt));
}

// A load still running when its service and the program's log go, as at the end of the process:
// it records into the log it shares, never into a freed one.
TEST_F(GammaLevelsServiceTest, ALoadEndingAfterItsServiceAndTheLogRecordsIntoALiveLog) {
  QPromise<std::string> index_chain;
  // The future stays pending until addResult and finish are called below, which holds the load at
  // its chain download for as long as the test needs.
  index_chain.start();
  std::atomic<bool> fetching{false};
  const std::string path = data_.DataFolder() + "/late-comparison.csv";
  auto log = std::make_shared<GammaComparisonLog>(path);
  auto service = std::make_unique<GammaLevelsService>(GammaLevelsService::Seams{
      .Fetch =
          [&](const std::string&) {
            // Set on the thread that runs the load, to tell the test that the download has been
            // reached.
            fetching = true;
            return index_chain.future();
          },
      .Now = [] { return test::GammaMonday(); },
      .Ruvuro =
          [this](const std::string& symbol) {
            return ruvuro_.SharedDownload(server_.Url("/primary"), symbol);
          },
      .ComparisonLog = log,
      .CboeBaseUrl = server_.Url(kCboeChainPath)});
  GammaLevelsSettings settings = Ruvuro();
  // The lambda above hands out the same future for any URL, so the ETF is left out and the index
  // chain is the only one asked for.
  settings.IncludeEtf = false;
  ASSERT_TRUE(service->Request(UnderlyingIndex::Sp500(), settings));
  // Dropping the service before the load reached its download would not test a load in progress.
  ASSERT_TRUE(test::Eventually([&] { return fetching.load(); }));

  // This must return while the chain is still pending: if it waited for the load, the test would
  // hang, because the chain is delivered only afterwards.
  service.reset();
  // Gives up the test's own reference, so the log lives on only if the running load holds one.
  log.reset();
  index_chain.addResult(test::CboeChainJson("SPXW", 6000, 25));
  index_chain.finish();
  // With the service gone there is no event to wait for, so the file is polled. Each try opens a
  // new log on the path and reads its keys from disk.
  EXPECT_TRUE(test::Eventually([&] { return GammaComparisonLog(path).LoadKeys().size() == 1; }));
}

}  // namespace
}  // namespace vc::core
