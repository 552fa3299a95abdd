#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/util/Json.h"

namespace vc::core {

// The favourites, the watch list and the instruments the user added from the asset search, in
// one JSON file a user may edit or copy by hand. Holds only its path: every call reads the file
// afresh and every change rewrites it, so a hand edit takes effect at the next call. Before it
// turns symbols into instruments it registers the file's custom instruments in Instruments.
// Symbols compare exactly (case-sensitive) everywhere. UI thread only; no lock.
//
// Reading never fails for a missing, damaged or non-object file: it reads as an empty object
// (every list at its default, no custom instruments); only a file the user may not read fails.
// A change reads the whole object, replaces one key and writes it back with unknown keys in
// place. It never destroys what it could not read: an input/output error while reading fails
// the change with nothing written, and a damaged file is kept aside (SetAsideUnreadable) before
// the change replaces it. The first change of an existing file keeps it as ".bak-original".
// Failures of a change reach the caller as FileError.
class FavoritesStore {
 public:
  static constexpr std::string_view FileName = "favorites.json";
  static constexpr double DefaultSimulatedPrice = 100;

  // "ES", "NQ", "GC", "CL".
  static const std::vector<std::string>& DefaultFavorites();
  // "ES", "NQ", "GC", "CL", "MBT".
  static const std::vector<std::string>& DefaultSymbols();

  explicit FavoritesStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The watch list, resolved.
  std::vector<InstrumentPtr> Load() const;
  // The favourites, resolved; the resolved defaults when none of them resolves.
  std::vector<InstrumentPtr> Favorites() const;

  bool AddFavorite(const Instrument& instrument) const;
  bool AddToWatchlist(const Instrument& instrument) const;
  // Registers the instrument and appends its symbol to the list under `list_key` (rewriting the
  // file even when it is listed already), recording a custom entry for an instrument that is not
  // built in. False, with nothing written, when the symbol is registered with another security
  // type.
  bool Add(const Instrument& instrument, std::string_view list_key,
           const std::vector<std::string>& defaults) const;
  // Takes out the first occurrence; false when the symbol is not stored or the favourites resolve
  // to at most one instrument.
  bool RemoveFavorite(const std::string& symbol) const;
  // Takes out the first occurrence, if any; the watch list may become empty.
  void RemoveFromWatchlist(const std::string& symbol) const;
  // Stores a new order of the resolved watch list; stored symbols the registry does not know stay
  // at the end. False, with nothing written, unless `symbols` is a permutation of Load().
  bool SetOrder(const std::vector<std::string>& symbols) const;

  // Registers the custom instruments, then maps each symbol to its registered instrument; unknown
  // symbols are left out, repeated ones kept.
  std::vector<InstrumentPtr> Resolve(const std::vector<std::string>& symbols) const;
  // The string items of the array under `list_key`, or `defaults` when there is no such array.
  std::vector<std::string> StoredSymbols(std::string_view list_key,
                                         const std::vector<std::string>& defaults) const;
  // Registers every valid custom entry; a symbol registered already keeps its instrument.
  void RegisterCustomInstruments() const;

  // One "custom" entry as an instrument; none without a non-empty "symbol" or a finite
  // "tick_size" above 0.
  static std::optional<Instrument> ParseCustom(const Json& entry);
  // One instrument as a "custom" entry, its ten keys in file order.
  static Json CustomEntry(const Instrument& instrument);

  // Whether reading takes lists and custom instruments from this document.
  static bool Accepts(const Json& root) { return root.is_object(); }

 private:
  // The file's root object, or an empty one.
  Json ReadRoot() const;
  void Write(const std::function<void(Json& root)>& change) const;
  // The root a change starts from; see the class comment.
  Json ReadRootForChange() const;

  std::string path_;
};

}  // namespace vc::core
