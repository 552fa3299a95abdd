#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/PriceMath.h"

namespace vc::core {

// Everything known about a tradable contract. Immutable; shared as InstrumentPtr.
struct Instrument {
  std::string Symbol;       // root of a future ("ES") or a stock ticker
  std::string Description;  // Spanish display name
  std::string Exchange;
  double TickSize = 0;
  double SimulatedStartPrice = 0;
  double PointValue = 0;
  std::optional<std::string> TradeSymbol;  // registered instrument orders go to, when different
  std::string SecType = "FUT";             // "FUT" or "STK"
  std::string Currency = "USD";
  std::string PrimaryExchange;

  bool IsStock() const { return SecType == "STK"; }
  // The registered instrument named by TradeSymbol, or this one; throws KeyNotFoundError when
  // TradeSymbol names no registered instrument.
  const Instrument& TradeInstrument() const;
  bool IsCrossTrading() const {
    return TradeSymbol && !TradeSymbol->empty() && *TradeSymbol != Symbol;
  }
  double TickValue() const { return TickSize * PointValue; }
  int PriceDecimals() const { return PriceMath::DecimalsOf(TickSize); }

  bool operator==(const Instrument& other) const;
};

using InstrumentPtr = std::shared_ptr<const Instrument>;

std::string ToString(const Instrument& instrument);

// The process-wide registry: nine built-in futures, more added at run time, never removed.
class Instruments {
 public:
  // MES, MNQ, MCL, MGC, MBT, ES, NQ, CL, GC: the order of symbol lists in menus.
  static const std::vector<std::string>& BuiltinSymbols();
  // The symbols registered at this moment, in ordinal order.
  static std::vector<std::string> Symbols();
  // nullptr when the symbol (exact, case-sensitive) is unknown.
  static InstrumentPtr Find(const std::string& symbol);
  // Throws KeyNotFoundError when the symbol is unknown.
  static InstrumentPtr Get(const std::string& symbol);
  // Adds the instrument unless its symbol is taken; true when the registered one has the same
  // security type as the given one.
  static bool TryRegister(InstrumentPtr instrument);
};

struct CrossTradingLabel {
  // "ES → MES" for a cross-traded instrument, else empty.
  static std::string For(const Instrument& instrument);
};

}  // namespace vc::core
