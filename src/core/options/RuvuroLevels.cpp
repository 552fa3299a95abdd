/*
 * Turns the service's JSON answers into expiry records and those into levels and lines to draw.
 * Parse reads the primary answer, MergeSecondary attaches the secondary maps by date, and
 * ForHorizon picks one record. Apply and ExtraLines then take their values from that record, with
 * WantsSecondary telling beforehand whether the settings need the second answer. Missing structure
 * throws JsonError, whereas a missing optional value becomes an empty one.
 */
#include "core/options/RuvuroLevels.h"

#include <QDateTime>
#include <algorithm>

#include "core/app/BuildStamp.h"
#include "core/util/DataFolder.h"

namespace vc::core::RuvuroLevels {

namespace {

// The settings editor offers at most this many secondary walls per side.
constexpr int32_t kMostSecondaryWalls = 6;

// The result points into the document, which the caller must keep alive while it loops over the
// items.
const Json& Items(const Json& document) {
  const Json* data = FindMember(document, "data");
  if (!data) throw JsonError("falta \"data\"");
  RequireObject(*data, "data");
  const Json* items = FindMember(*data, "items");
  if (!items) throw JsonError("falta \"items\"");
  RequireArray(*items, "items");
  return *items;
}

// Tests presence only; the kind of the value is left to the reader it is passed to.
const Json& Required(const Json& item, std::string_view name) {
  const Json* value = FindMember(item, name);
  if (!value) throw JsonError("falta \"" + std::string(name) + "\"");
  return *value;
}

// None for a null or an impossible date: the item is skipped.
std::optional<CalendarDate> ExpiryOf(const Json& item) {
  const std::optional<std::string> text =
      ReadNullableString(Required(item, "expiration_date"), "expiration_date");
  if (!text) return std::nullopt;
  return ParseIsoDay(*text);
}

// A level that is no object is an error, but one whose strike is missing or not a number just
// counts as having none. The pointer leads into `level`.
const Json* Strike(const Json& level, std::string_view label) {
  if (!level.is_object())
    throw JsonError("el nivel \"" + std::string(label) + "\" no es un objeto");
  const Json* strike = FindMember(level, "strike");
  return strike && strike->is_number() ? strike : nullptr;
}

std::string LevelsUrl(std::string_view path) {
  return "https://" + std::string(VC_RUVURO_HOST) + std::string(path);
}

}  // namespace

const std::string& PrimaryLevelsUrl() {
  static const std::string url = LevelsUrl(PrimaryPath);
  return url;
}

const std::string& SecondaryLevelsUrl() {
  static const std::string url = LevelsUrl(SecondaryPath);
  return url;
}

std::string KeyPath() { return DataFile(std::string(KeyFileName)); }

std::vector<RuvuroExpiry> Parse(std::string_view text) {
  const Json document = ParseJson(text);
  std::vector<RuvuroExpiry> expiries;
  for (const Json& item : Items(document)) {
    const std::optional<CalendarDate> expiry = ExpiryOf(item);
    // Skipped before the other members are read, so a missing "dte" or "levels" in such an item
    // does not fail the answer.
    if (!expiry) continue;
    const Json& levels = Required(item, "levels");
    RequireObject(levels, "levels");
    RuvuroExpiry record{.Expiry = *expiry, .DaysToExpiry = ReadInt32(Required(item, "dte"), "dte")};
    record.PutWall = StrikeOf(levels, "P1");
    record.ZeroGamma = StrikeOf(levels, "HVL");
    record.CallWall = StrikeOf(levels, "C1");
    record.Spot = SpotOf(item);
    record.SnapshotAt = SnapshotOf(item);
    expiries.push_back(std::move(record));
  }
  return expiries;
}

std::vector<RuvuroExpiry> MergeSecondary(const std::vector<RuvuroExpiry>& primary,
                                         std::string_view text) {
  const Json document = ParseJson(text);
  std::map<CalendarDate, std::shared_ptr<const RuvuroLevelMap>> by_expiry;
  for (const Json& item : Items(document)) {
    const std::optional<CalendarDate> expiry = ExpiryOf(item);
    if (!expiry) continue;
    const Json* levels = FindMember(item, "levels");
    // More lenient than Parse: an item without usable levels is passed over, and its expiry keeps
    // the map it had.
    if (!levels || !levels->is_object()) continue;
    auto map = std::make_shared<RuvuroLevelMap>();
    for (const auto& [label, level] : levels->items()) {
      if (const Json* strike = Strike(level, label)) (*map)[label] = strike->get<double>();
    }
    // When two items name the same date, the later map replaces the earlier one whole; their
    // labels are not mixed. An item without any numeric strike still stores an empty map.
    by_expiry[*expiry] = std::move(map);
  }
  std::vector<RuvuroExpiry> merged = primary;
  for (RuvuroExpiry& expiry : merged) {
    const auto found = by_expiry.find(expiry.Expiry);
    // Primary records of the same date share one map. Dates found only in the secondary answer add
    // no record, so the result has the length and order of `primary`.
    if (found != by_expiry.end()) expiry.Secondary = found->second;
  }
  return merged;
}

std::optional<RuvuroExpiry> ForHorizon(const std::vector<RuvuroExpiry>& expiries,
                                       int32_t max_days) {
  const RuvuroExpiry* best = nullptr;
  for (const RuvuroExpiry& expiry : expiries) {
    // With expiries of 0, 7 and 30 days and max_days 30, this picks 7, as the limit itself is
    // excluded. The strict comparison between candidates keeps the first of equals.
    if (expiry.DaysToExpiry < max_days && (!best || expiry.DaysToExpiry > best->DaysToExpiry)) {
      best = &expiry;
    }
  }
  // Reached when no expiry lies below the limit: 30 and 45 days with max_days 7 give 30.
  if (!best) {
    for (const RuvuroExpiry& expiry : expiries) {
      if (!best || expiry.DaysToExpiry < best->DaysToExpiry) best = &expiry;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

bool WantsSecondary(const GammaLevelsSettings& settings) {
  // Each condition matches something Apply or ExtraLines takes from the secondary map;
  // ShowAbsoluteGamma stands for "Ab1" in Apply. A new secondary line needs its setting here too,
  // or its data may never be asked for.
  return settings.ShowAbsoluteGamma || settings.RuvuroSecondaryWallsPerSide > 0 ||
         settings.ShowRuvuroAbsGammaRunnersUp || settings.ShowRuvuroOpenInterest ||
         settings.ShowRuvuroDelta || settings.ShowRuvuroVolume;
}

GammaLevels Apply(const GammaLevels& levels, const RuvuroExpiry& expiry) {
  GammaLevels applied = levels;
  // Assigned even when empty, so an own wall or pivot does not survive beside the service's values
  // when the expiry lacks one.
  applied.CallWall = expiry.CallWall;
  applied.PutWall = expiry.PutWall;
  applied.ZeroGamma = expiry.ZeroGamma;
  const RuvuroLevelMap& secondary = expiry.SecondaryLevels();
  const auto absolute = secondary.find("Ab1");
  applied.AbsoluteGamma =
      absolute != secondary.end() ? std::optional<double>(absolute->second) : std::nullopt;
  applied.GammaFlip.reset();
  applied.LargeGamma.clear();
  return applied;
}

std::vector<GammaLine> ExtraLines(const RuvuroExpiry& expiry, const GammaLevelsSettings& settings) {
  const RuvuroLevelMap& secondary = expiry.SecondaryLevels();
  std::vector<GammaLine> lines;
  // A label the expiry does not hold draws nothing, and an unset color is passed on as an empty
  // text.
  const auto add = [&](const std::string& label, const std::optional<std::string>& color) {
    const auto found = secondary.find(label);
    if (found != secondary.end()) lines.push_back({label, found->second, color.value_or("")});
  };
  // A hand-edited count beyond it names walls RuvuroTrade never sends; the int maximum would
  // overflow the bound.
  const int32_t walls = std::min(settings.RuvuroSecondaryWallsPerSide, kMostSecondaryWalls);
  // Numbering starts at 2 because the first walls, "C1" and "P1", come from the primary answer. A
  // count of 2 asks for C2, P2, C3 and P3; zero or a negative count asks for none.
  for (int32_t i = 2; i <= walls + 1; ++i) {
    add("C" + std::to_string(i), settings.CallWallColor);
    add("P" + std::to_string(i), settings.PutWallColor);
  }
  if (settings.ShowRuvuroAbsGammaRunnersUp) {
    for (const char* label : {"Ab2", "Ab3"}) add(label, settings.AbsoluteGammaColor);
  }
  if (settings.ShowRuvuroOpenInterest) {
    for (const char* label : {"COI", "POI", "AbOI"}) add(label, settings.OpenInterestColor);
  }
  if (settings.ShowRuvuroDelta) {
    for (const char* label : {"D+", "D-"}) add(label, settings.DeltaColor);
  }
  if (settings.ShowRuvuroVolume) {
    for (const char* label : {"CV", "PV"}) add(label, settings.VolumeColor);
  }
  return lines;
}

std::optional<double> SpotOf(const Json& item) {
  const Json* spot = FindMember(item, "spot_price");
  return spot ? TryDouble(*spot) : std::nullopt;
}

std::optional<double> SnapshotOf(const Json& item) {
  const Json* value = FindMember(item, "snapshot_at");
  if (!value) return std::nullopt;
  const std::optional<std::string> text = ReadNullableString(*value, "snapshot_at");
  if (!text) return std::nullopt;
  // A time with an offset keeps it; one without names the computer's local time.
  const QDateTime time = QDateTime::fromString(QString::fromStdString(*text), Qt::ISODateWithMs);
  // An unreadable time only leaves the snapshot time empty; it does not fail the answer.
  if (!time.isValid()) return std::nullopt;
  // Dividing as a double keeps the milliseconds: 1500 becomes 1.5 seconds.
  return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<double> StrikeOf(const Json& levels, std::string_view label) {
  const Json* level = FindMember(levels, label);
  if (!level) return std::nullopt;
  const Json* strike = Strike(*level, label);
  return strike ? std::optional<double>(strike->get<double>()) : std::nullopt;
}

}  // namespace vc::core::RuvuroLevels
