/*
 * Stores trades in one SQLite table keyed by symbol, time and sequence number, and reads them back
 * as time ranges, extremes, gaps or footprint candles. Each database operation leases a connection
 * from the pool for its own duration, so threads share just the sequence counter and the lazily
 * made candle cache, each behind its own mutex. Save numbers a batch and writes it in one
 * transaction, mostly through a 64-row insert. The constructor has to finish first, since it
 * creates the table the other operations use.
 */
#include "storage/TickStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/marketdata/FootprintAggregator.h"
#include "core/util/Errors.h"
#include "storage/FootprintCandleCache.h"
#include "storage/SqliteConnection.h"
#include "storage/StorageFailure.h"

namespace vc::storage {
namespace {

// WITHOUT ROWID stores the rows in primary key order, so reading one symbol's time range is a walk
// along the key. The sequence number is part of the key to let two trades of the same symbol and
// time stand side by side.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS ticks (\n"
    "    symbol TEXT NOT NULL,\n"
    "    ts REAL NOT NULL,\n"
    "    seq INTEGER NOT NULL,\n"
    "    price REAL NOT NULL,\n"
    "    size REAL NOT NULL,\n"
    "    bid REAL,\n"
    "    ask REAL,\n"
    "    PRIMARY KEY (symbol, ts, seq)\n"
    ") WITHOUT ROWID";
constexpr const char* kInsert =
    "INSERT OR IGNORE INTO ticks (symbol, ts, seq, price, size, bid, ask) VALUES ($symbol, $ts, "
    "$seq, $price, $size, $bid, $ask)";
// The order by time and sequence follows the key, so SQLite can return the rows without sorting
// them.
constexpr const char* kLoad =
    "SELECT ts, price, size, bid, ask FROM ticks WHERE symbol = $symbol AND ts >= $from AND ts < "
    "$to ORDER BY ts, seq";
constexpr const char* kNewest = "SELECT MAX(ts) FROM ticks WHERE symbol = $symbol";
constexpr const char* kOldest = "SELECT MIN(ts) FROM ticks WHERE symbol = $symbol";
// LAG pairs each tick with the one before it. Times 10, 11 and 75 with a minimum of 60 give the
// single pair (11, 75). The first tick from $since on has a null predecessor and drops out of the
// comparison, so a gap that began before $since is not reported.
constexpr const char* kGaps =
    "SELECT previous_ts, ts FROM (\n"
    "    SELECT ts, LAG(ts) OVER (ORDER BY ts) AS previous_ts FROM ticks WHERE symbol = $symbol "
    "AND ts >= $since\n"
    ") WHERE ts - previous_ts >= $minimum ORDER BY ts DESC";
constexpr const char* kCacheFileName = "footprint-cache.sqlite";

// The footprint candle cache lives beside the tick database.
std::string CachePathBeside(const std::string& tick_path) {
  // "data/ticks.sqlite" gives "data/footprint-cache.sqlite"; a bare file name gives a bare file
  // name.
  const std::filesystem::path folder = std::filesystem::path(tick_path).parent_path();
  return folder.empty() ? std::string(kCacheFileName) : (folder / kCacheFileName).string();
}
// Enough for a recorder per instrument and a few readers at once; more are closed after use.
constexpr size_t kMaxIdleConnections = 4;

std::optional<double> OptionalColumn(const SQLite::Column& column) {
  // getDouble would turn a null into 0, and a missing bid or ask would then look like a price.
  if (column.isNull()) return std::nullopt;
  return column.getDouble();
}

void BindOptional(SQLite::Statement& statement, int index, const std::optional<double>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    // Binds null explicitly. Resetting a statement keeps its bindings, so without this a trade
    // with no bid would be stored with the bid of the trade bound before it.
    statement.bind(index);
  }
}

// A block has 1 + 64 * 6 = 385 parameters. Raising this number raises that count, which SQLite
// limits per statement.
constexpr size_t kRowsPerInsert = 64;

// "INSERT OR IGNORE ... VALUES ($symbol, $ts0, $seq0, ...), ($symbol, $ts1, ...)": the names are
// ours, never outside text; each row's six values follow $symbol in order.
const std::string& BlockInsertSql() {
  // Built on first use and then shared; the initialization of a local static is thread-safe.
  static const std::string sql = [] {
    std::string text =
        "INSERT OR IGNORE INTO ticks (symbol, ts, seq, price, size, bid, ask) VALUES ";
    for (size_t row = 0; row < kRowsPerInsert; ++row) {
      const std::string n = std::to_string(row);
      if (row) text += ", ";
      // SQLite gives a repeated name one index, so $symbol is parameter 1 in all rows and is bound
      // once. The values of row 0 take 2 to 7, those of row 1 take 8 to 13, and those of row 63
      // take 380 to 385.
      text += "($symbol, $ts" + n + ", $seq" + n + ", $price" + n + ", $size" + n + ", $bid" + n +
              ", $ask" + n + ")";
    }
    return text;
  }();
  return sql;
}

// Binds one trade's six values at consecutive parameter indexes starting at `first`.
void BindRow(SQLite::Statement& statement, int first, const core::Tick& tick, int64_t seq) {
  // The order must match the columns after symbol in both insert statements, because the values
  // are bound by position.
  statement.bind(first, tick.Timestamp);
  statement.bind(first + 1, seq);
  statement.bind(first + 2, tick.Price);
  statement.bind(first + 3, tick.Size);
  BindOptional(statement, first + 4, tick.Bid);
  BindOptional(statement, first + 5, tick.Ask);
}

}  // namespace

// The pool and the failure log are built from path_, not from the moved-from parameter, so path_
// must stay declared before them.
TickStore::TickStore(std::string path)
    : path_(std::move(path)),
      connections_(path_, kTickBusyTimeout, kMaxIdleConnections),
      cache_failures_(CachePathBeside(path_)) {
  ConnectionPool::Lease db = connections_.Open();
  // The journal mode is stored in the database file, so later connections need not set it again.
  db->exec("PRAGMA journal_mode=WAL");
  db->exec(kCreateTable);
}

TickStore::~TickStore() = default;

int64_t TickStore::ReserveSeqs(int64_t count) {
  const int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
  std::lock_guard lock(seq_lock_);
  // Numbers start at the clock in microseconds, so a new process does not begin again at 1. If one
  // call takes 5000 numbers from 1700000000000000, a second call in the same millisecond starts at
  // 1700000000005000, since last_seq_ + 1 is then the larger value.
  const int64_t first = std::max(now_ms * 1000, last_seq_ + 1);
  last_seq_ = first + count - 1;
  return first;
}

void TickStore::Save(const std::string& symbol, std::span<const core::Tick> ticks) {
  if (ticks.empty()) return;
  ConnectionPool::Lease db = connections_.Open();
  // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
  // halfway through the batch. Numbers are reserved after it, so batches are numbered in the order
  // they got the lock. Leaving before the commit rolls the batch back; its numbers are then simply
  // skipped.
  SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::IMMEDIATE);
  int64_t next_seq = ReserveSeqs(static_cast<int64_t>(ticks.size()));
  // Whole blocks go through one statement of many rows, which spends far less per trade than a
  // statement per row; the rest go one by one.
  const size_t whole = ticks.size() - ticks.size() % kRowsPerInsert;
  if (whole > 0) {
    SQLite::Statement block(*db, BlockInsertSql());
    block.bind("$symbol", symbol);
    for (size_t at = 0; at < whole; at += kRowsPerInsert) {
      for (size_t row = 0; row < kRowsPerInsert; ++row) {
        BindRow(block, static_cast<int>(row * 6 + 2), ticks[at + row], next_seq++);
      }
      block.exec();
      // Makes the statement ready to run again and keeps $symbol bound.
      block.reset();
    }
  }
  if (whole < ticks.size()) {
    SQLite::Statement insert(*db, kInsert);
    insert.bind("$symbol", symbol);
    // The remaining five parameters follow $ts in kInsert without a break, as BindRow needs.
    const int first = insert.getIndex("$ts");
    for (size_t at = whole; at < ticks.size(); ++at) {
      BindRow(insert, first, ticks[at], next_seq++);
      insert.exec();
      insert.reset();
    }
  }
  transaction.commit();
}

std::vector<core::Tick> TickStore::Load(const std::string& symbol, double from, double to) const {
  ConnectionPool::Lease db = connections_.Open();
  SQLite::Statement query(*db, kLoad);
  query.bind("$symbol", symbol);
  query.bind("$from", from);
  query.bind("$to", to);
  std::vector<core::Tick> ticks;
  while (query.executeStep()) {
    ticks.push_back(core::Tick{query.getColumn(0).getDouble(), query.getColumn(1).getDouble(),
                               query.getColumn(2).getDouble(), OptionalColumn(query.getColumn(3)),
                               OptionalColumn(query.getColumn(4))});
  }
  return ticks;
}

std::optional<double> TickStore::Scalar(const char* sql, const std::string& symbol) const {
  ConnectionPool::Lease db = connections_.Open();
  SQLite::Statement query(*db, sql);
  query.bind("$symbol", symbol);
  if (!query.executeStep()) return std::nullopt;
  const SQLite::Column value = query.getColumn(0);
  // MIN and MAX return one row even when the symbol has no ticks. Its value is then null, which is
  // not a float, so the caller gets nullopt rather than 0.
  if (!value.isFloat()) return std::nullopt;
  return value.getDouble();
}

std::optional<double> TickStore::NewestTime(const std::string& symbol) const {
  return Scalar(kNewest, symbol);
}

std::optional<double> TickStore::OldestTime(const std::string& symbol) const {
  return Scalar(kOldest, symbol);
}

std::vector<std::pair<double, double>> TickStore::Gaps(const std::string& symbol, double since,
                                                       double minimum) const {
  ConnectionPool::Lease db = connections_.Open();
  SQLite::Statement query(*db, kGaps);
  query.bind("$symbol", symbol);
  query.bind("$since", since);
  query.bind("$minimum", minimum);
  std::vector<std::pair<double, double>> gaps;
  while (query.executeStep()) {
    gaps.emplace_back(query.getColumn(0).getDouble(), query.getColumn(1).getDouble());
  }
  return gaps;
}

std::vector<core::FootprintCandle> TickStore::ToCandles(std::span<const core::Tick> ticks,
                                                        double tick_size,
                                                        const core::Timeframe& timeframe) {
  core::FootprintAggregator aggregator(tick_size, &timeframe);
  for (const core::Tick& tick : ticks) {
    // Other outcomes, including a refused tick, let the loop go on. Ticks out of order stop it, so
    // callers must pass them sorted by time, as Load returns them.
    if (aggregator.TryAddTick(tick) == core::AddTickResult::OutOfOrder) {
      throw core::InvalidOperationError(core::FootprintAggregator::kOutOfOrderMessage);
    }
  }
  return aggregator.TakeCandles();
}

std::shared_ptr<const FootprintCandleCache> TickStore::FootprintCache() const {
  // Held while the cache is being created, so threads that arrive meanwhile wait and then see the
  // same outcome.
  std::lock_guard lock(cache_lock_);
  if (!cache_attempted_) {
    // Set before the attempt, so a failed creation is not tried again during the life of this
    // store.
    cache_attempted_ = true;
    try {
      cache_ = std::make_shared<const FootprintCandleCache>(CachePathBeside(path_));
    } catch (const std::exception& error) {
      if (IsStorageFailure(error)) {
        // cache_ stays null and cache_error_ stays empty, so this call and later ones return null
        // and callers do without the cache.
        cache_failures_.Report(CacheOperation::Open, {}, std::current_exception());
      } else {
        cache_error_ = std::current_exception();
      }
    } catch (...) {
      cache_error_ = std::current_exception();
    }
  }
  // Outside the creation block, so the first call and later ones raise the stored exception in the
  // same way.
  if (cache_error_) std::rethrow_exception(cache_error_);
  return cache_;
}

}  // namespace vc::storage
