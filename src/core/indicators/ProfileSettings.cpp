/*
 * Lists the profile settings in one constant table, through which the record is compared and
 * turned into text.
 */
#include "core/indicators/ProfileSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = ProfileSettings;
// Rows hold just a name and a field, with no label or limits, because these settings are given by
// code and not edited.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::ValueAreaPercent>("ValueAreaPercent"),
    Member<&S::ValueAreaStep>("ValueAreaStep"),
    Member<&S::HighVolumePercentile>("HighVolumePercentile"),
    Member<&S::LowVolumePercentile>("LowVolumePercentile"),
    Member<&S::MinimumDeltaPeak>("MinimumDeltaPeak"),
};
constexpr FieldTable<S> kTable("ProfileSettings", kMembers);

}  // namespace

const FieldTable<ProfileSettings>& ProfileSettings::Table() { return kTable; }

bool ProfileSettings::operator==(const ProfileSettings& other) const {
  return kTable.Equal(*this, other);
}

std::string ToString(const ProfileSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
