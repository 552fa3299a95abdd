#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/ClosedTrade.h"
#include "core/journal/JournalPositions.h"

// The text of "trades.json": one indented object with "trades" (the closed trades, oldest
// first), "executions" (the remembered execution ids, oldest first) and "positions" (one member
// per open position, named "1|ES|account" or "0|NQ", holding [quantity, average price, entry
// time]). The file is outside input: a user may edit or copy it.
namespace vc::core {

struct TradeJournalContent {
  std::vector<ClosedTrade> Trades;
  std::deque<std::string> Executions;
  JournalPositions Positions;
};

namespace TradeJournalFile {

// Reads a whole file. Elements of "trades" that are not objects, null execution ids and position
// members whose name has no "|" or whose value is not an array of three elements are skipped;
// missing or other-kind "trades", "executions" and "positions" give nothing. Execution ids are
// returned as written, repeats included; a later position of an equal key replaces the earlier
// one in its place. Throws JsonError for text that is not JSON or whose root is not an object,
// a trade member that is missing, null or of the wrong kind ("account" alone may be missing or
// null), an execution id that is neither a text nor null, and a position element of the wrong
// kind.
TradeJournalContent Parse(std::string_view text);

// The file text of the content, leaving out flat positions. Throws JsonError for a number that
// is not finite.
std::string Write(const TradeJournalContent& content);

// "1|ES|Rithmic", "0|NQ": the real flag, the symbol and the account when it is not empty.
std::string PositionName(const JournalPositionKey& key);
// The key a member name gives: split at "|" into at most three parts, real only for exactly
// "1"; none with fewer than two parts.
std::optional<JournalPositionKey> ParsePositionName(std::string_view name);

}  // namespace TradeJournalFile
}  // namespace vc::core
