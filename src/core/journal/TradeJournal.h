#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/journal/ClosedTrade.h"
#include "core/journal/TradeJournalFile.h"
#include "core/util/RepeatedErrorThrottle.h"

namespace vc::core {

// The one record of the trader's executions: it turns every fill a chart window reports into
// open positions and, when a fill reduces, closes or reverses one, into a ClosedTrade. Positions
// are priced at their weighted average cost; a closing fill books at most one trade. Trades, open
// positions and the ids of real executions already seen are kept in "trades.json", rewritten
// whole after every accepted fill and after positions are forgotten; a journal without a path
// lives in memory only.
//
// The file is outside input. One value it cannot read (a trade member missing or of the wrong
// kind, text that is not JSON) makes the journal start empty; before it first writes over such a
// file it keeps a copy aside (SetAsideUnreadable) and logs it at Error, and while that copy
// cannot be made it does not write at all. A failed save is logged at Error (repeats of one
// failure throttled); the state stays in memory and the next save writes it all.
//
// UI thread only, no lock: trading sessions report fills on their own threads, and the trading
// panel posts each report to the UI thread before the chart window records it here, so readers
// on the UI thread never see the journal in the middle of a change.
class TradeJournal : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view FileName = "trades.json";
  static constexpr size_t MaxStoredTrades = 20'000;
  static constexpr size_t MaxStoredExecutions = 5'000;
  static constexpr double StalePositionGraceSeconds = 120.0;
  static constexpr double BrokerFlatGraceSeconds = 30.0;

  // Loads the file at the path, if any.
  explicit TradeJournal(std::optional<std::string> path, QObject* parent = nullptr);

  const std::optional<std::string>& Path() const { return path_; }
  // The closed trades, oldest first.
  const std::vector<ClosedTrade>& Trades() const { return content_.Trades; }
  // A new list of the trades of that symbol (exact comparison), in journal order.
  std::vector<ClosedTrade> TradesFor(std::string_view symbol) const;
  // The open position of a key, flat ones included; none when the journal holds none.
  std::optional<OpenPosition> PositionOf(const JournalPositionKey& key) const;
  // The remembered execution ids, oldest first.
  const std::deque<std::string>& ExecutionIds() const { return content_.Executions; }

  // Records one fill (quantity positive, times in Unix seconds) and returns the trade it closed,
  // if any. A real fill whose execution id was seen before changes nothing; an empty id is never
  // a repeat. Paper sessions number their fills afresh in every session, so their ids are not
  // remembered. A fill without a positive quantity or with a price or time that is not finite
  // is refused (logged) and changes nothing: it would make the file unwritable. A tick size or
  // point value that is not finite is recorded as 0 (logged), so the position stays right.
  // Saves after every accepted fill; raises Changed when a trade closed.
  std::vector<ClosedTrade> RecordFill(const std::string& symbol, const std::string& traded_symbol,
                                      double tick_size, double point_value, bool is_real,
                                      bool is_buy, int32_t quantity, double price, double time,
                                      const std::string& execution_id, const std::string& account);
  // Forgets an open position the broker no longer has: true only on a call at least
  // BrokerFlatGraceSeconds after the first call that found the position at least
  // StalePositionGraceSeconds old; that first call only marks the key. Saves when it forgets.
  bool ForgetStaleOpenPosition(bool is_real, const std::string& symbol, double now,
                               const std::string& account);
  // Forgets every open position with this real flag, of every symbol and account, and saves.
  void ForgetOpenPositions(bool is_real);

 signals:
  // A fill closed a trade (raised after the save).
  void Changed();

 private:
  void Load();
  void Save();
  void RememberExecution(const std::string& execution_id);
  // Whether the file may be written: a file that could not be read is copied aside first.
  bool KeepUnreadableFile();

  std::optional<std::string> path_;
  TradeJournalContent content_;
  std::unordered_set<std::string> seen_executions_;
  // Keys whose broker was first seen flat at that time while the journal held a position there.
  std::vector<std::pair<JournalPositionKey, double>> broker_flat_since_;
  // The file exists but could not be read, and no copy of it has been kept yet.
  bool unread_file_ = false;
  RepeatedErrorThrottle save_failures_;
};

}  // namespace vc::core
