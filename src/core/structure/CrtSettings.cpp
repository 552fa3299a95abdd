#include "core/structure/CrtSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = CrtSettings;
constexpr JsonMember<S> kMembers[] = {
    Member<&S::LookbackBars>("LookbackBars"),
    Member<&S::RiskRewardRatio>("RiskRewardRatio"),
    Member<&S::TrendOnly>("TrendOnly"),
    Member<&S::RthStart>("RthStart"),
    Member<&S::RthEnd>("RthEnd"),
    Member<&S::ShowPending>("ShowPending"),
    Member<&S::ShowInvalidated>("ShowInvalidated"),
    Member<&S::ShowZones>("ShowZones"),
    Member<&S::ShowStats>("ShowStats"),
    Member<&S::ShowLabels>("ShowLabels"),
    Member<&S::AlertOnEntry>("AlertOnEntry"),
};
constexpr FieldTable<S> kTable("CrtSettings", kMembers);

}  // namespace

const FieldTable<CrtSettings>& CrtSettings::Table() { return kTable; }

bool CrtSettings::operator==(const CrtSettings& other) const { return kTable.Equal(*this, other); }

std::string ToString(const CrtSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
