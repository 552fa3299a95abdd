/*
 * Builds, edits, reads and writes the list of indicator instances of a chart pane. Edits copy the
 * item vector, change the copy and pass it through With to the constructor, which drops keys the
 * catalog lacks; later catalog lookups of an item's key rely on that filter. Load and FromJson
 * both go through ParseRoot and FromRoot, and Save writes what ToJson produces. Load also keeps a
 * damaged file aside and tells the caller whether saving over it is allowed.
 */
#include "core/indicators/ActiveIndicators.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/Json.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {
namespace {

// ToJson writes these member names and FromRoot looks them up, so a changed name would no longer
// match the lists already stored.
constexpr std::string_view kVisible = "visible";
constexpr std::string_view kSettings = "settings";

// Every entry point that uses the catalog before the constructor runs must resolve a null one here
// first.
ActiveIndicators::CatalogPtr OrProgramCatalog(ActiveIndicators::CatalogPtr catalog) {
  return catalog ? std::move(catalog) : IndicatorCatalog::Shared();
}

// The stored settings laid over the defaults, or the defaults when they cannot be read: one bad
// instance never costs the others theirs.
IndicatorSettings ParseSettings(const Indicator& indicator, const Json* node) {
  if (node) {
    try {
      IndicatorSettings settings = indicator.SettingsFromJson(*node);
      // Settings without a value are treated like a failed read and fall through to the defaults.
      if (settings.HasValue()) return settings;
    } catch (const std::exception&) {
      // falls back to the defaults below
    }
  }
  return indicator.DefaultSettings();
}

// The root object of a file text; none for text that is not JSON or a root of another kind.
std::optional<Json> ParseRoot(std::string_view text) {
  try {
    // A number too large for a double costs only the instance that holds it.
    Json root = ParseJson(text, JsonOverflow::AsNull);
    if (root.is_object()) return root;
  } catch (const JsonError&) {
    // not JSON
  }
  return std::nullopt;
}

// The catalog must not be null, because it is dereferenced for each member. With "ema#2" as the
// member name, the key is "ema" and the whole name becomes the InstanceId.
ActiveIndicators FromRoot(const Json& root, ActiveIndicators::CatalogPtr catalog) {
  std::vector<ActiveIndicator> items;
  std::set<std::string, std::less<>> read_keys;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& id = it.key();
    const Json& value = it.value();
    std::string key = ActiveIndicators::KeyOf(id);
    const Indicator* indicator = catalog->Find(key);
    if (!indicator || !value.is_object()) continue;
    // The first entry of a single-instance indicator wins.
    if (!indicator->AllowsSeveral() && read_keys.contains(key)) continue;
    // The key is recorded only after the entry has passed the checks above, so an entry that is
    // not an object does not use up the place of a single-instance indicator. One with unreadable
    // settings does, and gets the defaults.
    read_keys.insert(key);
    ActiveIndicator item;
    // A missing or non-boolean "visible" shows the instance.
    const Json* visible = FindMember(value, kVisible);
    item.Visible = visible ? TryBool(*visible).value_or(true) : true;
    item.Settings = ParseSettings(*indicator, FindMember(value, kSettings));
    // Must come before the key is moved into the item on the next line.
    if (id != key) item.InstanceId = id;
    item.Key = std::move(key);
    items.push_back(std::move(item));
  }
  return ActiveIndicators(std::move(catalog), std::move(items));
}

// Keeps a copy of a file the list could not be read from; reports through may_overwrite when
// not even a copy could be made.
void KeepAside(const std::string& path, bool* may_overwrite) {
  // When the copy failed but no file is at the path any more, nothing can be lost, so the flag
  // stays as it was.
  if (!SetAsideUnreadable(path) && FileExists(path) && may_overwrite) *may_overwrite = false;
}

}  // namespace

ActiveIndicators::ActiveIndicators(CatalogPtr catalog, std::vector<ActiveIndicator> items)
    : catalog_(OrProgramCatalog(std::move(catalog))) {
  // The predicate reads catalog_, which the initializer list has already set and made non-null.
  std::erase_if(items,
                [&](const ActiveIndicator& item) { return catalog_->Find(item.Key) == nullptr; });
  items_ = std::make_shared<const std::vector<ActiveIndicator>>(std::move(items));
}

bool ActiveIndicators::Contains(std::string_view key) const { return Count(key) > 0; }

int ActiveIndicators::Count(std::string_view key) const {
  // Compares keys and not ids, so "ema" and "ema#2" both count for "ema".
  return static_cast<int>(
      std::count_if(items_->begin(), items_->end(),
                    [&](const ActiveIndicator& item) { return item.Key == key; }));
}

bool ActiveIndicators::CanAdd(std::string_view key) const {
  const Indicator* indicator = catalog_->Find(key);
  if (!indicator) return false;
  return indicator->AllowsSeveral() || !Contains(key);
}

const ActiveIndicator* ActiveIndicators::Find(std::string_view id) const {
  auto it = std::find_if(items_->begin(), items_->end(),
                         [&](const ActiveIndicator& item) { return item.Id() == id; });
  return it == items_->end() ? nullptr : &*it;
}

int ActiveIndicators::NextNumber(std::string_view key) const {
  // The plain key is reused once its item is gone: a list holding just "ema#2" gives 1 for "ema".
  if (!Find(key)) return 1;
  // Fills the first gap: with "ema" and "ema#3" in the list the result is 2, and the next call
  // after adding that one gives 4.
  int number = 2;
  while (Find(IdOf(key, number))) ++number;
  return number;
}

ActiveIndicators ActiveIndicators::With(std::vector<ActiveIndicator> items) const {
  return ActiveIndicators(catalog_, std::move(items));
}

ActiveIndicators ActiveIndicators::Add(std::string_view key) const {
  if (!CanAdd(key)) return *this;
  const int number = NextNumber(key);
  ActiveIndicator item;
  item.Key = std::string(key);
  // CanAdd has shown that the catalog holds the key, so the lookup cannot give null here.
  item.Settings = catalog_->Find(key)->NewInstanceSettings(number);
  if (number > 1) item.InstanceId = IdOf(key, number);
  std::vector<ActiveIndicator> items = *items_;
  items.push_back(std::move(item));
  return With(std::move(items));
}

ActiveIndicators ActiveIndicators::Remove(std::string_view id) const {
  // Working on a copy also keeps the id valid when it is a view into one of the receiver's own
  // items.
  std::vector<ActiveIndicator> items = *items_;
  std::erase_if(items, [&](const ActiveIndicator& item) { return item.Id() == id; });
  return With(std::move(items));
}

ActiveIndicators ActiveIndicators::Changed(
    std::string_view id, const std::function<void(ActiveIndicator&)>& change) const {
  std::vector<ActiveIndicator> items = *items_;
  for (ActiveIndicator& item : items) {
    // Applies the change to every item with this id; an unknown id gives a list with equal items,
    // but in a new vector, so SameItems is false.
    if (item.Id() == id) change(item);
  }
  return With(std::move(items));
}

ActiveIndicators ActiveIndicators::SetVisible(std::string_view id, bool visible) const {
  return Changed(id, [visible](ActiveIndicator& item) { item.Visible = visible; });
}

ActiveIndicators ActiveIndicators::SetSettings(std::string_view id,
                                               IndicatorSettings settings) const {
  // Assigns a copy because the callback can run for more than one item. Capturing by reference is
  // enough, as Changed finishes before the parameter goes away.
  return Changed(id, [&settings](ActiveIndicator& item) { item.Settings = settings; });
}

std::vector<IndicatorSelection> ActiveIndicators::Selections() const {
  std::vector<IndicatorSelection> selections;
  for (const ActiveIndicator& item : *items_) {
    if (item.Visible) selections.push_back(IndicatorSelection{item.Key, item.Settings, item.Id()});
  }
  return selections;
}

std::string ActiveIndicators::IdOf(std::string_view key, int number) {
  return std::string(key) + "#" + std::to_string(number);
}

std::string ActiveIndicators::KeyOf(std::string_view id) {
  // Without a "#", find gives npos and substr then takes the whole id.
  return std::string(id.substr(0, id.find('#')));
}

std::string ActiveIndicators::ToJson() const {
  Json root = Json::object();
  for (const ActiveIndicator& item : *items_) {
    Json entry = Json::object();
    entry[std::string(kVisible)] = item.Visible;
    // Relies on the constructor's filter: the key of each item is in the catalog, so the lookup is
    // not null. Hidden items are written too.
    entry[std::string(kSettings)] = catalog_->Find(item.Key)->SettingsToJson(item.Settings);
    // The id is the member name, so ids must be unique within the list; of two equal ones the
    // later would replace the earlier.
    root[item.Id()] = std::move(entry);
  }
  return WriteJson(root);
}

ActiveIndicators ActiveIndicators::FromJson(std::string_view text, CatalogPtr catalog) {
  catalog = OrProgramCatalog(std::move(catalog));
  std::optional<Json> root = ParseRoot(text);
  if (!root) return ActiveIndicators(std::move(catalog), std::vector<ActiveIndicator>{});
  return FromRoot(*root, std::move(catalog));
}

ActiveIndicators ActiveIndicators::Factory(std::span<const std::string_view> keys,
                                           int average_period, CatalogPtr catalog) {
  catalog = OrProgramCatalog(std::move(catalog));
  std::vector<ActiveIndicator> items;
  for (std::string_view key : keys) {
    const Indicator* indicator = catalog->Find(key);
    if (!indicator) continue;
    // No InstanceId is set, so the keys passed in must be distinct, or two items would share one
    // id.
    ActiveIndicator item{.Key = std::string(key)};
    if (key == "ema" || key == "sma") {
      MovingAverageSettings average;
      average.Period = average_period;
      item.Settings = IndicatorSettings::Of(average);
    } else {
      item.Settings = indicator->DefaultSettings();
    }
    items.push_back(std::move(item));
  }
  return ActiveIndicators(std::move(catalog), std::move(items));
}

ActiveIndicators ActiveIndicators::Defaults(CatalogPtr catalog) {
  return Factory(FactoryKeys, MainAveragePeriod, std::move(catalog));
}

ActiveIndicators ActiveIndicators::SidePaneDefaults(int average_period, CatalogPtr catalog) {
  return Factory(SidePaneFactoryKeys, average_period, std::move(catalog));
}

ActiveIndicators ActiveIndicators::Load(const std::string& path, CatalogPtr catalog,
                                        bool* may_overwrite) {
  if (may_overwrite) *may_overwrite = true;
  catalog = OrProgramCatalog(std::move(catalog));
  // Takes a copy of the catalog pointer, since the pointer itself is still needed for the
  // successful path at the end.
  const ActiveIndicators empty(catalog, std::vector<ActiveIndicator>{});
  std::optional<std::string> text;
  try {
    text = ReadFileIfExists(path);
  } catch (const std::exception&) {
    AppLog::Warning("No se pudieron leer los indicadores de " + path, std::current_exception());
    KeepAside(path, may_overwrite);
    return empty;
  }
  // A missing file is no error: nothing is logged or set aside, and saving stays allowed.
  if (!text) return empty;
  std::optional<Json> root = ParseRoot(*text);
  if (!root) {
    AppLog::Warning("El fichero de indicadores " + path +
                    " está dañado; el gráfico empieza sin "
                    "indicadores");
    KeepAside(path, may_overwrite);
    return empty;
  }
  return FromRoot(*root, std::move(catalog));
}

ActiveIndicators ActiveIndicators::LoadOrDefaults(const std::optional<std::string>& path,
                                                  const ListFactory& factory, CatalogPtr catalog,
                                                  bool* may_overwrite) {
  // Set here as well because the factory path never reaches Load.
  if (may_overwrite) *may_overwrite = true;
  if (path && FileExists(*path)) return Load(*path, std::move(catalog), may_overwrite);
  // A given factory chooses its own catalog; the one passed in is used just by Load and Defaults.
  return factory ? factory() : Defaults(std::move(catalog));
}

void ActiveIndicators::Save(const std::string& path) const {
  // The text is complete before the disk is touched, so a throwing SettingsToJson leaves both
  // folder and file as they were.
  const std::string text = ToJson();
  CreateParentFolders(path);
  WriteFileAtomically(path, text, TempSiblingReplacingExtension(path));
}

bool ActiveIndicators::operator==(const ActiveIndicators& other) const {
  // Catalogs are compared by pointer, items by value.
  return catalog_ == other.catalog_ && *items_ == *other.items_;
}

}  // namespace vc::core
