/*
 * Checks which stages of a replay run again when a setting or a tick file changes. EngineRuns
 * keeps one engine over a temporary folder with two days of ticks and turns its progress messages
 * into a string of letters. The engine lives on between runs, so each string shows what was kept
 * from the run before, and the order of the runs within a test matters. The last test covers a
 * date range without ticks and a stop requested in advance.
 */
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "TapeFiles.h"
#include "core/replay/ReplayEngine.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

// A day of `minutes` one-minute candles from 9:00 UTC, two trades each.
std::vector<std::array<int32_t, 3>> DayRecords(int32_t minutes) {
  std::vector<std::array<int32_t, 3>> records;
  for (int32_t m = 0; m < minutes; ++m) {
    // Minute 75 becomes At(9, 15) plus one hour, that is 10:15, so days longer than an hour keep
    // rising in time.
    records.push_back({At(9, m % 60) + (m / 60) * 3'600'000, 20000 + m % 7, 1});
    records.push_back({At(9, m % 60, 30) + (m / 60) * 3'600'000, 20001 + m % 5, 2});
  }
  return records;
}

// Runs the engine and tells which steps reported progress.
class EngineRuns {
 public:
  EngineRuns() : engine_(WorkerPool(2)) {
    settings_.TickFolder = folder_.Path();
    settings_.Instrument = "MES";
    settings_.From = Date(2025, 3, 10);
    settings_.To = Date(2025, 3, 14);
    folder_.WriteRecords("MES_20250310.bin", DayRecords(90));
    folder_.WriteRecords("MES_20250311.bin", DayRecords(60));
  }

  // "LBS" for a run that read, searched and simulated.
  std::string Run() {
    std::string steps;
    std::mutex lock;
    last_ = engine_.Run(
        settings_,
        [&](const ReplayProgress& p) {
          // Reports can come from the pool's threads, which share `steps`. A letter is added once,
          // so the string gives the order in which the stages first reported.
          std::lock_guard guard(lock);
          for (const auto& [prefix, letter] :
               {std::pair{"Leyendo", 'L'}, {"Buscando", 'B'}, {"Simulando", 'S'}}) {
            if (p.Message.starts_with(prefix) && steps.find(letter) == std::string::npos) {
              steps += letter;
            }
          }
        },
        {});
    return steps;
  }

  ReplaySettings& Settings() { return settings_; }
  const TapeFolder& Folder() const { return folder_; }
  const ReplayResult& Last() const { return last_; }

 private:
  TapeFolder folder_;
  ReplaySettings settings_;
  ReplayEngine engine_;
  ReplayResult last_;
};

TEST(ReplayEngineTest, ReusesCandlesAndSignalsUntilTheirInputsChange) {
  EngineRuns runs;
  EXPECT_EQ(runs.Run(), "LBS");
  EXPECT_EQ(runs.Last().Candles, 150);
  EXPECT_EQ(runs.Last().Days, 2);

  runs.Settings().Strategy.MaxLiveOrders = 3;
  EXPECT_EQ(runs.Run(), "S");  // only the strategy changed

  runs.Settings().Ob.MinObSizeTicks = 5;
  // The block settings feed the search, so it runs again, but over the candles already read.
  EXPECT_EQ(runs.Run(), "BS");

  runs.Settings().TimeframeSeconds = 300;
  EXPECT_EQ(runs.Run(), "LBS");
  // 90 and 60 minutes make 18 and 12 candles of five minutes.
  EXPECT_EQ(runs.Last().Candles, 18 + 12);

  // The exporter rewrote a day: its candles hold indices into the old trades.
  runs.Folder().WriteRecords("MES_20250311.bin", DayRecords(120));
  EXPECT_EQ(runs.Run(), "LBS");
  EXPECT_EQ(runs.Last().Candles, 18 + 24);
  // The simulation runs even when nothing has changed.
  EXPECT_EQ(runs.Run(), "S");
}

TEST(ReplayEngineTest, ARangeWithoutTicksFailsAndAStopRequestCancels) {
  EngineRuns runs;
  runs.Settings().From = Date(2025, 4, 1);
  runs.Settings().To = Date(2025, 4, 30);
  try {
    runs.Run();
    // FAIL records the failure and returns from the test, so the handler below deals only with
    // what the engine throws.
    FAIL() << "a range without ticks ran";
  } catch (const InvalidOperationError& error) {
    EXPECT_STREQ(error.what(), "No hay ticks en ese rango de fechas");
  }

  std::stop_source stop;
  stop.request_stop();
  ReplayEngine engine;
  // The range covers both written days and the token is already stopped when Run begins.
  EXPECT_THROW(engine.Run(ReplaySettings{.TickFolder = runs.Folder().Path(),
                                         .From = Date(2025, 3, 10),
                                         .To = Date(2025, 3, 14)},
                          nullptr, stop.get_token()),
               OperationCanceledError);
}

}  // namespace
}  // namespace vc::core
