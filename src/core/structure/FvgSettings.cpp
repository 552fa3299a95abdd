/*
 * Describes the settings once, in a constant table of members, and lets equality and text both run
 * from that table.
 */
#include "core/structure/FvgSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = FvgSettings;
// A setting left out of this list would be missed by operator== and ToString, which go through the
// table alone.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::MinGapTicks>(
        "MinGapTicks",
        {.Label = "Hueco mínimo (ticks)", .Group = "Detección", .Minimum = 1, .Maximum = 200}),
    Member<&S::ShowFilled>("ShowFilled",
                           {.Label = "Mostrar los huecos ya rellenados", .Group = "Visual"}),
};
constexpr FieldTable<S> kTable("FvgSettings", kMembers);

}  // namespace

const FieldTable<FvgSettings>& FvgSettings::Table() { return kTable; }

bool FvgSettings::operator==(const FvgSettings& other) const { return kTable.Equal(*this, other); }

std::string ToString(const FvgSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
