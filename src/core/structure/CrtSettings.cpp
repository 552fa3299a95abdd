/*
 * Describes the CRT settings once, in a table of members, and lets comparison and text output run
 * over that table instead of naming the fields again. Each row ties a member pointer to its name
 * and to the label, group and limits that go with it. Table() hands the same table to other code.
 */
#include "core/structure/CrtSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = CrtSettings;
// A field without a row here is left out of operator== and ToString, so two settings differing
// only in it would compare equal. The name is a string apart from the member pointer, so renaming
// the C++ member doesn't change it.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::LookbackBars>(
        "LookbackBars",
        {.Label = "Velas hacia atrás", .Group = "Detección", .Minimum = 10, .Maximum = 20000}),
    Member<&S::RiskRewardRatio>(
        "RiskRewardRatio",
        {.Label = "Ratio Beneficio:Riesgo (el SL se coloca en base al TP para mantenerlo)",
         .Group = "Detección",
         .Minimum = 0.1,
         .Maximum = 10,
         .Step = 0.1}),
    Member<&S::TrendOnly>(
        "TrendOnly",
        {.Label = "Solo patrones a favor de tendencia (al menos 2 de los 3 indicadores de "
                  "tendencia del HUD de arriba a la derecha); las estadisticas cuentan solo esos",
         .Group = "Detección"}),
    Member<&S::RthStart>(
        "RthStart", {.Label = "Inicio de RTH para separar las estadísticas (hora de Nueva York)",
                     .Group = "Sesión",
                     .Kind = SettingAttribute::kTimeKind}),
    Member<&S::RthEnd>("RthEnd", {.Label = "Fin de RTH (hora de Nueva York)",
                                  .Group = "Sesión",
                                  .Kind = SettingAttribute::kTimeKind}),
    Member<&S::ShowPending>(
        "ShowPending", {.Label = "Mostrar patrones pendientes de confirmar", .Group = "Visual"}),
    Member<&S::ShowInvalidated>(
        "ShowInvalidated",
        {.Label =
             "Mantener en el gráfico los patrones invalidados (histórico de qué hubiera pasado)",
         .Group = "Visual"}),
    Member<&S::ShowZones>("ShowZones",
                          {.Label = "Mostrar zonas de riesgo y beneficio", .Group = "Visual"}),
    Member<&S::ShowStats>(
        "ShowStats",
        {.Label = "Mostrar estadísticas (ganados, perdidos, win rate y PnL) abajo a la izquierda",
         .Group = "Visual"}),
    Member<&S::ShowLabels>("ShowLabels", {.Label = "Mostrar etiquetas", .Group = "Visual"}),
    Member<&S::AlertOnEntry>("AlertOnEntry",
                             {.Label = "Avisar al confirmarse la entrada", .Group = "Alertas"}),
};
// Built from kMembers, which must therefore be declared first. Being constexpr, it is ready before
// any dynamic initialisation runs.
constexpr FieldTable<S> kTable("CrtSettings", kMembers);

}  // namespace

// The reference stays valid for the whole run, since the table has static storage.
const FieldTable<CrtSettings>& CrtSettings::Table() { return kTable; }

bool CrtSettings::operator==(const CrtSettings& other) const { return kTable.Equal(*this, other); }

std::string ToString(const CrtSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
