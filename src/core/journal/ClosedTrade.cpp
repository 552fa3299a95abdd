/*
 * Works out the result of a closed trade from its stored prices and writes it as text. Points is
 * the base: Ticks divides it by the tick size, Dollars scales it by point value and quantity, and
 * ResultText joins those two.
 */
#include "core/journal/ClosedTrade.h"

#include "core/marketdata/Money.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::string ClosedTrade::AccountName() const {
  if (!Account.empty()) return Account;
  return IsReal ? "Real" : "Simulado";
}

// The factor -1 turns a falling price into a gain for a short: sold at 100 and bought back at 98
// gives +2.
double ClosedTrade::Points() const { return (ExitPrice - EntryPrice) * (IsBuy ? 1 : -1); }

int32_t ClosedTrade::Ticks() const {
  // Written as a negation so that a not-a-number tick size also returns 0, which a test for
  // TickSize <= 0 would let through.
  if (!(TickSize > 0)) return 0;
  return SaturatingToInt32(RoundHalfEven(Points() / TickSize));
}

// Only the money grows with Quantity; Ticks stays per contract.
double ClosedTrade::Dollars() const { return Points() * PointValue * Quantity; }

std::string ClosedTrade::ResultText() const {
  const int32_t ticks = Ticks();
  // Zero reads "+0".
  std::string text = (ticks >= 0 ? "+" : "") + std::to_string(ticks);
  text += ticks == 1 || ticks == -1 ? " tick" : " ticks";
  text += " · ";
  text += Money::Signed(Dollars(), std::string(Money::DollarCode), 2);
  return text;
}

// SameDouble lets a record holding not-a-number equal its own copy. Derived values are left out
// because they follow from these fields.
bool ClosedTrade::operator==(const ClosedTrade& other) const {
  return Symbol == other.Symbol && TradedSymbol == other.TradedSymbol && IsBuy == other.IsBuy &&
         Quantity == other.Quantity && SameDouble(EntryTime, other.EntryTime) &&
         SameDouble(EntryPrice, other.EntryPrice) && SameDouble(ExitTime, other.ExitTime) &&
         SameDouble(ExitPrice, other.ExitPrice) && SameDouble(TickSize, other.TickSize) &&
         SameDouble(PointValue, other.PointValue) && IsReal == other.IsReal &&
         Account == other.Account;
}

std::string ToString(const ClosedTrade& trade) {
  return RecordText("ClosedTrade")
      .Field("Symbol", trade.Symbol)
      .Field("TradedSymbol", trade.TradedSymbol)
      .Field("IsBuy", trade.IsBuy)
      .Field("Quantity", trade.Quantity)
      .Field("EntryTime", trade.EntryTime)
      .Field("EntryPrice", trade.EntryPrice)
      .Field("ExitTime", trade.ExitTime)
      .Field("ExitPrice", trade.ExitPrice)
      .Field("TickSize", trade.TickSize)
      .Field("PointValue", trade.PointValue)
      .Field("IsReal", trade.IsReal)
      .Field("Account", trade.Account)
      .Field("AccountName", trade.AccountName())
      .Field("Points", trade.Points())
      .Field("Ticks", trade.Ticks())
      .Field("Dollars", trade.Dollars())
      .Field("ResultText", trade.ResultText())
      .Str();
}

}  // namespace vc::core
