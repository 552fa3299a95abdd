/*
 * Runs a MacroCalendarService against a local HTTP server and checks what a refresh leaves behind:
 * the events, the last error, the loaded flag and the number of Changed signals. The fixture
 * scripts the feed's answer and hands out settings that point at that server. A test builds its
 * service, calls Watch and then Refresh, in that order, because Refresh waits on the counter that
 * Watch feeds. The offline switch is an environment variable shared by the whole process, so it is
 * cleared before a test starts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <stdexcept>

#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "core/util/AppLog.h"
#include "core/util/OfflineSwitch.h"
#include "support/FutureWait.h"
#include "support/LocalHttpServer.h"
#include "support/LogFileReader.h"

namespace vc::app {
namespace {

using test::HttpAnswer;
using test::LocalHttpServer;
using test::RunEventsUntil;

// In UTC the entries fall at 13:30, 10:00 and 07:00. The first test expects two events with the
// 10:00 one in front, so the result does not follow the feed's order, and the 07:00 entry, which
// would lead a list sorted by time, is not kept.
constexpr const char* kFeed = R"([
  {"title":"Core CPI m/m","country":"USD","date":"2026-12-15T08:30:00-05:00","impact":"High",
   "forecast":"0.3%","previous":"0.2%"},
  {"title":"German ZEW Economic Sentiment","country":"EUR","date":"2026-12-15T11:00:00+01:00",
   "impact":"Medium"},
  {"title":"Claimant Count Change","country":"GBP","date":"2026-12-15T07:00:00+00:00",
   "impact":"High"}
])";

// Sets the offline switch for the life of the object, then clears it.
class OfflineValue {
 public:
  // The destructor unsets the variable and does not restore an earlier value, so an inner object
  // would also end the effect of an outer one.
  explicit OfflineValue(const char* value) { qputenv(core::OfflineSwitch::Variable, value); }
  ~OfflineValue() { qunsetenv(core::OfflineSwitch::Variable); }
};

class MacroCalendarServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value inherited from the shell that runs the tests would make the service refuse its
    // downloads.
    qunsetenv(core::OfflineSwitch::Variable);
    server_.Answer("/ff_calendar_thisweek.json", {.Body = kFeed});
  }

  MacroCalendarSettings Settings() const {
    return {.FeedUrl = server_.Url("/ff_calendar_thisweek.json")};
  }

  // Counts the service's Changed and checks each arrives on the UI thread.
  void Watch(MacroCalendarService& service) {
    // Connected without a context object, so the lambda runs directly in the thread that emits.
    // That is what makes the thread check below meaningful; a queued call would hide a signal
    // raised on a worker.
    QObject::connect(&service, &MacroCalendarService::Changed, [this] {
      ++changed_;
      if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++off_ui_thread_;
    });
  }

  // Runs one refresh to its end and waits for its Changed.
  void Refresh(MacroCalendarService& service) {
    // The count is taken before the call, so a Changed raised at any point of the refresh is
    // noticed.
    const int before = changed_;
    const QFuture<void> refresh = service.RefreshAsync();
    // Both conditions are needed: the future can finish while its Changed is still waiting in the
    // event loop. Without an earlier Watch the counter stays put and this wait fails.
    ASSERT_TRUE(RunEventsUntil([&] { return refresh.isFinished() && changed_ > before; }));
    EXPECT_EQ(changed_, before + 1);
  }

  // Replaces the answer for the requests that follow; the path is the one Settings points at.
  void Answer(HttpAnswer answer) { server_.Answer("/ff_calendar_thisweek.json", answer); }

  LocalHttpServer server_;
  int changed_ = 0;
  int off_ui_thread_ = 0;
};

TEST_F(MacroCalendarServiceTest, EachRefreshReportsItsOutcomeAndFailuresKeepTheEvents) {
  MacroCalendarService service(Settings());
  Watch(service);
  EXPECT_FALSE(service.HasLoaded());

  Refresh(service);
  ASSERT_EQ(service.Events().size(), 2u);
  EXPECT_EQ(service.Events()[0].Title, "German ZEW Economic Sentiment");
  EXPECT_EQ(service.LastError(), std::nullopt);
  EXPECT_TRUE(service.HasLoaded());
  const test::HttpRequestRecord request = server_.Requests().at(0);
  EXPECT_EQ(request.Method, "GET");
  EXPECT_EQ(request.Header("User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) VelmorinCharts/MacroCalendar");
  EXPECT_EQ(request.Header("Accept"), "application/json");

  // A copy, kept as the baseline that the failures below must leave untouched and the last refresh
  // must reproduce.
  const std::vector<core::MacroEvent> loaded = service.Events();
  struct Failure {
    HttpAnswer answer;
    std::string error;
  };
  // One failure comes from the HTTP status and one from a body that cannot be parsed, so both
  // stages are shown to keep the old events.
  for (const Failure& failure :
       {Failure{{.Status = 500}, "el servidor respondió 500 (Internal Server Error)"},
        Failure{{.Body = "<html>Mantenimiento</html>"}, "JSON no válido"}}) {
    Answer(failure.answer);
    Refresh(service);
    EXPECT_EQ(service.Events(), loaded);
    ASSERT_TRUE(service.LastError());
    // Just the start of the message is compared, so the text may go on with details of the
    // failure.
    EXPECT_TRUE(service.LastError()->starts_with(failure.error)) << *service.LastError();
    EXPECT_TRUE(service.HasLoaded());
  }

  // An empty list in a valid answer is a success, not a failure: it replaces the events and clears
  // the error left by the loop above.
  Answer({.Body = R"({"events":[]})"});
  Refresh(service);
  EXPECT_TRUE(service.Events().empty());
  EXPECT_EQ(service.LastError(), std::nullopt);

  Answer({.Body = kFeed});
  Refresh(service);
  EXPECT_EQ(service.Events(), loaded);
  EXPECT_EQ(service.LastError(), std::nullopt);
  EXPECT_EQ(off_ui_thread_, 0);
}

TEST_F(MacroCalendarServiceTest, AnAnswerThatDoesNotComeInTimeIsAFailure) {
  MacroCalendarSettings settings = Settings();
  // The answer is delayed by five minutes, so the 200 ms limit decides the outcome.
  settings.Timeout = std::chrono::milliseconds(200);
  MacroCalendarService service(settings);
  Watch(service);
  Answer({.Body = kFeed, .Delay = std::chrono::minutes(5)});
  Refresh(service);
  EXPECT_EQ(service.LastError(), "El servidor no respondió a tiempo");
  EXPECT_FALSE(service.HasLoaded());
}

TEST_F(MacroCalendarServiceTest, TheOfflineSwitchRefusesEveryDownloadWithoutARequest) {
  MacroCalendarService service(Settings());
  Watch(service);
  {
    OfflineValue offline("1");
    for (int i = 0; i < 2; ++i) {
      const QFuture<void> refresh = service.RefreshAsync();
      // A refused refresh hands back a finished future, yet its Changed comes later through the
      // event loop. In the first round the counter is still 0 after the call and becomes 1 once
      // events run; in the second it goes from 1 to 2.
      EXPECT_TRUE(refresh.isFinished());
      EXPECT_EQ(changed_, i);  // posted, not raised inside the call
      ASSERT_TRUE(RunEventsUntil([&] { return changed_ == i + 1; }));
      EXPECT_EQ(service.LastError(), "descargas desactivadas");
    }
  }
  EXPECT_TRUE(server_.Requests().empty());
  OfflineValue empty("");
  Refresh(service);
  EXPECT_EQ(service.LastError(), std::nullopt);
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(MacroCalendarServiceTest, OnlySecureAddressesAreAsked) {
  MacroCalendarSettings settings = Settings();
  settings.FeedUrl = "http://calendar.example.com/ff_calendar_thisweek.json";
  MacroCalendarService service(settings);
  Watch(service);
  Refresh(service);
  // The message repeats the refused address. The local server's address is accepted by the other
  // tests, so the refusal is not a blanket one.
  EXPECT_EQ(service.LastError(),
            "dirección no permitida (se requiere https): "
            "http://calendar.example.com/ff_calendar_thisweek.json");
}

TEST_F(MacroCalendarServiceTest, TimerTicksDuringASlowDownloadDoNothing) {
  std::promise<void> release;
  // Shared, so the handler can hold its own copy and wait on it again if a second request should
  // arrive.
  const std::shared_future<void> released = release.get_future().share();
  server_.Answer("/ff_calendar_thisweek.json", [released](const test::HttpRequestRecord&) {
    // The wait is bounded, so the handler ends even if the promise is not fulfilled.
    released.wait_for(LocalHttpServer::kWaitBound);
    return HttpAnswer{.Body = kFeed};
  });
  MacroCalendarSettings settings = Settings();
  // Far shorter than the held download, so several ticks fall inside it.
  settings.RefreshInterval = std::chrono::milliseconds(5);
  MacroCalendarService service(settings);
  Watch(service);
  int ticks = 0;
  QObject::connect(&service.RefreshTimer(), &QTimer::timeout, [&] { ++ticks; });

  service.Start();
  // Results are stored first and asserted after the release: a fatal assertion up here would leave
  // the test while the handler is still blocked.
  const bool requested = server_.WaitForRequests(1);
  const bool ticked = RunEventsUntil([&] { return ticks >= 3; });
  // Sampled while the answer is still held back, since after the release the next tick may rightly
  // start another download.
  const size_t requests = server_.Requests().size();
  const int changed = changed_;
  release.set_value();
  ASSERT_TRUE(requested);
  ASSERT_TRUE(ticked);
  EXPECT_EQ(requests, 1u);
  EXPECT_EQ(changed, 0);
  ASSERT_TRUE(RunEventsUntil([&] { return service.HasLoaded(); }));
}

TEST_F(MacroCalendarServiceTest, StartingTwiceRunsOneTimerAndOneFirstDownload) {
  MacroCalendarService service(Settings());
  Watch(service);
  // Half an hour, or 1,800,000 ms, so no tick can add a request during this test.
  EXPECT_EQ(service.RefreshTimer().interval(), 30 * 60 * 1000);
  service.Start();
  service.Start();
  EXPECT_TRUE(service.RefreshTimer().isActive());
  ASSERT_TRUE(RunEventsUntil([&] { return changed_ == 1; }));
  // The earlier second call came while the first download was pending; this one comes after it has
  // ended. Neither may start another.
  service.Start();
  QCoreApplication::processEvents();
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(changed_, 1);
}

TEST_F(MacroCalendarServiceTest, AnUnexpectedFailureIsLoggedAndStillReported) {
  QTemporaryDir folder;
  const std::string log = core::AppLog::Configure(folder.filePath("logs").toStdString());
  MacroCalendarSettings settings = Settings();
  // Stands in for the parser and throws something other than a download or format error, to reach
  // the path for unexpected exceptions.
  settings.Parse = [](std::string_view) -> std::vector<core::MacroEvent> {
    throw std::logic_error("lector roto");
  };
  MacroCalendarService service(settings);
  Watch(service);
  Refresh(service);
  core::AppLog::Shutdown();
  EXPECT_EQ(service.LastError(), "lector roto");
  EXPECT_FALSE(service.HasLoaded());
  const std::vector<std::string> lines = test::ReadLogLines(log);
  EXPECT_EQ(test::CountLinesWith(lines, "] Excepcion no capturada en tarea"), 1);
  EXPECT_EQ(test::CountLinesWith(lines, "std::logic_error: lector roto"), 1);
  // The refresh ended: the next one asks again.
  Refresh(service);
  // Two requests in total show that the exception did not leave the service believing a refresh is
  // still running.
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(MacroCalendarServiceTest, TheSharedServiceIsOneAndReadsTheCalendarFeed) {
  // Just the settings and the timer are looked at: with no Start or RefreshAsync here, the test
  // asks nothing of the real feed.
  MacroCalendarService& shared = MacroCalendarService::Shared();
  EXPECT_EQ(&shared, &MacroCalendarService::Shared());
  EXPECT_EQ(shared.Settings().FeedUrl, core::MacroCalendar::FeedUrl());
  EXPECT_TRUE(shared.Settings().FeedUrl.starts_with("https://"));
  EXPECT_TRUE(shared.Settings().FeedUrl.ends_with("/ff_calendar_thisweek.json"));
  EXPECT_EQ(shared.Settings().Timeout, std::chrono::seconds(20));
  EXPECT_FALSE(shared.RefreshTimer().isActive());
}

}  // namespace
}  // namespace vc::app
