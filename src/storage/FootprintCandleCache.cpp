/*
 * Keeps footprint candles in a SQLite table, one encoded payload per symbol, timeframe, tick size
 * and open time. The constructor creates the table the other methods rely on. Each operation opens
 * its own connection, which closes on return, so between calls the object holds just the path.
 * Store and InvalidateFrom write inside a transaction that rolls back if an exception comes before
 * the commit.
 */
#include "storage/FootprintCandleCache.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "storage/SqliteConnection.h"

namespace vc::storage {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS candles (\n"
    "    symbol TEXT NOT NULL,\n"
    "    timeframe TEXT NOT NULL,\n"
    "    tick_size REAL NOT NULL,\n"
    "    open_time REAL NOT NULL,\n"
    "    payload TEXT NOT NULL,\n"
    "    PRIMARY KEY (symbol, timeframe, tick_size, open_time)\n"
    ") WITHOUT ROWID";
// The tick size is compared exactly, so a load must pass the same double that was stored. A candle
// opening at $since itself is included.
constexpr const char* kLoad =
    "SELECT open_time, payload FROM candles WHERE symbol = $symbol AND timeframe = $timeframe AND "
    "tick_size = $tickSize AND open_time >= $since ORDER BY open_time";
// A candle stored again under the same key replaces the earlier payload.
constexpr const char* kStore =
    "INSERT OR REPLACE INTO candles (symbol, timeframe, tick_size, open_time, payload) VALUES "
    "($symbol, $timeframe, $tickSize, $openTime, $payload)";
// No tick size in the condition: the candles of every tick size go.
constexpr const char* kInvalidate =
    "DELETE FROM candles WHERE symbol = $symbol AND timeframe = $timeframe AND open_time > $limit";

// Daily and weekly candles stay open two hours past their nominal end.
double ClosingMargin(const core::Timeframe& timeframe) {
  return timeframe.Seconds >= 86400 ? 7200.0 : 0.0;
}

SQLite::Database Open(const std::string& path) { return OpenConnection(path, kCacheBusyTimeout); }

}  // namespace

FootprintCandleCache::FootprintCandleCache(std::string path) : path_(std::move(path)) {
  // SQLite creates a missing file but not a missing folder, so this comes before the open.
  CreateParentFolder(path_);
  SQLite::Database db = Open(path_);
  db.exec(kCreateTable);
}

std::vector<core::FootprintCandle> FootprintCandleCache::Load(const std::string& symbol,
                                                              const core::Timeframe& timeframe,
                                                              double tick_size,
                                                              double since) const {
  SQLite::Database db = Open(path_);
  SQLite::Statement query(db, kLoad);
  query.bind("$symbol", symbol);
  query.bind("$timeframe", std::string(timeframe.Code));
  query.bind("$tickSize", tick_size);
  query.bind("$since", since);
  std::vector<core::FootprintCandle> candles;
  while (query.executeStep()) {
    // The blob's bytes belong to the statement and last only until its next step, so they are
    // decoded within the loop.
    const SQLite::Column payload = query.getColumn(1);
    std::optional<core::FootprintCandle> candle =
        Decode(query.getColumn(0).getDouble(),
               std::string_view(static_cast<const char*>(payload.getBlob()),
                                static_cast<size_t>(payload.getBytes())),
               tick_size);
    // A payload that does not decode is skipped, and the caller sees a gap rather than an error.
    if (candle) candles.push_back(std::move(*candle));
  }
  return candles;
}

void FootprintCandleCache::Store(const std::string& symbol, const core::Timeframe& timeframe,
                                 double tick_size,
                                 std::span<const core::FootprintCandle> candles) const {
  if (candles.empty()) return;
  SQLite::Database db = Open(path_);
  // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
  // not halfway through the batch.
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement insert(db, kStore);
  insert.bind("$symbol", symbol);
  insert.bind("$timeframe", std::string(timeframe.Code));
  insert.bind("$tickSize", tick_size);
  const int open_time = insert.getIndex("$openTime");
  const int payload = insert.getIndex("$payload");
  for (const core::FootprintCandle& candle : candles) {
    insert.bind(open_time, candle.OpenTime);
    insert.bind(payload, Encode(candle));
    insert.exec();
    // A statement must be reset before it can run again; the reset keeps the bindings, so symbol,
    // timeframe and tick size are bound once.
    insert.reset();
  }
  transaction.commit();
}

int FootprintCandleCache::InvalidateFrom(const std::string& symbol, double time) const {
  SQLite::Database db = Open(path_);
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement remove(db, kInvalidate);
  remove.bind("$symbol", symbol);
  const int timeframe_index = remove.getIndex("$timeframe");
  const int limit_index = remove.getIndex("$limit");
  int deleted = 0;
  for (const core::Timeframe* timeframe : core::Timeframes::All()) {
    remove.bind(timeframe_index, std::string(timeframe->Code));
    // Deletes candles still open after the given time, not just those opening later. With time
    // 1000 and a 60-second timeframe the limit is 940: a candle opened at 940 ended at 1000 and
    // stays, one opened at 960 goes. For 86400 seconds the limit lies 93600 before the time.
    remove.bind(limit_index, time - timeframe->Seconds - ClosingMargin(*timeframe));
    deleted += remove.exec();
    remove.reset();
  }
  transaction.commit();
  return deleted;
}

bool FootprintCandleCache::IsClosed(const core::FootprintCandle& candle,
                                    const core::Timeframe& timeframe, double now) {
  // The closing moment itself counts as closed: a daily candle opened at 0 is closed from 93600
  // on.
  return now >= candle.OpenTime + timeframe.Seconds + ClosingMargin(timeframe);
}

}  // namespace vc::storage
