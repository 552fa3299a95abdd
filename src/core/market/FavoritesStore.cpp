/*
 * Stores the user's favorites, watchlist and custom instruments in one JSON file, which is read
 * again for each operation instead of being cached. Symbols become instruments through the shared
 * registry, so Resolve first registers the file's custom entries and then looks the symbols up.
 * Changes go through Write, which reloads the root, lets a callback edit its own members and
 * replaces the file, leaving other members as they were. Plain reads fall back on defaults where
 * changes refuse to.
 */
#include "core/market/FavoritesStore.h"

#include <algorithm>
#include <cerrno>

#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {
namespace {

constexpr std::string_view kFavorites = "favorites";
constexpr std::string_view kWatchlist = "watchlist";
constexpr std::string_view kCustom = "custom";

// The members of a custom entry, in written order.
namespace key {
constexpr std::string_view Symbol = "symbol";
constexpr std::string_view Description = "description";
constexpr std::string_view Exchange = "exchange";
constexpr std::string_view TickSize = "tick_size";
constexpr std::string_view SimulatedStartPrice = "simulated_start_price";
constexpr std::string_view PointValue = "point_value";
constexpr std::string_view TradeSymbol = "trade_symbol";
constexpr std::string_view SecType = "sec_type";
constexpr std::string_view Currency = "currency";
constexpr std::string_view PrimaryExchange = "primary_exchange";
}  // namespace key

// These stand in for values a custom entry lacks; a tick size has no such default, and without one
// the entry is rejected.
constexpr double kDefaultPointValue = 1;
constexpr std::string_view kDefaultSecType = "FUT";
constexpr std::string_view kDefaultCurrency = "USD";

// A text only from a JSON string; anything else reads as "".
std::string Text(const Json& entry, std::string_view name) {
  const Json* value = FindMember(entry, name);
  return value ? TryString(*value).value_or(std::string()) : std::string();
}

// A number only from a finite JSON number; a number written as text counts as missing.
std::optional<double> Number(const Json& entry, std::string_view name) {
  const Json* value = FindMember(entry, name);
  return value ? TryDouble(*value) : std::nullopt;
}

// Missing, zero and negative numbers all take the fallback.
double PositiveOr(std::optional<double> number, double fallback) {
  return number && *number > 0 ? *number : fallback;
}

std::string NonEmptyOr(std::string text, std::string_view fallback) {
  return text.empty() ? std::string(fallback) : text;
}

Json ToArray(const std::vector<std::string>& symbols) {
  Json array = Json::array();
  for (const std::string& symbol : symbols) array.push_back(symbol);
  return array;
}

bool Contains(const std::vector<std::string>& symbols, const std::string& symbol) {
  return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
}

// Compares the symbol alone, so an entry that ParseCustom would reject for its tick size still
// counts and no second one is added beside it.
bool HasEntryFor(const Json& custom, const std::string& symbol) {
  return std::any_of(custom.begin(), custom.end(), [&](const Json& entry) {
    const Json* stored = FindMember(entry, key::Symbol);
    return stored && stored->is_string() && stored->get<std::string>() == symbol;
  });
}

// Parses the text as the store reads it: an object, or none for anything else.
std::optional<Json> ParseRoot(const std::string& text) {
  try {
    Json root = ParseJson(text, JsonOverflow::AsNull);
    if (FavoritesStore::Accepts(root)) return root;
  } catch (const JsonError&) {
  }
  return std::nullopt;
}

}  // namespace

const std::vector<std::string>& FavoritesStore::DefaultFavorites() {
  static const std::vector<std::string> symbols = {"ES", "NQ", "GC", "CL"};
  return symbols;
}

const std::vector<std::string>& FavoritesStore::DefaultSymbols() {
  static const std::vector<std::string> symbols = {"ES", "NQ", "GC", "CL", "MBT"};
  return symbols;
}

// Symbols the registry does not know are left out of the result but stay in the file. An empty
// stored list gives an empty watchlist.
std::vector<InstrumentPtr> FavoritesStore::Load() const {
  return Resolve(StoredSymbols(kWatchlist, DefaultSymbols()));
}

std::vector<InstrumentPtr> FavoritesStore::Favorites() const {
  std::vector<InstrumentPtr> favorites = Resolve(StoredSymbols(kFavorites, DefaultFavorites()));
  // A second fallback, for a list that exists but yields no instrument, such as an empty array;
  // StoredSymbols covers only a list that is absent or not an array.
  return favorites.empty() ? Resolve(DefaultFavorites()) : favorites;
}

bool FavoritesStore::AddFavorite(const Instrument& instrument) const {
  return Add(instrument, kFavorites, DefaultFavorites());
}

bool FavoritesStore::AddToWatchlist(const Instrument& instrument) const {
  return Add(instrument, kWatchlist, DefaultSymbols());
}

bool FavoritesStore::Add(const Instrument& instrument, std::string_view list_key,
                         const std::vector<std::string>& defaults) const {
  // Registration comes first, so a refused instrument leaves the file untouched. This is the only
  // way to get false; a failed write throws.
  if (!Instruments::TryRegister(std::make_shared<const Instrument>(instrument))) return false;
  std::vector<std::string> symbols = StoredSymbols(list_key, defaults);
  // A symbol already listed keeps its place, and the write still goes ahead because the custom
  // entry may be absent.
  if (!Contains(symbols, instrument.Symbol)) symbols.push_back(instrument.Symbol);
  const InstrumentPtr registered = Instruments::Find(instrument.Symbol);
  const bool builtin = Contains(Instruments::BuiltinSymbols(), instrument.Symbol);
  // The callback runs inside Write, before this function returns, so capturing locals by reference
  // is sound.
  Write([&](Json& root) {
    root[std::string(list_key)] = ToArray(symbols);
    const Json* stored = FindMember(root, kCustom);
    // Works on a copy and puts it back only if it has entries, so no empty "custom" member is
    // created. A stored value that is not an array is replaced once there is an entry to add.
    Json custom = stored && stored->is_array() ? *stored : Json::array();
    if (!builtin && registered && !HasEntryFor(custom, instrument.Symbol)) {
      custom.push_back(CustomEntry(*registered));
    }
    if (!custom.empty()) root[std::string(kCustom)] = std::move(custom);
  });
  return true;
}

bool FavoritesStore::RemoveFavorite(const std::string& symbol) const {
  std::vector<std::string> symbols = StoredSymbols(kFavorites, DefaultFavorites());
  const auto found = std::find(symbols.begin(), symbols.end(), symbol);
  if (found == symbols.end()) return false;
  // Counts the symbols that resolve, not the stored ones: with ES and an unregistered XX the count
  // is 1 and ES cannot be removed. Without this, an emptied list would make Favorites show the
  // defaults again.
  if (Resolve(symbols).size() <= 1) return false;
  symbols.erase(found);
  Write([&](Json& root) { root[std::string(kFavorites)] = ToArray(symbols); });
  return true;
}

// Unlike favorites, the last symbol may go: the empty array that is written is still a list, so
// the defaults do not return.
void FavoritesStore::RemoveFromWatchlist(const std::string& symbol) const {
  std::vector<std::string> symbols = StoredSymbols(kWatchlist, DefaultSymbols());
  const auto found = std::find(symbols.begin(), symbols.end(), symbol);
  if (found == symbols.end()) return;
  symbols.erase(found);
  Write([&](Json& root) { root[std::string(kWatchlist)] = ToArray(symbols); });
}

// Sorted copies are compared, so the new order must hold exactly the symbols Load gives, repeats
// included. A symbol too many or too few returns false and writes nothing.
bool FavoritesStore::SetOrder(const std::vector<std::string>& symbols) const {
  std::vector<std::string> current;
  for (const InstrumentPtr& instrument : Load()) current.push_back(instrument->Symbol);
  std::vector<std::string> given = symbols;
  std::sort(current.begin(), current.end());
  std::sort(given.begin(), given.end());
  if (current != given) return false;

  std::vector<std::string> ordered = symbols;
  // Stored symbols that do not resolve were not in the caller's view, so they are appended instead
  // of lost: stored ES, XX, NQ with NQ, ES given becomes NQ, ES, XX. Load has already registered
  // the custom instruments, which this lookup relies on.
  for (const std::string& stored : StoredSymbols(kWatchlist, DefaultSymbols())) {
    if (!Instruments::Find(stored)) ordered.push_back(stored);
  }
  Write([&](Json& root) { root[std::string(kWatchlist)] = ToArray(ordered); });
  return true;
}

std::vector<InstrumentPtr> FavoritesStore::Resolve(const std::vector<std::string>& symbols) const {
  // Must precede the lookups, or a custom symbol not yet registered would be dropped from the
  // result.
  RegisterCustomInstruments();
  std::vector<InstrumentPtr> instruments;
  for (const std::string& symbol : symbols) {
    if (InstrumentPtr instrument = Instruments::Find(symbol)) {
      instruments.push_back(std::move(instrument));
    }
  }
  return instruments;
}

std::vector<std::string> FavoritesStore::StoredSymbols(
    std::string_view list_key, const std::vector<std::string>& defaults) const {
  const Json root = ReadRoot();
  const Json* list = FindMember(root, list_key);
  // Only an absent or wrong-kind list gives the defaults; an empty array is respected, and items
  // that are not texts are skipped.
  if (!list || !list->is_array()) return defaults;
  std::vector<std::string> symbols;
  for (const Json& item : *list) {
    if (item.is_string()) symbols.push_back(item.get<std::string>());
  }
  return symbols;
}

void FavoritesStore::RegisterCustomInstruments() const {
  const Json root = ReadRoot();
  const Json* custom = FindMember(root, kCustom);
  if (!custom || !custom->is_array()) return;
  for (const Json& entry : *custom) {
    if (!entry.is_object()) continue;
    if (std::optional<Instrument> instrument = ParseCustom(entry)) {
      // The result is ignored on purpose of the loop: a refused entry does not stop the ones after
      // it.
      Instruments::TryRegister(std::make_shared<const Instrument>(std::move(*instrument)));
    }
  }
}

std::optional<Instrument> FavoritesStore::ParseCustom(const Json& entry) {
  Instrument instrument;
  instrument.Symbol = Text(entry, key::Symbol);
  instrument.Description = Text(entry, key::Description);
  instrument.Exchange = Text(entry, key::Exchange);
  const std::optional<double> tick_size = Number(entry, key::TickSize);
  instrument.SimulatedStartPrice =
      PositiveOr(Number(entry, key::SimulatedStartPrice), DefaultSimulatedPrice);
  instrument.PointValue = PositiveOr(Number(entry, key::PointValue), kDefaultPointValue);
  instrument.TradeSymbol = Text(entry, key::TradeSymbol);
  instrument.SecType = NonEmptyOr(Text(entry, key::SecType), kDefaultSecType);
  instrument.Currency = NonEmptyOr(Text(entry, key::Currency), kDefaultCurrency);
  instrument.PrimaryExchange = Text(entry, key::PrimaryExchange);
  // Symbol and a tick size above 0 are the two things an entry cannot do without.
  if (instrument.Symbol.empty() || !tick_size || *tick_size <= 0) return std::nullopt;
  instrument.TickSize = *tick_size;
  return instrument;
}

Json FavoritesStore::CustomEntry(const Instrument& instrument) {
  Json entry = Json::object();
  entry[std::string(key::Symbol)] = instrument.Symbol;
  entry[std::string(key::Description)] = instrument.Description;
  entry[std::string(key::Exchange)] = instrument.Exchange;
  entry[std::string(key::TickSize)] = instrument.TickSize;
  entry[std::string(key::SimulatedStartPrice)] = instrument.SimulatedStartPrice;
  entry[std::string(key::PointValue)] = instrument.PointValue;
  // An instrument without an order symbol is written as null, which ParseCustom reads back as an
  // empty text.
  entry[std::string(key::TradeSymbol)] =
      instrument.TradeSymbol ? Json(*instrument.TradeSymbol) : Json(nullptr);
  entry[std::string(key::SecType)] = instrument.SecType;
  entry[std::string(key::Currency)] = instrument.Currency;
  entry[std::string(key::PrimaryExchange)] = instrument.PrimaryExchange;
  return entry;
}

Json FavoritesStore::ReadRoot() const {
  std::optional<std::string> text;
  try {
    text = ReadFileIfExists(path_);
  } catch (const FileError& error) {
    // Denied access is passed on to the caller, while other read failures count as an empty file
    // and so lead to the defaults.
    if (IsAccessDenied(error)) throw;
    return Json::object();
  }
  if (!text) return Json::object();
  return ParseRoot(*text).value_or(Json::object());
}

// Unlike a plain read, a change may not fall back on a file it could not read: it would write
// the defaults over the user's lists. A failed read stops it; a damaged file is kept aside first.
Json FavoritesStore::ReadRootForChange() const {
  const std::optional<std::string> text = ReadFileIfExists(path_);
  if (!text) return Json::object();
  if (std::optional<Json> root = ParseRoot(*text)) return std::move(*root);
  // If the damaged file cannot be kept, the exception leaves before anything is written. Once it
  // is set aside, the change starts from an empty object.
  if (!SetAsideUnreadable(path_)) {
    throw FileError(EIO,
                    "No se pudo guardar aparte el fichero ilegible «" + path_ + "»; no se cambia");
  }
  return Json::object();
}

void FavoritesStore::Write(const std::function<void(Json& root)>& change) const {
  Json root = ReadRootForChange();
  change(root);
  // The full text is made before the disk is touched, so a failure in the callback or in WriteJson
  // leaves the stored lists alone.
  const std::string text = WriteJson(root, {.Indented = true});
  CreateParentFolders(path_);
  // The backup has to come before the replacement, while the path still holds the earlier content.
  BackupOriginalOnce(path_);
  WriteFileAtomically(path_, text, TempSiblingPath(path_));
}

}  // namespace vc::core
