#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/options/GammaLevels.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/options/GammaSnapshot.h"
#include "core/options/RuvuroExpiry.h"
#include "core/util/Json.h"

// RuvuroTrade's gamma key levels: the service's addresses and key file, and the readers of its
// answers. Pure functions, safe on any thread; the requests themselves go through RuvuroClient.
namespace vc::core::RuvuroLevels {

inline constexpr std::string_view KeyFileName = "ruvuro.key";
inline constexpr std::string_view PrimaryPath = "/api/v1/gamma/key-levels/primary";
inline constexpr std::string_view SecondaryPath = "/api/v1/gamma/key-levels/secondary";

// "https://" + the build setting VC_RUVURO_HOST + the path.
const std::string& PrimaryLevelsUrl();
const std::string& SecondaryLevelsUrl();
// The key file in the data folder, found anew on every call.
std::string KeyPath();

// The expiries of a primary answer, in its order. Throws JsonError when the text is no JSON or
// lacks "data", "items", an item's "expiration_date", "levels" or an int32 "dte", or holds a
// member of another kind than the reader needs. Items whose date is null or no "yyyy-MM-dd" date
// are skipped.
std::vector<RuvuroExpiry> Parse(std::string_view text);
// `primary` with the secondary levels of the answer attached to the expiries they name. Throws
// JsonError like Parse for "data", "items", "expiration_date" and a level that is no object.
std::vector<RuvuroExpiry> MergeSecondary(const std::vector<RuvuroExpiry>& primary,
                                         std::string_view text);

// The expiry with the most days below max_days; without one, the one with the fewest days. The
// first in list order on ties; none for an empty list.
std::optional<RuvuroExpiry> ForHorizon(const std::vector<RuvuroExpiry>& expiries, int32_t max_days);
// Whether the settings draw anything that only the secondary answer holds.
bool WantsSecondary(const GammaLevelsSettings& settings);
// The own levels with RuvuroTrade's walls, pivot and absolute gamma ("Ab1"); no flip, no large
// gamma.
GammaLevels Apply(const GammaLevels& levels, const RuvuroExpiry& expiry);
// The secondary lines the settings ask for that the expiry holds.
std::vector<GammaLine> ExtraLines(const RuvuroExpiry& expiry, const GammaLevelsSettings& settings);

// The readers of one item's optional members. StrikeOf throws JsonError for a label that is no
// object; SnapshotOf for a "snapshot_at" that is neither a text nor null.
std::optional<double> SpotOf(const Json& item);
std::optional<double> SnapshotOf(const Json& item);
std::optional<double> StrikeOf(const Json& levels, std::string_view label);

}  // namespace vc::core::RuvuroLevels
