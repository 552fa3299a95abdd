// The SQLite stores. Each change is one batch committed in one transaction; after a kill the
// database must open, pass its integrity check, hold every batch whose commit returned and hold
// each batch whole or not at all.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "app/crashsafety/stores/StoreCase.h"
#include "core/marketdata/Timeframe.h"
#include "storage/FootprintCandleCache.h"
#include "storage/HistoryCache.h"
#include "storage/SqliteConnection.h"
#include "storage/TickRecorder.h"
#include "storage/TickStore.h"

namespace vc::test::crash {
namespace {

namespace fs = std::filesystem;

constexpr double kEpoch = 1'699'999'980;  // on a minute
constexpr double kTickSize = 0.25;
constexpr int kBarsPerBatch = 10;

std::string In(const std::string& folder, std::string_view name) {
  return (fs::path(folder) / name).string();
}

// What "PRAGMA integrity_check" says of the database: "ok" when it is sound.
std::string Integrity(const std::string& path) {
  SQLite::Database db = storage::OpenConnection(path, storage::kCacheBusyTimeout);
  SQLite::Statement check(db, "PRAGMA integrity_check");
  std::string result;
  while (check.executeStep())
    result += (result.empty() ? "" : "; ") + check.getColumn(0).getString();
  return result;
}

// The batch counts found, checked against what was committed.
Verdict CheckBatches(const std::string& path, const std::map<int64_t, int>& found, int whole,
                     const std::vector<int64_t>& committed) {
  Verdict verdict;
  for (const auto& [batch, count] : found) {
    verdict.ContinueFrom = std::max(verdict.ContinueFrom, batch);
    if (count != whole && verdict.Fault.empty()) {
      verdict.Fault = path + " holds " + std::to_string(count) + " rows of batch " +
                      std::to_string(batch) + " instead of " + std::to_string(whole);
    }
  }
  for (int64_t batch : committed) {
    verdict.ContinueFrom = std::max(verdict.ContinueFrom, batch);
    if (!found.contains(batch) && verdict.Fault.empty()) {
      verdict.Fault = path + " lost batch " + std::to_string(batch) + ", whose commit returned";
    }
  }
  return verdict;
}

// Ten M1 bars of five trades each, the batch's own ten minutes.
std::vector<core::Tick> BarTicks(int64_t batch) {
  std::vector<core::Tick> ticks;
  for (int bar = 0; bar < kBarsPerBatch; ++bar) {
    const double open = kEpoch + 60.0 * static_cast<double>(batch * kBarsPerBatch + bar);
    for (int trade = 0; trade < 5; ++trade) {
      const double price = 4000 + kTickSize * trade;
      ticks.push_back({open + 10.0 * trade, price, 1.0 + trade, price - kTickSize, price});
    }
  }
  return ticks;
}

std::vector<core::FootprintCandle> Bars(int64_t batch) {
  return storage::TickStore::ToCandles(BarTicks(batch), kTickSize, core::Timeframes::M1);
}

int64_t BatchOfBar(double open_time) {
  return static_cast<int64_t>(std::floor((open_time - kEpoch) / (60.0 * kBarsPerBatch)));
}

// Whatever fails on a writer thread ends the writer with its message.
template <typename Work>
void OrExit(Work work) {
  try {
    work();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "crash writer: %s\n", error.what());
    std::_Exit(1);
  }
}

// Recording: ES through a tick recorder, each batch recorded by one that is then disposed of, so
// its last flush writes the batch; NQ at the same time straight into the store, as back-fill
// writes. Even batches are ES, odd ones NQ, 200 trades each; trade j of batch b is at b + j / 1000
// seconds.
class TicksCase : public StoreCase {
  static constexpr int kTicksPerBatch = 200;
  // Far beyond any flush of one batch: a disposed recorder has written it.
  static constexpr std::chrono::milliseconds kStopWait{600000};
  static std::string Symbol(int64_t batch) { return batch % 2 ? "NQ" : "ES"; }

  static std::vector<core::Tick> Ticks(int64_t batch) {
    std::vector<core::Tick> ticks;
    for (int trade = 0; trade < kTicksPerBatch; ++trade) {
      const double price = 4000 + kTickSize * (trade % 8);
      ticks.push_back({static_cast<double>(batch) + trade / 1000.0, price, 1.0 + trade % 3,
                       price - kTickSize, price});
    }
    return ticks;
  }

 public:
  void WriteUntilKilled(const std::string& folder, int64_t from,
                        const Committed& committed) const override {
    fs::create_directories(folder);
    auto store = std::make_shared<storage::TickStore>(In(folder, "ticks.sqlite"));
    const int64_t first_even = (from / 2 + 1) * 2;
    std::thread back_fill([&] {
      OrExit([&] {
        for (int64_t batch = first_even + 1;; batch += 2) {
          store->Save(Symbol(batch), Ticks(batch));
          committed(batch);
        }
      });
    });
    OrExit([&] {
      for (int64_t batch = first_even;; batch += 2) {
        storage::TickRecorder recorder(store, Symbol(batch), kStopWait);
        for (const core::Tick& tick : Ticks(batch)) recorder.Enqueue(tick);
        recorder.Release();
        recorder.Dispose();
        committed(batch);
      }
    });
    back_fill.join();
  }

  Verdict Check(const std::string& folder, const std::vector<int64_t>& committed) const override {
    const std::string path = In(folder, "ticks.sqlite");
    const storage::TickStore store(path);  // opened as the program opens it
    std::map<int64_t, int> found;
    for (const char* symbol : {"ES", "NQ"}) {
      for (const core::Tick& tick : store.Load(symbol, 0, 1e15)) {
        const auto batch = static_cast<int64_t>(std::floor(tick.Timestamp));
        found[batch] += Symbol(batch) == symbol ? 1 : kTicksPerBatch + 1;
      }
    }
    const std::string integrity = Integrity(path);
    if (integrity != "ok") return {.Fault = path + " fails its integrity check: " + integrity};
    return CheckBatches(path, found, kTicksPerBatch, committed);
  }
};

// The broker history of ES, ten bars a batch with their coverage.
class HistoryCase : public StoreCase {
 public:
  void WriteUntilKilled(const std::string& folder, int64_t from,
                        const Committed& committed) const override {
    const storage::HistoryCache cache(In(folder, "history.sqlite"));
    for (int64_t batch = from + 1;; ++batch) {
      const std::vector<core::FootprintCandle> bars = Bars(batch);
      cache.Store("ES", "ESZ5", core::Timeframes::M1, bars, bars.front().OpenTime, std::nullopt);
      committed(batch);
    }
  }

  Verdict Check(const std::string& folder, const std::vector<int64_t>& committed) const override {
    const std::string path = In(folder, "history.sqlite");
    const storage::HistoryCache cache(path);
    std::map<int64_t, int> found;
    for (const core::FootprintCandle& bar : cache.Load("ES", "ESZ5", "M1", 0, kTickSize)) {
      ++found[BatchOfBar(bar.OpenTime)];
    }
    const std::string integrity = Integrity(path);
    if (integrity != "ok") return {.Fault = path + " fails its integrity check: " + integrity};
    return CheckBatches(path, found, kBarsPerBatch, committed);
  }
};

// Closed footprint candles of ES with their levels, ten a batch.
class FootprintCase : public StoreCase {
 public:
  void WriteUntilKilled(const std::string& folder, int64_t from,
                        const Committed& committed) const override {
    const storage::FootprintCandleCache cache(In(folder, "footprint-cache.sqlite"));
    for (int64_t batch = from + 1;; ++batch) {
      cache.Store("ES", core::Timeframes::M1, kTickSize, Bars(batch));
      committed(batch);
    }
  }

  Verdict Check(const std::string& folder, const std::vector<int64_t>& committed) const override {
    const std::string path = In(folder, "footprint-cache.sqlite");
    const storage::FootprintCandleCache cache(path);
    std::map<int64_t, int> found;
    for (const core::FootprintCandle& candle :
         cache.Load("ES", core::Timeframes::M1, kTickSize, 0)) {
      // A candle that came back without its trades was stored torn.
      found[BatchOfBar(candle.OpenTime)] += candle.Levels().size() == 5 ? 1 : kBarsPerBatch + 1;
    }
    const std::string integrity = Integrity(path);
    if (integrity != "ok") return {.Fault = path + " fails its integrity check: " + integrity};
    return CheckBatches(path, found, kBarsPerBatch, committed);
  }
};

const TicksCase kTicks;
const HistoryCase kHistory;
const FootprintCase kFootprint;

}  // namespace

std::vector<NamedCase> DatabaseCases() {
  return {{"ticks", &kTicks}, {"history", &kHistory}, {"footprint_cache", &kFootprint}};
}

}  // namespace vc::test::crash
