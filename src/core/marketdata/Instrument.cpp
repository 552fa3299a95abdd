/*
 * Keeps one process-wide table of instruments by symbol, and resolves, compares and prints
 * instruments. The built-in futures are entered when the table is first used; later ones arrive
 * through TryRegister and never replace an existing entry. A shared mutex lets lookups run side by
 * side while an insertion has the table to itself. TradeInstrument looks its target up at each
 * call, so the target may be registered after the instrument that names it.
 */
#include "core/marketdata/Instrument.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "core/util/Errors.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

class Registry {
 public:
  Registry() {
    auto add = [this](std::string symbol, std::string description, std::string exchange,
                      double tick, double start, double point, std::string trade) {
      auto instrument = std::make_shared<Instrument>();
      instrument->Symbol = symbol;
      instrument->Description = std::move(description);
      instrument->Exchange = std::move(exchange);
      instrument->TickSize = tick;
      instrument->SimulatedStartPrice = start;
      instrument->PointValue = point;
      instrument->TradeSymbol = std::move(trade);
      map_.emplace(std::move(symbol), std::move(instrument));
    };
    add("MES", "Micro S&P 500", "CME", 0.25, 6800, 5, "");
    add("MNQ", "Micro Nasdaq 100", "CME", 0.25, 24000, 2, "");
    add("MCL", "Micro crudo WTI", "NYMEX", 0.01, 60, 100, "");
    add("MGC", "Micro oro", "COMEX", 0.1, 4100, 10, "");
    add("MBT", "Micro Bitcoin", "CME", 5, 100000, 0.1, "");
    // These four name a micro contract as their trade symbol, so they count as cross-traded. One
    // ES tick is worth 0.25 x 50 = 12.5, one MES tick 0.25 x 5 = 1.25.
    add("ES", "S&P 500", "CME", 0.25, 6800, 50, "MES");
    add("NQ", "Nasdaq 100", "CME", 0.25, 24000, 20, "MNQ");
    add("CL", "Crudo WTI", "NYMEX", 0.01, 60, 1000, "MCL");
    add("GC", "Oro", "COMEX", 0.1, 4100, 100, "MGC");
  }

  InstrumentPtr Find(const std::string& symbol) const {
    std::shared_lock lock(mutex_);
    auto it = map_.find(symbol);
    return it == map_.end() ? nullptr : it->second;
  }

  std::vector<std::string> Symbols() const {
    std::shared_lock lock(mutex_);
    std::vector<std::string> symbols;
    symbols.reserve(map_.size());
    for (const auto& entry : map_) symbols.push_back(entry.first);
    return symbols;
  }

  InstrumentPtr GetOrAdd(InstrumentPtr instrument) {
    std::unique_lock lock(mutex_);
    // emplace leaves a taken symbol alone, so the first registration wins and the caller gets that
    // entry back. Check and insertion share one exclusive lock, so two threads cannot both add the
    // symbol.
    auto [it, added] = map_.emplace(instrument->Symbol, instrument);
    return it->second;
  }

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, InstrumentPtr> map_;
};

Registry& TheRegistry() {
  // Never deleted, so no destructor runs at exit while other static objects or threads may still
  // look up instruments.
  static Registry* registry = new Registry();  // lives until the process ends
  return *registry;
}

}  // namespace

const Instrument& Instrument::TradeInstrument() const {
  // The result is then this very object, valid only as long as it lives, unlike a reference into
  // the registry.
  if (!TradeSymbol || TradeSymbol->empty()) return *this;
  InstrumentPtr target = TheRegistry().Find(*TradeSymbol);
  if (!target) {
    throw KeyNotFoundError("No hay instrumento registrado con el símbolo " + *TradeSymbol);
  }
  return *target;  // registered instruments live until the process ends
}

bool Instrument::operator==(const Instrument& other) const {
  return Symbol == other.Symbol && Description == other.Description && Exchange == other.Exchange &&
         SameDouble(TickSize, other.TickSize) &&
         SameDouble(SimulatedStartPrice, other.SimulatedStartPrice) &&
         SameDouble(PointValue, other.PointValue) && TradeSymbol == other.TradeSymbol &&
         SecType == other.SecType && Currency == other.Currency &&
         PrimaryExchange == other.PrimaryExchange;
}

std::string ToString(const Instrument& i) {
  std::string trade_instrument;
  // An unregistered trade symbol makes TradeInstrument throw; catching it here lets such an
  // instrument still be printed.
  try {
    trade_instrument = &i.TradeInstrument() == &i ? "(este)" : ToString(i.TradeInstrument());
  } catch (const KeyNotFoundError&) {
    trade_instrument = "(no registrado)";
  }
  return RecordText("Instrument")
      .Field("Symbol", i.Symbol)
      .Field("Description", i.Description)
      .Field("Exchange", i.Exchange)
      .Field("TickSize", i.TickSize)
      .Field("SimulatedStartPrice", i.SimulatedStartPrice)
      .Field("PointValue", i.PointValue)
      .Field("TradeSymbol", i.TradeSymbol.value_or(""))
      .Field("SecType", i.SecType)
      .Field("Currency", i.Currency)
      .Field("PrimaryExchange", i.PrimaryExchange)
      .Field("IsStock", i.IsStock())
      .Raw("TradeInstrument", trade_instrument)
      .Field("IsCrossTrading", i.IsCrossTrading())
      .Field("TickValue", i.TickValue())
      .Field("PriceDecimals", i.PriceDecimals())
      .Str();
}

const std::vector<std::string>& Instruments::BuiltinSymbols() {
  // Kept by hand beside the registry's constructor, because the map would list CL first among
  // these; a new built-in has to be entered in both places.
  static const std::vector<std::string> symbols = {"MES", "MNQ", "MCL", "MGC", "MBT",
                                                   "ES",  "NQ",  "CL",  "GC"};
  return symbols;
}

std::vector<std::string> Instruments::Symbols() { return TheRegistry().Symbols(); }

InstrumentPtr Instruments::Find(const std::string& symbol) { return TheRegistry().Find(symbol); }

InstrumentPtr Instruments::Get(const std::string& symbol) {
  InstrumentPtr instrument = Find(symbol);
  if (!instrument) throw KeyNotFoundError("Instrumento desconocido: " + symbol);
  return instrument;
}

bool Instruments::TryRegister(InstrumentPtr instrument) {
  if (!instrument) return false;
  InstrumentPtr registered = TheRegistry().GetOrAdd(instrument);
  // Registering a stock under the taken symbol ES gives false. Another future named ES gives true,
  // yet the values registered first stay in force.
  return registered->SecType == instrument->SecType;
}

std::string CrossTradingLabel::For(const Instrument& instrument) {
  // Past this check TradeSymbol is known to hold a value, so it can be dereferenced below.
  if (!instrument.IsCrossTrading()) return {};
  return instrument.Symbol + " \u2192 " + *instrument.TradeSymbol;
}

}  // namespace vc::core
