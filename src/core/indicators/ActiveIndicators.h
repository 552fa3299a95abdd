#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/ActiveIndicator.h"
#include "core/indicators/IndicatorMap.h"
#include "core/indicators/IndicatorSelection.h"

namespace vc::core {

// The indicator instances of one chart pane, in chart order (the legend's and the drawing
// order), as an immutable value: every change returns a new list over the same catalog and leaves
// the receiver as it was. Every item's key is in the list's catalog. The same key appears several
// times only for indicators that allow it; later instances carry the id key + "#" + number.
//
// The indicators file holds one JSON object with one member per item, named by its id, in list
// order: {"visible": bool, "settings": the indicator's settings object}. Reading it is lenient:
// unknown keys, entries that are not objects and second entries of single-instance indicators
// are dropped, and settings that cannot be read give that instance's defaults.
class ActiveIndicators {
 public:
  using CatalogPtr = std::shared_ptr<const IndicatorMap>;
  using ListFactory = std::function<ActiveIndicators()>;

  // The keys of a new main chart's list and of a new side pane's list, in chart order.
  static constexpr std::array<std::string_view, 7> FactoryKeys = {
      "sma", "fvg", "stacked", "vwap", "absorption", "big_trades", "bar_timer"};
  static constexpr std::array<std::string_view, 5> SidePaneFactoryKeys = {
      "ema", "fvg", "big_trades", "vwap", "bar_timer"};
  // The period of the default moving averages of the main chart and of the two side panes.
  static constexpr int MainAveragePeriod = 21;
  static constexpr int TopSidePaneAveragePeriod = 34;
  static constexpr int BottomSidePaneAveragePeriod = 200;

  // An empty list over the program's catalog.
  ActiveIndicators() : ActiveIndicators(nullptr, std::vector<ActiveIndicator>{}) {}
  // Keeps the items whose key the catalog holds, in their order; a null catalog is the
  // program's (IndicatorCatalog::Shared).
  ActiveIndicators(CatalogPtr catalog, std::vector<ActiveIndicator> items);

  const std::vector<ActiveIndicator>& Items() const { return *items_; }
  const IndicatorMap& Catalog() const { return *catalog_; }
  const CatalogPtr& SharedCatalog() const { return catalog_; }

  bool Contains(std::string_view key) const;
  int Count(std::string_view key) const;
  // False for a key outside the catalog; else true when the indicator allows several instances
  // or the list holds none of it yet.
  bool CanAdd(std::string_view key) const;
  // The first item with that id, or none.
  const ActiveIndicator* Find(std::string_view id) const;
  // 1 when the key itself is no item's id, else the smallest n from 2 whose id is free.
  int NextNumber(std::string_view key) const;

  // A list over the same catalog with these items (the constructor's filter applies).
  ActiveIndicators With(std::vector<ActiveIndicator> items) const;
  // Appends a visible instance with the indicator's NewInstanceSettings(NextNumber(key)); gives
  // the receiver itself (the same items) when CanAdd is false.
  ActiveIndicators Add(std::string_view key) const;
  ActiveIndicators Remove(std::string_view id) const;
  ActiveIndicators SetVisible(std::string_view id, bool visible) const;
  ActiveIndicators SetSettings(std::string_view id, IndicatorSettings settings) const;

  // The visible items in order, each with its id, for the chart engine.
  std::vector<IndicatorSelection> Selections() const;

  // key + "#" + number.
  static std::string IdOf(std::string_view key, int number);
  // The part of an id before its first "#", or the whole id.
  static std::string KeyOf(std::string_view id);

  // The file text: indented JSON. Throws what the indicators' SettingsToJson throw.
  std::string ToJson() const;
  // The list a file text holds; text that is not JSON, or whose root is not an object, gives an
  // empty list.
  static ActiveIndicators FromJson(std::string_view text, CatalogPtr catalog = nullptr);

  // One visible first instance per key the catalog holds, in the given order: "ema" and "sma"
  // with the default moving-average settings of the given period, the others with their
  // defaults.
  static ActiveIndicators Factory(std::span<const std::string_view> keys, int average_period,
                                  CatalogPtr catalog = nullptr);
  static ActiveIndicators Defaults(CatalogPtr catalog = nullptr);
  static ActiveIndicators SidePaneDefaults(int average_period, CatalogPtr catalog = nullptr);

  // The file's list; a file that exists but cannot be read or parsed, or whose root is not an
  // object, gives an empty list after a copy of it has been kept aside (SetAsideUnreadable), as
  // the next save replaces it. `may_overwrite`, when given, is set to false when such a file
  // could not even be copied: the caller must then not save over it.
  static ActiveIndicators Load(const std::string& path, CatalogPtr catalog = nullptr,
                               bool* may_overwrite = nullptr);
  // Load when a file exists at the path; otherwise the factory's list (Defaults without one).
  static ActiveIndicators LoadOrDefaults(const std::optional<std::string>& path,
                                         const ListFactory& factory = {},
                                         CatalogPtr catalog = nullptr,
                                         bool* may_overwrite = nullptr);
  // Writes ToJson to a sibling whose extension is replaced by ".tmp" and renames it over the
  // path, creating the folder when missing. Throws FileError and what ToJson throws; the file is
  // only ever replaced by a complete new one.
  void Save(const std::string& path) const;

  // Same catalog and equal items.
  bool operator==(const ActiveIndicators& other) const;
  // Whether both hold the very same items, as an Add that changed nothing gives.
  bool SameItems(const ActiveIndicators& other) const { return items_ == other.items_; }

 private:
  using ItemsPtr = std::shared_ptr<const std::vector<ActiveIndicator>>;

  ActiveIndicators Changed(std::string_view id,
                           const std::function<void(ActiveIndicator&)>& change) const;

  CatalogPtr catalog_;
  ItemsPtr items_;
};

}  // namespace vc::core
