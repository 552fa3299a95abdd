/*
 * Converts the trade journal between its JSON text and TradeJournalContent. Parse walks the three
 * top-level members and builds a local content, so an exception from one bad trade or id leaves
 * the caller with no partial journal. Write builds the same three members in the other direction,
 * and both sides share the name constants below. Position keys travel as member names, made by
 * PositionName and split again by ParsePositionName, so those two have to change together.
 */
#include "core/journal/TradeJournalFile.h"

#include "core/util/Json.h"

namespace vc::core::TradeJournalFile {
namespace {

constexpr std::string_view kTrades = "trades";
constexpr std::string_view kExecutions = "executions";
constexpr std::string_view kPositions = "positions";

// The members of a trade, in written order.
namespace key {
constexpr std::string_view Symbol = "symbol";
constexpr std::string_view TradedSymbol = "traded_symbol";
constexpr std::string_view IsBuy = "is_buy";
constexpr std::string_view Quantity = "quantity";
constexpr std::string_view EntryTime = "entry_time";
constexpr std::string_view EntryPrice = "entry_price";
constexpr std::string_view ExitTime = "exit_time";
constexpr std::string_view ExitPrice = "exit_price";
constexpr std::string_view TickSize = "tick_size";
constexpr std::string_view PointValue = "point_value";
constexpr std::string_view IsReal = "is_real";
constexpr std::string_view Account = "account";
}  // namespace key

// A JSON null is refused here like an absent member, so the typed readers that receive the result
// do not meet null. The reference points into the trade, which has to outlive it.
const Json& Required(const Json& trade, std::string_view name) {
  const Json* value = FindMember(trade, name);
  if (!value || value->is_null()) {
    throw JsonError("JSON no válido: falta \"" + std::string(name) + "\" en una operación");
  }
  return *value;
}

// No conversion takes place: a symbol written as the number 5 throws instead of becoming "5".
std::string RequiredText(const Json& trade, std::string_view name) {
  const Json& value = Required(trade, name);
  if (!value.is_string())
    throw JsonError("JSON no válido: \"" + std::string(name) + "\" debe ser un texto");
  return value.get<std::string>();
}

// Members are read in turn and the first bad one throws, so the message names that member alone.
ClosedTrade ReadTrade(const Json& trade) {
  ClosedTrade read;
  read.Symbol = RequiredText(trade, key::Symbol);
  read.TradedSymbol = RequiredText(trade, key::TradedSymbol);
  read.IsBuy = ReadBool(Required(trade, key::IsBuy), key::IsBuy);
  read.Quantity = ReadInt32(Required(trade, key::Quantity), key::Quantity);
  read.EntryTime = ReadDouble(Required(trade, key::EntryTime), key::EntryTime);
  read.EntryPrice = ReadDouble(Required(trade, key::EntryPrice), key::EntryPrice);
  read.ExitTime = ReadDouble(Required(trade, key::ExitTime), key::ExitTime);
  read.ExitPrice = ReadDouble(Required(trade, key::ExitPrice), key::ExitPrice);
  read.TickSize = ReadDouble(Required(trade, key::TickSize), key::TickSize);
  read.PointValue = ReadDouble(Required(trade, key::PointValue), key::PointValue);
  read.IsReal = ReadBool(Required(trade, key::IsReal), key::IsReal);
  // The account bypasses Required because it is optional: an absent member and a null both end as
  // the empty text.
  const Json* account = FindMember(trade, key::Account);
  read.Account = account ? ReadNullableString(*account, key::Account).value_or("") : "";
  return read;
}

// Writes each member that ReadTrade demands, under the same constant. A member added to one of the
// two functions needs its counterpart in the other, or the value is lost on the next read.
Json TradeObject(const ClosedTrade& trade) {
  Json object = Json::object();
  object[std::string(key::Symbol)] = trade.Symbol;
  object[std::string(key::TradedSymbol)] = trade.TradedSymbol;
  object[std::string(key::IsBuy)] = trade.IsBuy;
  object[std::string(key::Quantity)] = trade.Quantity;
  object[std::string(key::EntryTime)] = trade.EntryTime;
  object[std::string(key::EntryPrice)] = trade.EntryPrice;
  object[std::string(key::ExitTime)] = trade.ExitTime;
  object[std::string(key::ExitPrice)] = trade.ExitPrice;
  object[std::string(key::TickSize)] = trade.TickSize;
  object[std::string(key::PointValue)] = trade.PointValue;
  object[std::string(key::IsReal)] = trade.IsReal;
  object[std::string(key::Account)] = trade.Account;
  return object;
}

void ReadPositions(const Json& positions, JournalPositions& into) {
  for (const auto& [name, value] : positions.items()) {
    const std::optional<JournalPositionKey> position_key = ParsePositionName(name);
    // The size is checked before the elements are indexed, which keeps value[0] to value[2] in
    // range. A wrong shape only skips this member, whereas a wrong kind inside a well-shaped array
    // throws and ends the whole Parse.
    if (!position_key || !value.is_array() || value.size() != 3) continue;
    OpenPosition position;
    position.Quantity = ReadInt32(value[0], "cantidad de " + name);
    position.AveragePrice = ReadDouble(value[1], "precio medio de " + name);
    position.EntryTime = ReadDouble(value[2], "hora de entrada de " + name);
    // Stored under the parsed key, not the name as written: "1|ES" and "1|ES|" both give a real ES
    // key without account and so share one position.
    into.Set(*position_key, position);
  }
}

}  // namespace

TradeJournalContent Parse(std::string_view text) {
  const Json root = ParseJson(text);
  RequireObject(root, "el diario");
  TradeJournalContent content;
  if (const Json* trades = FindMember(root, kTrades); trades && trades->is_array()) {
    for (const Json& trade : *trades) {
      if (trade.is_object()) content.Trades.push_back(ReadTrade(trade));
    }
  }
  if (const Json* ids = FindMember(root, kExecutions); ids && ids->is_array()) {
    for (const Json& id : *ids) {
      // The condition asks whether there is a text, not whether it has characters; only null is
      // passed over.
      if (std::optional<std::string> text = ReadNullableString(id, kExecutions)) {
        content.Executions.push_back(std::move(*text));
      }
    }
  }
  if (const Json* positions = FindMember(root, kPositions); positions && positions->is_object()) {
    ReadPositions(*positions, content.Positions);
  }
  return content;
}

// The three members are written even when they hold nothing, so empty content becomes two empty
// arrays and an empty object, which Parse reads back as empty content.
std::string Write(const TradeJournalContent& content) {
  Json trades = Json::array();
  for (const ClosedTrade& trade : content.Trades) trades.push_back(TradeObject(trade));
  Json executions = Json::array();
  for (const std::string& id : content.Executions) executions.push_back(id);
  Json positions = Json::object();
  for (const JournalPosition& entry : content.Positions.Entries()) {
    if (entry.Position.Quantity == 0) continue;
    // The element order is the format: ReadPositions takes quantity, average price and entry time
    // by index 0, 1 and 2.
    positions[PositionName(entry.Key)] = Json::array(
        {entry.Position.Quantity, entry.Position.AveragePrice, entry.Position.EntryTime});
  }
  Json root = Json::object();
  root[std::string(kTrades)] = std::move(trades);
  root[std::string(kExecutions)] = std::move(executions);
  root[std::string(kPositions)] = std::move(positions);
  return WriteJson(root, {.Indented = true, .Escaping = JsonEscaping::Default});
}

std::string PositionName(const JournalPositionKey& key) {
  std::string name = key.IsReal ? "1|" : "0|";
  name += key.Symbol;
  if (!key.Account.empty()) name += "|" + key.Account;
  return name;
}

// Only the first two bars separate parts; later ones stay in the account. "1|ES|A|B" leaves
// "ES|A|B" after the first cut, then gives symbol "ES" and account "A|B".
std::optional<JournalPositionKey> ParsePositionName(std::string_view name) {
  const size_t first = name.find('|');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = name.substr(first + 1);
  const size_t second = rest.find('|');
  JournalPositionKey key;
  key.IsReal = name.substr(0, first) == "1";
  // Without a second bar, second is npos and substr takes the whole rest, so "0|NQ" gives "NQ" and
  // the account stays empty.
  key.Symbol = std::string(rest.substr(0, second));
  if (second != std::string_view::npos) key.Account = std::string(rest.substr(second + 1));
  return key;
}

}  // namespace vc::core::TradeJournalFile
