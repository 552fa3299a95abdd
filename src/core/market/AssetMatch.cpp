/*
 * Turns a search result into what the user reads and what the program can use: Label words it for
 * a list, and ToInstrument copies it into an instrument. The latter consults the instrument
 * registry but adds nothing to it, so registering the result is left to the caller.
 */
#include "core/market/AssetMatch.h"

#include "core/market/FavoritesStore.h"
#include "core/util/NumberFormat.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

const std::map<std::string, std::string>& AssetMatch::MicroForFullSize() {
  static const std::map<std::string, std::string> micros = {
      {"ES", "MES"}, {"NQ", "MNQ"}, {"CL", "MCL"}, {"GC", "MGC"}};
  return micros;
}

std::string AssetMatch::Label() const {
  if (IsStock()) {
    return Symbol + " · " + Description + " · acción · " + PrimaryExchange + " (" + Currency + ")";
  }
  return Symbol + " · " + Description + " · futuro · " + Exchange + " · tick " +
         NumberFormat::Custom(TickSize, "0.####") + " · $" +
         NumberFormat::Custom(PointValue, "0.####") + "/punto";
}

Instrument AssetMatch::ToInstrument() const {
  std::string trade_symbol;
  const auto micro = MicroForFullSize().find(Symbol);
  // Both conditions are needed: ES gets MES as its order symbol only if MES is registered at this
  // moment. Otherwise the text stays empty, and a micro registered later does not alter an
  // instrument already built.
  if (micro != MicroForFullSize().end() && Instruments::Find(micro->second)) {
    trade_symbol = micro->second;
  }
  Instrument instrument;
  instrument.Symbol = Symbol;
  instrument.Description = Description;
  instrument.Exchange = Exchange;
  instrument.TickSize = TickSize;
  instrument.SimulatedStartPrice = FavoritesStore::DefaultSimulatedPrice;
  instrument.PointValue = PointValue;
  instrument.TradeSymbol = std::move(trade_symbol);
  instrument.SecType = SecType;
  instrument.Currency = Currency;
  instrument.PrimaryExchange = PrimaryExchange;
  return instrument;
}

bool AssetMatch::operator==(const AssetMatch& other) const {
  return Symbol == other.Symbol && Description == other.Description && Exchange == other.Exchange &&
         SameDouble(TickSize, other.TickSize) && SameDouble(PointValue, other.PointValue) &&
         SecType == other.SecType && Currency == other.Currency &&
         PrimaryExchange == other.PrimaryExchange;
}

// IsStock and Label are derived from the other fields; they are printed for the reader and play no
// part in equality.
std::string ToString(const AssetMatch& match) {
  return RecordText("AssetMatch")
      .Field("Symbol", match.Symbol)
      .Field("Description", match.Description)
      .Field("Exchange", match.Exchange)
      .Field("TickSize", match.TickSize)
      .Field("PointValue", match.PointValue)
      .Field("SecType", match.SecType)
      .Field("Currency", match.Currency)
      .Field("PrimaryExchange", match.PrimaryExchange)
      .Field("IsStock", match.IsStock())
      .Field("Label", match.Label())
      .Str();
}

}  // namespace vc::core
