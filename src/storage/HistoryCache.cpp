/*
 * Keeps downloaded bars and, for each series of symbol, contract and timeframe, the earliest time
 * from which it is covered, in two SQLite tables. Every operation on the file opens its own
 * connection, so the path is the only state an instance holds and the rest is shared through the
 * file. Store writes bars and coverage in one transaction. The Forget methods and Clear remove
 * both, because a coverage row left without its bars would claim history that is no longer there.
 */
#include "storage/HistoryCache.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <chrono>

#include "storage/SqliteConnection.h"

namespace vc::storage {
namespace {

// Without a rowid the rows lie in primary key order, so Load reads one series as a contiguous run
// already sorted by open time.
constexpr const char* kCreateBars =
    "CREATE TABLE IF NOT EXISTS bars (\r\n"
    "    symbol TEXT NOT NULL,\r\n"
    "    contract TEXT NOT NULL,\r\n"
    "    timeframe TEXT NOT NULL,\r\n"
    "    open_time REAL NOT NULL,\r\n"
    "    open REAL NOT NULL,\r\n"
    "    high REAL NOT NULL,\r\n"
    "    low REAL NOT NULL,\r\n"
    "    close REAL NOT NULL,\r\n"
    "    volume REAL NOT NULL DEFAULT 0,\r\n"
    "    PRIMARY KEY (symbol, contract, timeframe, open_time)\r\n"
    ") WITHOUT ROWID";
constexpr const char* kCreateCoverage =
    "CREATE TABLE IF NOT EXISTS coverage (\r\n"
    "    symbol TEXT NOT NULL,\r\n"
    "    contract TEXT NOT NULL,\r\n"
    "    timeframe TEXT NOT NULL,\r\n"
    "    covered_from REAL NOT NULL,\r\n"
    "    PRIMARY KEY (symbol, contract, timeframe)\r\n"
    ") WITHOUT ROWID";
constexpr const char* kLatestContract =
    "SELECT contract FROM bars WHERE symbol = $symbol ORDER BY open_time DESC LIMIT 1";
// MAX over no rows still returns one row, holding NULL; SeriesScalar turns that into nullopt.
constexpr const char* kNewestOpenTime =
    "SELECT MAX(open_time) FROM bars WHERE symbol = $symbol AND contract = $contract AND "
    "timeframe = $timeframe";
constexpr const char* kCoveredFrom =
    "SELECT covered_from FROM coverage WHERE symbol = $symbol AND contract = $contract AND "
    "timeframe = $timeframe";
constexpr const char* kLoad =
    "SELECT open_time, open, high, low, close, volume FROM bars WHERE symbol = $symbol AND "
    "contract = $contract AND timeframe = $timeframe AND open_time >= $since ORDER BY open_time";
// Values are matched to columns by position, so their order must stay that of kCreateBars. A bar
// with the same key is overwritten.
constexpr const char* kInsertBar =
    "INSERT OR REPLACE INTO bars VALUES ($symbol, $contract, $timeframe, $openTime, $open, $high, "
    "$low, $close, $volume)";
// Keeps the earlier start: with 1000 stored, a new 2000 leaves 1000, while a new 500 replaces it.
constexpr const char* kWidenCoverage =
    "INSERT INTO coverage VALUES ($symbol, $contract, $timeframe, $coveredFrom)\r\n"
    "ON CONFLICT(symbol, contract, timeframe) DO UPDATE SET covered_from = MIN(covered_from, "
    "excluded.covered_from)";
constexpr const char* kForgetSymbolBars = "DELETE FROM bars WHERE symbol = $symbol";
constexpr const char* kForgetSymbolCoverage = "DELETE FROM coverage WHERE symbol = $symbol";
constexpr const char* kForgetTimeframeBars =
    "DELETE FROM bars WHERE symbol = $symbol AND timeframe = $timeframe";
constexpr const char* kForgetTimeframeCoverage =
    "DELETE FROM coverage WHERE symbol = $symbol AND timeframe = $timeframe";

SQLite::Database Open(const std::string& path) { return OpenConnection(path, kCacheBusyTimeout); }

// One query of a series (symbol, contract, timeframe) returning one optional real number.
std::optional<double> SeriesScalar(const std::string& path, const char* sql,
                                   const std::string& symbol, const std::string& contract,
                                   std::string_view timeframe_code) {
  SQLite::Database db = Open(path);
  SQLite::Statement query(db, sql);
  query.bind("$symbol", symbol);
  query.bind("$contract", contract);
  query.bind("$timeframe", std::string(timeframe_code));
  // An unknown series shows up as no row in the coverage query and as NULL in the MAX query; both
  // mean no value.
  if (!query.executeStep() || query.getColumn(0).isNull()) return std::nullopt;
  return query.getColumn(0).getDouble();
}

bool HasVolumeColumn(SQLite::Database& db) {
  // Column 1 of each table_info row is the column's name.
  SQLite::Statement columns(db, "PRAGMA table_info(bars)");
  while (columns.executeStep()) {
    if (columns.getColumn(1).getString() == "volume") return true;
  }
  return false;
}

double CurrentTime() {
  // Seconds since the Unix epoch with millisecond resolution: 1700000000123 ms gives
  // 1700000000.123.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return static_cast<double>(ms) / 1000.0;
}

}  // namespace

HistoryCache::HistoryCache(std::string path) : path_(std::move(path)) {
  CreateParentFolder(path_);
  SQLite::Database db = Open(path_);
  db.exec(kCreateBars);
  db.exec(kCreateCoverage);
  // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so an older layout is only
  // noticed here; a table just created has the column and passes.
  if (!HasVolumeColumn(db)) {
    db.exec("DROP TABLE bars");
    // Coverage goes too, or CoveredFrom would still report spans whose bars were just dropped.
    db.exec("DELETE FROM coverage");
    db.exec(kCreateBars);
  }
}

std::optional<std::string> HistoryCache::LatestContract(const std::string& symbol) const {
  SQLite::Database db = Open(path_);
  SQLite::Statement query(db, kLatestContract);
  query.bind("$symbol", symbol);
  if (!query.executeStep() || query.getColumn(0).isNull()) return std::nullopt;
  return query.getColumn(0).getString();
}

std::optional<double> HistoryCache::NewestOpenTime(const std::string& symbol,
                                                   const std::string& contract,
                                                   std::string_view timeframe_code) const {
  return SeriesScalar(path_, kNewestOpenTime, symbol, contract, timeframe_code);
}

std::optional<double> HistoryCache::CoveredFrom(const std::string& symbol,
                                                const std::string& contract,
                                                std::string_view timeframe_code) const {
  return SeriesScalar(path_, kCoveredFrom, symbol, contract, timeframe_code);
}

std::vector<core::FootprintCandle> HistoryCache::Load(const std::string& symbol,
                                                      const std::string& contract,
                                                      std::string_view timeframe_code, double since,
                                                      double tick_size) const {
  SQLite::Database db = Open(path_);
  SQLite::Statement query(db, kLoad);
  query.bind("$symbol", symbol);
  query.bind("$contract", contract);
  query.bind("$timeframe", std::string(timeframe_code));
  query.bind("$since", since);
  std::vector<core::FootprintCandle> candles;
  while (query.executeStep()) {
    core::FootprintCandle& candle =
        candles.emplace_back(query.getColumn(0).getDouble(), query.getColumn(1).getDouble(),
                             query.getColumn(2).getDouble(), query.getColumn(3).getDouble(),
                             query.getColumn(4).getDouble(), tick_size);
    // The constructor call takes only the time, prices and tick size, so the volume is set
    // afterwards on the element already in the vector.
    candle.BarVolume = query.getColumn(5).getDouble();
  }
  return candles;
}

int HistoryCache::Store(const std::string& symbol, const std::string& contract,
                        const core::Timeframe& timeframe,
                        std::span<const core::FootprintCandle> bars, double covered_from,
                        std::optional<double> now) const {
  const double at = now.value_or(CurrentTime());
  const std::string code(timeframe.Code);
  SQLite::Database db = Open(path_);
  // Takes the write lock at once, so waiting for another writer happens here and not halfway
  // through. If anything below throws before the commit, the destructor rolls everything back.
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement insert(db, kInsertBar);
  insert.bind("$symbol", symbol);
  insert.bind("$contract", contract);
  insert.bind("$timeframe", code);
  // Parameter positions are looked up once. The three series values bound above survive reset, so
  // the loop rebinds only the bar's own fields.
  const int open_time = insert.getIndex("$openTime");
  const int open = insert.getIndex("$open");
  const int high = insert.getIndex("$high");
  const int low = insert.getIndex("$low");
  const int close = insert.getIndex("$close");
  const int volume = insert.getIndex("$volume");
  int written = 0;
  for (const core::FootprintCandle& bar : bars) {
    // A bar of 60 seconds opened at 1200 is skipped at 1259.9 and written from 1260 on. Skipped
    // bars are not in the returned count.
    if (!(at >= bar.OpenTime + timeframe.Seconds)) continue;  // still forming
    insert.bind(open_time, bar.OpenTime);
    insert.bind(open, bar.Open);
    insert.bind(high, bar.High);
    insert.bind(low, bar.Low);
    insert.bind(close, bar.Close);
    insert.bind(volume, bar.ShownVolume());
    insert.exec();
    // SQLite refuses new bindings on a statement that has been stepped until it is reset.
    insert.reset();
    ++written;
  }
  // Runs even when no bar was written, so an empty download still records how far back the series
  // was covered.
  SQLite::Statement coverage(db, kWidenCoverage);
  coverage.bind("$symbol", symbol);
  coverage.bind("$contract", contract);
  coverage.bind("$timeframe", code);
  coverage.bind("$coveredFrom", covered_from);
  coverage.exec();
  transaction.commit();
  return written;
}

int HistoryCache::ForgetSymbol(const std::string& symbol) const {
  SQLite::Database db = Open(path_);
  SQLite::Statement bars(db, kForgetSymbolBars);
  bars.bind("$symbol", symbol);
  // exec returns the rows changed, so the result counts bars only, not the coverage rows deleted
  // next.
  const int deleted = bars.exec();
  SQLite::Statement coverage(db, kForgetSymbolCoverage);
  coverage.bind("$symbol", symbol);
  coverage.exec();
  return deleted;
}

int HistoryCache::ForgetTimeframe(const std::string& symbol,
                                  std::string_view timeframe_code) const {
  const std::string code(timeframe_code);
  SQLite::Database db = Open(path_);
  SQLite::Statement bars(db, kForgetTimeframeBars);
  bars.bind("$symbol", symbol);
  bars.bind("$timeframe", code);
  const int deleted = bars.exec();
  // Covers every contract of the symbol in this timeframe, like the bars above; other timeframes
  // keep their records.
  SQLite::Statement coverage(db, kForgetTimeframeCoverage);
  coverage.bind("$symbol", symbol);
  coverage.bind("$timeframe", code);
  coverage.exec();
  return deleted;
}

int HistoryCache::Clear() const {
  SQLite::Database db = Open(path_);
  const int count = db.execAndGet("SELECT COUNT(*) FROM bars").getInt();
  db.exec("DELETE FROM bars");
  db.exec("DELETE FROM coverage");
  // DELETE leaves the freed pages in the file; VACUUM rebuilds it to give the space back. SQLite
  // refuses VACUUM inside a transaction, so these statements cannot simply be wrapped in one.
  db.exec("VACUUM");
  return count;
}

}  // namespace vc::storage
