/*
 * Loads and saves the preferences as one JSON object, with a single table tying each file key to a
 * member so that both directions use the same names. Load gives defaults for a missing or damaged
 * file and for single members it cannot use, then normalises the result. Save lays the normalised
 * values over what the file already holds, so keys this code does not know survive. A file the
 * user may not read is the exception in both directions: that error reaches the caller.
 */
#include "core/settings/PreferencesStore.h"

#include <variant>

#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {
namespace {

using MemberPointer = std::variant<int32_t Preferences::*, double Preferences::*,
                                   bool Preferences::*, std::string Preferences::*>;

// Ties a file key to a member. The alternative held by the variant carries the member's type, and
// that type decides how the value is read and written; a new plain preference therefore needs just
// one more row in the table.
struct PreferenceKey {
  std::string_view Key;
  MemberPointer Member;
};

// Every stored member but the sounds, in the order a file written from scratch has them.
const PreferenceKey kKeys[] = {
    {"alarm_distance_ticks", &Preferences::AlarmDistanceTicks},
    {"cross_trading", &Preferences::CrossTrading},
    {"default_stop_ticks", &Preferences::DefaultStopTicks},
    {"default_target_ticks", &Preferences::DefaultTargetTicks},
    {"break_even_offset_ticks", &Preferences::BreakEvenOffsetTicks},
    {"show_contract_numbers", &Preferences::ShowContractNumbers},
    {"candle_poc", &Preferences::ShowCandlePointOfControl},
    {"auto_zoom_candles", &Preferences::AutoZoomCandles},
    {"arm_orders_by_default", &Preferences::ArmOrdersByDefault},
    {"bracket_enabled", &Preferences::BracketEnabled},
    {"repaint_interval_ms", &Preferences::RepaintIntervalMs},
    {"latency_warning_ms", &Preferences::LatencyWarningMs},
    {"ntfy_topic", &Preferences::NtfyTopic},
    {"ntfy_server", &Preferences::NtfyServer},
    {"tick_server", &Preferences::TickServer},
    {"ntfy_orders", &Preferences::NtfyOrders},
    {"ntfy_simulated_orders", &Preferences::NtfySimulatedOrders},
    {"ntfy_line_alarms", &Preferences::NtfyLineAlarms},
    {"ntfy_rectangle_alarms", &Preferences::NtfyRectangleAlarms},
    {"ntfy_indicator_alerts", &Preferences::NtfyIndicatorAlerts},
    {"macro_calendar_high_impact_only", &Preferences::MacroCalendarHighImpactOnly},
    {"macro_calendar_show_past", &Preferences::MacroCalendarShowPast},
    {"macro_calendar_us_only", &Preferences::MacroCalendarUnitedStatesOnly},
    {"update_channel", &Preferences::UpdateChannel},
    {"lower_timeframe_window", &Preferences::LowerTimeframeWindow},
    {"lower_timeframe_width", &Preferences::LowerTimeframeWidth},
    {"lower_timeframe_height", &Preferences::LowerTimeframeHeight},
    {"quick_timeframes", &Preferences::QuickTimeframes},
    {"quick_timeframes_pane_top", &Preferences::QuickTimeframesTopPane},
    {"quick_timeframes_pane_bottom", &Preferences::QuickTimeframesBottomPane},
    {"numbers_min_zoom", &Preferences::NumbersMinZoom},
    {"numbers_min_zoom_pane_top", &Preferences::NumbersMinZoomTopPane},
    {"numbers_min_zoom_pane_bottom", &Preferences::NumbersMinZoomBottomPane},
};

// Must stay equal to the main chart's key in the table, since the side panes fall back to it.
constexpr std::string_view kQuickTimeframesKey = "quick_timeframes";
constexpr std::string_view kSoundsKey = "sounds";

// The side panes share the main chart's chips until they have their own.
std::string_view QuickTimeframesSource(const Json& root, std::string_view key) {
  const bool side_pane =
      key == "quick_timeframes_pane_top" || key == "quick_timeframes_pane_bottom";
  // With only "quick_timeframes" in the file, both panes take its text. A pane key that is present
  // counts as the pane's own, even when its text is empty. Save writes all the keys, so the
  // sharing ends with the first save.
  return side_pane && !FindMember(root, key) ? kQuickTimeframesKey : key;
}

}  // namespace

Preferences PreferencesStore::Load() const {
  Json root;
  try {
    const std::optional<std::string> text = ReadFileIfExists(path_);
    if (!text) return Preferences();
    // The overflow mode is the same as in ReadExisting, so a text that parses here also parses
    // when a save merges into it.
    root = ParseJson(*text, JsonOverflow::AsNull);
  } catch (const FileError& error) {
    // Being denied access is reported instead of passing for a set of defaults. Other file errors
    // do give defaults, and the file is left in place.
    if (IsAccessDenied(error)) throw;
    AppLog::Warning(
        "No se pudieron leer las preferencias de " + path_ + "; se usan las predeterminadas",
        std::current_exception());
    return Preferences();
  } catch (const JsonError&) {
    return Unreadable(std::current_exception());
  }
  if (!Accepts(root)) {
    // The text was valid JSON, so no exception is in flight; one is made here to give the log a
    // reason, as in the malformed case.
    return Unreadable(std::make_exception_ptr(JsonError("JSON no válido: no es un objeto")));
  }

  // An untouched set supplies the fallback for each number and switch, so one bad member does not
  // affect the others.
  const Preferences defaults;
  Preferences read;
  for (const PreferenceKey& entry : kKeys) {
    std::visit(
        [&](auto member) {
          using Value = std::remove_reference_t<decltype(read.*member)>;
          // Chosen at compile time for each member type, since only the matching branch would
          // assign sensibly to the member.
          if constexpr (std::is_same_v<Value, int32_t>) {
            read.*member = Int(root, entry.Key, defaults.*member);
          } else if constexpr (std::is_same_v<Value, double>) {
            read.*member = Number(root, entry.Key, defaults.*member);
          } else if constexpr (std::is_same_v<Value, bool>) {
            read.*member = Bool(root, entry.Key, defaults.*member);
          } else {
            // Strings have no fallback from the defaults: a missing one reads as empty. For the
            // update channel, that empty text then goes through the channel's own normalising
            // below.
            read.*member = Text(root, QuickTimeframesSource(root, entry.Key));
          }
        },
        entry.Member);
  }
  read.Sounds = ReadSounds(root);
  // Values edited by hand are brought into range here: a repaint_interval_ms of 5 is loaded as 16.
  return read.Normalized();
}

// Shared end for malformed text and for JSON of the wrong shape: logs the reason, has the file set
// aside so that a later save does not replace its content, and returns defaults.
Preferences PreferencesStore::Unreadable(std::exception_ptr error) const {
  AppLog::Warning(
      "Las preferencias de " + path_ +
          " no se pueden leer; se usan las predeterminadas hasta que se guarden de nuevo",
      std::move(error));
  SetAsideUnreadable(path_);
  return Preferences();
}

// The order matters. The folder must exist before anything is written into it, and the backup must
// be taken before the file is replaced. The caller's object stays as it was; only the written copy
// is normalised.
void PreferencesStore::Save(const Preferences& preferences) const {
  CreateParentFolders(path_);
  BackupOriginalOnce(path_);
  // Starting from the existing object is what keeps unknown top-level keys. An access error thrown
  // here ends the save before anything is written to the preferences file.
  Json root = ReadExisting();
  const Preferences normalized = preferences.Normalized();
  for (const PreferenceKey& entry : kKeys) {
    std::visit([&](auto member) { root[std::string(entry.Key)] = normalized.*member; },
               entry.Member);
  }
  // Built from nothing, unlike the top-level object, so sound entries in the old file that the
  // normalised set lacks are dropped.
  Json sounds = Json::object();
  for (const auto& [key, choice] : normalized.Sounds.ByEvent()) sounds[key] = choice;
  root[std::string(kSoundsKey)] = std::move(sounds);
  // Last step, once the full text is ready, so a failure while building it leaves the old file
  // alone.
  WriteFileAtomically(path_, WriteJson(root, {.Indented = true}), TempSiblingPath(path_));
}

// The fallback covers both a missing member and one that does not convert: without
// "alarm_distance_ticks", Load passes 2 and gets 2 back. Number and Bool follow the same pattern.
int32_t PreferencesStore::Int(const Json& object, std::string_view key, int32_t fallback) {
  const Json* value = FindMember(object, key);
  return value ? TryInt32(*value).value_or(fallback) : fallback;
}

double PreferencesStore::Number(const Json& object, std::string_view key, double fallback) {
  const Json* value = FindMember(object, key);
  return value ? TryDouble(*value).value_or(fallback) : fallback;
}

bool PreferencesStore::Bool(const Json& object, std::string_view key, bool fallback) {
  const Json* value = FindMember(object, key);
  return value ? TryBool(*value).value_or(fallback) : fallback;
}

std::string PreferencesStore::Text(const Json& object, std::string_view key) {
  const Json* value = FindMember(object, key);
  return value ? TryString(*value).value_or(std::string()) : std::string();
}

SoundSettings PreferencesStore::ReadSounds(const Json& object) {
  std::vector<SoundSettings::Entry> entries;
  const Json* sounds = FindMember(object, kSoundsKey);
  // Walks the known events, not the keys in the file, so each known event gets exactly one entry
  // and unknown names are ignored.
  for (const SoundEvent& event : SoundEvents::All) {
    std::optional<std::string> choice;
    if (sounds && sounds->is_object()) {
      if (const Json* value = FindMember(*sounds, event.Key)) choice = TryString(*value);
    }
    // A missing sounds object, a missing event or a choice that is not text all end in the event's
    // own default sound.
    entries.emplace_back(std::string(event.Key), choice.value_or(std::string(event.DefaultSound)));
  }
  return SoundSettings(entries);
}

// A file that cannot be read as an object is replaced by the known keys only (its backup was
// taken before); a file the user may not read stops the save instead.
Json PreferencesStore::ReadExisting() const {
  try {
    const std::optional<std::string> text = ReadFileIfExists(path_);
    if (text) {
      Json root = ParseJson(*text, JsonOverflow::AsNull);
      // Valid JSON of another kind, such as an array, cannot take keys and falls through to the
      // empty object below.
      if (root.is_object()) return root;
    }
  } catch (const FileError& error) {
    // Other read errors are dropped, and the save goes on from an empty object.
    if (IsAccessDenied(error)) throw;
  } catch (const JsonError&) {
  }
  return Json::object();
}

}  // namespace vc::core
