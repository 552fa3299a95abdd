/*
 * Keeps the trades, open positions and seen execution ids in memory and mirrors them to a file.
 * The constructor loads the file once; after that RecordFill and the two Forget methods change the
 * content, and Save rewrites it whole. The set of seen ids shadows the stored id list for quick
 * lookup, and the two must change together. Load leaves a flag when the file could not be read,
 * and Save heeds it before writing. The marks for positions the broker reports flat are not saved,
 * so that wait starts again with a new journal.
 */
#include "core/journal/TradeJournal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {
namespace {

// A quantity read from the file may lie at the end of the range; sums saturate there.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Expects the oldest items at the front: with 20,003 items and a limit of 20,000 the first 3 go.
// The size test also keeps the iterator from passing the beginning.
template <typename T>
void DropOldest(T& items, size_t keep) {
  if (items.size() > keep) items.erase(items.begin(), items.end() - keep);
}

}  // namespace

TradeJournal::TradeJournal(std::optional<std::string> path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
  Load();
}

std::vector<ClosedTrade> TradeJournal::TradesFor(std::string_view symbol) const {
  std::vector<ClosedTrade> trades;
  for (const ClosedTrade& trade : content_.Trades) {
    if (trade.Symbol == symbol) trades.push_back(trade);
  }
  return trades;
}

// Hands out a copy, so later fills do not change what the caller holds.
std::optional<OpenPosition> TradeJournal::PositionOf(const JournalPositionKey& key) const {
  const OpenPosition* position = content_.Positions.Find(key);
  return position ? std::optional<OpenPosition>(*position) : std::nullopt;
}

// A fill on the side of the position, or on a flat one, adds to it; an opposite fill reduces,
// closes or reverses it. With 2 long at 100, selling 3 at 110 gives before 2 and after -1: a trade
// of 2 from 100 to 110 is booked and 1 short stays open at 110.
std::vector<ClosedTrade> TradeJournal::RecordFill(
    const std::string& symbol, const std::string& traded_symbol, double tick_size,
    double point_value, bool is_real, bool is_buy, int32_t quantity, double price, double time,
    const std::string& execution_id, const std::string& account) {
  // Refusal comes before the id is remembered, so a later valid fill with the same id is still
  // accepted.
  if (quantity <= 0 || !std::isfinite(price) || !std::isfinite(time)) {
    AppLog::Warning("El diario no registra una ejecución no válida de " + symbol + " (id \"" +
                    execution_id + "\"): cantidad " + std::to_string(quantity) +
                    " o un precio u hora no finitos");
    return {};
  }
  // The fill still counts for the position; only its money figures are lost.
  if (!std::isfinite(tick_size) || !std::isfinite(point_value)) {
    AppLog::Warning("El diario registra la ejecución de " + traded_symbol +
                    " sin tamaño de tick o valor del punto válidos: se guardan como 0");
    if (!std::isfinite(tick_size)) tick_size = 0;
    if (!std::isfinite(point_value)) point_value = 0;
  }
  if (is_real && !execution_id.empty()) {
    if (seen_executions_.contains(execution_id)) return {};
    // The id and the position change go out in the same Save, so the file does not hold one
    // without the other.
    RememberExecution(execution_id);
  }
  const JournalPositionKey key{symbol, account, is_real};
  // An accepted fill shows the key is active, so any earlier flat mark is dropped and the wait in
  // ForgetStaleOpenPosition starts over.
  std::erase_if(broker_flat_since_, [&](const auto& mark) { return mark.first == key; });

  OpenPosition& position = content_.Positions.FindOrAdd(key);
  // The sums use 64 bits because two 32-bit quantities can add up past the 32-bit range; the
  // result is clamped when stored.
  const int64_t before = position.Quantity;
  const int64_t signed_fill = is_buy ? quantity : -static_cast<int64_t>(quantity);
  const int64_t after = before + signed_fill;
  std::vector<ClosedTrade> closed;
  if (before != 0 && (before > 0) != (signed_fill > 0)) {
    // Built before the position changes, since it takes the entry time and average price from it.
    // The side is that of the position, not of the fill, and the quantity is the smaller of the
    // two, so a reversal books only what was held.
    const ClosedTrade trade{
        .Symbol = symbol,
        .TradedSymbol = traded_symbol,
        .IsBuy = before > 0,
        .Quantity = static_cast<int32_t>(std::min<int64_t>(quantity, std::llabs(before))),
        .EntryTime = position.EntryTime,
        .EntryPrice = position.AveragePrice,
        .ExitTime = time,
        .ExitPrice = price,
        .TickSize = tick_size,
        .PointValue = point_value,
        .IsReal = is_real,
        .Account = account,
    };
    // A partial close, such as 5 long less 2, changes only the quantity: the 3 left keep their
    // average price and entry time. A position closed to 0 stays listed as flat.
    position.Quantity = ClampToInt32(after);
    if (after == 0) {
      position.AveragePrice = 0;
    } else if ((after > 0) == (signed_fill > 0)) {
      // Reversed through flat: the rest opens at this fill.
      position.AveragePrice = price;
      position.EntryTime = time;
    }
    content_.Trades.push_back(trade);
    DropOldest(content_.Trades, MaxStoredTrades);
    closed.push_back(trade);
  } else {
    const double held = std::abs(static_cast<double>(before));
    // With 2 held at 100, buying 1 at 106 gives (200 + 106) / 3 = 102. From flat the held part is
    // 0 and the result is the fill price. The held size is absolute so that shorts average the
    // same way.
    position.AveragePrice = (position.AveragePrice * held + quantity * price) / (quantity + held);
    // Later additions keep the time of the fill that opened the position.
    if (before == 0) position.EntryTime = time;
    position.Quantity = ClampToInt32(after);
  }
  Save();
  if (!closed.empty()) emit Changed();
  return closed;
}

// For a position entered at 1,000 s, a call at 1,100 is too early, one at 1,130 sets the mark, one
// at 1,150 still waits and one at 1,160 forgets it. No trade is booked for a forgotten position.
bool TradeJournal::ForgetStaleOpenPosition(bool is_real, const std::string& symbol, double now,
                                           const std::string& account) {
  const JournalPositionKey key{symbol, account, is_real};
  const OpenPosition* position = content_.Positions.Find(key);
  if (!position || position->Quantity == 0 ||
      now - position->EntryTime < StalePositionGraceSeconds) {
    return false;
  }
  const auto mark = std::find_if(broker_flat_since_.begin(), broker_flat_since_.end(),
                                 [&](const auto& entry) { return entry.first == key; });
  if (mark == broker_flat_since_.end()) {
    broker_flat_since_.emplace_back(key, now);
    return false;
  }
  if (now - mark->second < BrokerFlatGraceSeconds) return false;
  // The mark goes with the position, so a later one under the same key gets its own full wait.
  broker_flat_since_.erase(mark);
  content_.Positions.Remove(key);
  Save();
  return true;
}

// Closed trades and remembered ids stay, and Changed is not raised.
void TradeJournal::ForgetOpenPositions(bool is_real) {
  content_.Positions.RemoveAll(is_real);
  Save();
}

// The list keeps the ids by age and the set answers lookups, so each id enters and leaves both.
// Once trimmed, an id no longer counts as seen.
void TradeJournal::RememberExecution(const std::string& execution_id) {
  if (!seen_executions_.insert(execution_id).second) return;
  content_.Executions.push_back(execution_id);
  // A loop, because a list loaded from the file may exceed the limit by more than one.
  while (content_.Executions.size() > MaxStoredExecutions) {
    seen_executions_.erase(content_.Executions.front());
    content_.Executions.pop_front();
  }
}

void TradeJournal::Load() {
  if (!path_) return;
  try {
    const std::optional<std::string> text = ReadFileIfExists(*path_);
    // A missing file is a normal start: the journal is empty and the flag stays clear.
    if (!text) return;
    TradeJournalContent read = TradeJournalFile::Parse(*text);
    DropOldest(read.Trades, MaxStoredTrades);
    content_.Trades = std::move(read.Trades);
    content_.Positions = std::move(read.Positions);
    // The file's list is taken whole, however long; the next new id trims it.
    for (std::string& id : read.Executions) {
      // The set takes its copy before the id is moved into the list, and an id repeated in the
      // file is kept once.
      if (seen_executions_.insert(id).second) content_.Executions.push_back(std::move(id));
    }
  } catch (const std::exception&) {
    // Clears everything, so no partly loaded state remains beside the flag.
    content_ = {};
    seen_executions_.clear();
    unread_file_ = true;
    AppLog::Error("No se pudo leer el diario de operaciones " + *path_ + "; empieza vacío",
                  std::current_exception());
  }
}

bool TradeJournal::KeepUnreadableFile() {
  // If the file has gone since loading, there is nothing to preserve and writing may go on.
  if (!FileExists(*path_)) {
    unread_file_ = false;
    return true;
  }
  const std::optional<std::string> copy = SetAsideUnreadable(*path_);
  // The flag stays set when no copy could be made, so the next save tries again.
  if (!copy) return false;
  unread_file_ = false;
  AppLog::Error("El diario de operaciones " + *path_ +
                " no se pudo leer y se reescribe; lo que tenía queda en " + *copy);
  return true;
}

void TradeJournal::Save() {
  if (!path_) return;
  try {
    // This must come before any write, because the write replaces the only copy of the unread
    // content. Throwing skips the steps below.
    if (unread_file_ && !KeepUnreadableFile()) {
      throw FileError(
          EIO, "No se pudo guardar aparte el diario ilegible " + *path_ + "; no se escribe encima");
    }
    CreateParentFolders(*path_);
    BackupOriginalOnce(*path_);
    WriteFileAtomically(*path_, TradeJournalFile::Write(content_), TempSiblingPath(*path_));
  } catch (const std::exception&) {
    // The failure ends here and is not passed on, so RecordFill still returns its trade and raises
    // Changed when the disk write fails.
    const std::exception_ptr error = std::current_exception();
    const auto [log, occurrence] = save_failures_.Register(error);
    if (!log) return;
    std::string message = "No se pudo guardar el diario de operaciones " + *path_ +
                          "; se guardará entero en el siguiente cambio";
    if (occurrence > 1) message += " (" + std::to_string(occurrence) + " veces)";
    AppLog::Error(message, error);
  }
}

}  // namespace vc::core
