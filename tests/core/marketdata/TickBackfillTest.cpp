/*
 * Checks how missing trade history is planned and fetched. The planner turns stored times into
 * windows; the fetch loop then walks one window by asking a batch source for trades from a given
 * second, moving its cursor on after each answer until the window ends, the request limit is
 * reached or a stop is requested. PreferRemote joins two such sources into one, so the loop need
 * not know which of them answered. Scripted sources stand in for the network and record the
 * seconds they were asked for, which makes the cursor's path visible.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/marketdata/BackfillPlanner.h"
#include "core/marketdata/TickBackfill.h"
#include "core/marketdata/TickBatchSources.h"

namespace vc::core {
namespace {

constexpr double kNow = 1'700'000'000;
constexpr double kDay = 86400;

TEST(BackfillPlannerTest, GapWindowRunsFromTheNewestStoredSecondToTheRecording) {
  const double earliest = kNow - kDay;
  EXPECT_EQ(BackfillPlanner::GapWindow(earliest, kNow, std::nullopt, kNow - 10),
            (BackfillWindow{kNow - kDay, kNow - 10}));
  // With trades already stored, the window starts one second after the newest of them: kNow -
  // 100.5 gives kNow - 99.5.
  EXPECT_EQ(BackfillPlanner::GapWindow(earliest, kNow, kNow - 100.5, kNow - 10),
            (BackfillWindow{kNow - 99.5, kNow - 10}));
  // Here the start would be kNow - 9.5, which is past the end at kNow - 10, so there is nothing to
  // fetch.
  EXPECT_EQ(BackfillPlanner::GapWindow(earliest, kNow, kNow - 10.5, kNow - 10), std::nullopt);
}

TEST(BackfillPlannerTest, EarlierDayWindowsGoBackAtMostSevenDaysToTheDepth) {
  const std::vector<BackfillWindow> windows =
      BackfillPlanner::EarlierDayWindows(kNow - 2.5 * kDay, kNow, 10);
  // The windows are one day long and run newest first from the oldest stored time. A depth of 10
  // days leaves 7.5 days to fill, but the cap stops at seven windows, the last one starting 2.5 +
  // 7 = 9.5 days back.
  ASSERT_EQ(windows.size(), 7u);
  EXPECT_EQ(windows.front(), (BackfillWindow{kNow - 3.5 * kDay, kNow - 2.5 * kDay}));
  EXPECT_EQ(windows.back(), (BackfillWindow{kNow - 9.5 * kDay, kNow - 8.5 * kDay}));
  // With nothing stored, the first window ends at now, and the depth of 2 days rather than the cap
  // ends the list.
  EXPECT_EQ(BackfillPlanner::EarlierDayWindows(std::nullopt, kNow, 2),
            (std::vector<BackfillWindow>{{kNow - kDay, kNow}, {kNow - 2 * kDay, kNow - kDay}}));
}

// A source that answers from a list of pages and writes down the seconds it was asked for.
struct ScriptedSource {
  std::vector<std::vector<Tick>> Pages;
  std::vector<double> Asked;

  // The returned function holds a pointer to this object, so the script must outlive it. The
  // length of Asked doubles as the call counter, and calls past the last page get an empty answer.
  TickBatchSource Source() {
    return [this](double from, std::stop_token) {
      const size_t call = Asked.size();
      Asked.push_back(from);
      return call < Pages.size() ? Pages[call] : std::vector<Tick>{};
    };
  }
};

std::vector<Tick> TicksAt(std::initializer_list<double> times) {
  std::vector<Tick> ticks;
  for (double time : times) ticks.push_back({.Timestamp = time, .Price = 100, .Size = 1});
  return ticks;
}

TEST(TickBackfillTest, ThreeEmptyAnswersEndTheWindowCompleteAfter3600Seconds) {
  ScriptedSource script;
  // Waited on from a thread that runs no event loop, as the command-line probe does.
  const BackfillResult result =
      TickBackfill::FetchTradeTicksAsync(script.Source(), kNow, kNow + kDay, {}, {}, 1500).result();
  EXPECT_TRUE(result.Complete);
  EXPECT_EQ(result.Requests, 3);
  // Each empty answer moves the cursor on by 1800 s. The third one in a row ends the window as
  // complete, although most of the day was not asked for.
  EXPECT_EQ(script.Asked, (std::vector<double>{kNow, kNow + 1800, kNow + 3600}));
}

TEST(TickBackfillTest, PagesGoOnFromTheLastSecondSkippingTheTradesAlreadyTaken) {
  ScriptedSource script;
  script.Pages = {
      TicksAt({kNow + 0.2, kNow + 5.1, kNow + 5.6}),
      TicksAt({kNow + 5.1, kNow + 5.6, kNow + 5.9, kNow + 8}),
      TicksAt({kNow + 8, kNow + 9, kNow + 20, kNow + 30}),
  };
  std::vector<size_t> batches;
  std::vector<double> progress;
  const BackfillResult result = TickBackfill::FetchTradeTicks(
      script.Source(), kNow, kNow + 30, [&](double f) { progress.push_back(f); }, {}, 1500,
      [&](const std::vector<Tick>& kept) { batches.push_back(kept.size()); });
  // The next request starts at the whole second of the last trade (5.6 gives 5), because more
  // trades of that second may follow. The page then repeats trades already taken, and these must
  // be skipped.
  EXPECT_EQ(script.Asked, (std::vector<double>{kNow, kNow + 5, kNow + 8}));
  std::vector<double> times;
  for (const Tick& tick : *result.Ticks) times.push_back(tick.Timestamp);
  // The trade at kNow + 30 is left out, since the end of the window is exclusive.
  EXPECT_EQ(times, (std::vector<double>{kNow + 0.2, kNow + 5.1, kNow + 5.6, kNow + 5.9, kNow + 8,
                                        kNow + 9, kNow + 20}));
  // Only new trades are handed on: the second page has four with two repeats, the third has four
  // with one repeat and one at the end.
  EXPECT_EQ(batches, (std::vector<size_t>{3, 2, 2}));
  EXPECT_TRUE(result.Complete);
  // The page that reaches the end of the window reports no progress, so two pages out of three do.
  EXPECT_EQ(progress, (std::vector<double>{5.0 / 30, 8.0 / 30}));
}

TEST(TickBackfillTest, AFullPageInOneSecondMovesTheCursorByOneSecond) {
  ScriptedSource script;
  // All 1000 trades share one second, so going back to the whole second of the last trade would
  // ask for kNow again without end. The cursor has to step to kNow + 1 instead.
  script.Pages = {std::vector<Tick>(1000, Tick{.Timestamp = kNow + 0.5, .Price = 1, .Size = 1}),
                  TicksAt({kNow + 100})};
  const BackfillResult result =
      TickBackfill::FetchTradeTicks(script.Source(), kNow, kNow + 50, {}, {}, 1500);
  EXPECT_EQ(script.Asked, (std::vector<double>{kNow, kNow + 1}));
  EXPECT_EQ(result.Ticks->size(), 1000u);
  EXPECT_TRUE(result.Complete);
}

TEST(TickBackfillTest, TheRequestLimitAndAStopEndTheWindowIncomplete) {
  ScriptedSource script;
  script.Pages = {TicksAt({kNow + 1}), TicksAt({kNow + 2}), TicksAt({kNow + 3})};
  const BackfillResult limited =
      TickBackfill::FetchTradeTicks(script.Source(), kNow, kNow + 50, {}, {}, 2);
  EXPECT_FALSE(limited.Complete);
  EXPECT_EQ(limited.Requests, 2);

  std::stop_source stop;
  // The stop is requested before the fetch begins, so not even a first request goes out.
  stop.request_stop();
  const BackfillResult stopped =
      TickBackfill::FetchTradeTicks(script.Source(), kNow, kNow + 50, {}, stop.get_token(), 10);
  EXPECT_FALSE(stopped.Complete);
  EXPECT_EQ(stopped.Requests, 0);
}

TEST(TickBatchSourcesTest, ALateOrEmptyRemoteAnswerGoesToTheFallbackForThatRequestOnly) {
  std::vector<double> remote_asked;
  std::vector<double> fallback_asked;
  int notes = 0;
  const TickBatchSource source = TickBatchSources::PreferRemote(
      [&](double from, std::stop_token) {
        remote_asked.push_back(from);
        // An answer that starts 301 s after the requested second counts as late, while one that
        // starts exactly 300 s after it is still accepted.
        if (remote_asked.size() == 1) return TicksAt({from + 301});
        if (remote_asked.size() == 2) return TicksAt({from + 300});
        return std::vector<Tick>{};
      },
      [&](double from, std::stop_token) {
        fallback_asked.push_back(from);
        return TicksAt({from});
      },
      [&](std::exception_ptr) { ++notes; });
  EXPECT_EQ(source(kNow, {}), TicksAt({kNow}));
  EXPECT_EQ(source(kNow + 10, {}), TicksAt({kNow + 310}));
  EXPECT_EQ(source(kNow + 20, {}), TicksAt({kNow + 20}));
  // The remote is asked all three times: a late or empty answer does not switch it off, and
  // neither is reported as a failure.
  EXPECT_EQ(remote_asked, (std::vector<double>{kNow, kNow + 10, kNow + 20}));
  EXPECT_EQ(fallback_asked, (std::vector<double>{kNow, kNow + 20}));
  EXPECT_EQ(notes, 0);
}

TEST(TickBatchSourcesTest, TheFirstRemoteFailureIsNotedAndLeavesTheRestToTheFallback) {
  int remote_calls = 0;
  std::vector<std::string> notes;
  const TickBatchSource source = TickBatchSources::PreferRemote(
      [&](double, std::stop_token) -> std::vector<Tick> {
        // The lambda needs its explicit return type, because a body that only throws would
        // otherwise be deduced as void.
        ++remote_calls;
        throw std::runtime_error("404");
      },
      [&](double from, std::stop_token) { return TicksAt({from}); },
      [&](std::exception_ptr error) {
        try {
          // An exception_ptr gives no access to its message, so it has to be rethrown and caught
          // to read it.
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          notes.push_back(e.what());
        }
      });
  EXPECT_EQ(source(kNow, {}), TicksAt({kNow}));
  EXPECT_EQ(source(kNow + 1, {}), TicksAt({kNow + 1}));
  // Two requests but one remote call: after the first exception the remote is not tried again.
  EXPECT_EQ(remote_calls, 1);
  EXPECT_EQ(notes, std::vector<std::string>{"404"});
}

}  // namespace
}  // namespace vc::core
