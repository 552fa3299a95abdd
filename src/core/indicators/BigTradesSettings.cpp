/*
 * Holds the field table of the big trades settings, from which equality, text output and callers
 * of Table all take their fields. The scanner uses the detection and session fields to choose
 * trades, and the overlay code uses the visual ones to draw them.
 */
#include "core/indicators/BigTradesSettings.h"

#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = BigTradesSettings;
// The fields interact, so change their limits with the code that reads them in mind. MinimumSize
// is a floor under the multiplied mean, and a WarmupTrades of 0 still needs one earlier trade.
// SessionStart is read in Timezone, but RthOpen and RthClose in New York time, and these two
// matter only with RestartAtRth on. The diameter ranges overlap, so a minimum of 60 can meet a
// maximum of 6; BubbleDiameter then draws all bubbles at 60. An opacity from 5 to 100 percent
// gives an alpha from 12 to 255.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Multiplier>("Multiplier", {.Label = "Veces el tamaño medio de la sesión",
                                          .Group = "Detección",
                                          .Minimum = 1,
                                          .Maximum = 1000,
                                          .Step = 0.5}),
    Member<&S::MinimumSize>("MinimumSize", {.Label = "Tamaño mínimo (contratos)",
                                            .Group = "Detección",
                                            .Minimum = 1,
                                            .Maximum = 1000000,
                                            .Step = 1}),
    Member<&S::WarmupTrades>("WarmupTrades",
                             {.Label = "Operaciones previas de la sesión necesarias",
                              .Group = "Detección",
                              .Minimum = 0,
                              .Maximum = 1000000}),
    Member<&S::SessionStart>("SessionStart", {.Label = "Inicio de la sesión (hora local)",
                                              .Group = "Sesión",
                                              .Kind = SettingAttribute::kTimeKind}),
    Member<&S::Timezone>("Timezone", {.Label = "Zona horaria de la sesión", .Group = "Sesión"}),
    Member<&S::RestartAtRth>(
        "RestartAtRth", {.Label = "Reiniciar la media al abrir y cerrar RTH", .Group = "Sesión"}),
    Member<&S::RthOpen>("RthOpen", {.Label = "Apertura de RTH (hora de Nueva York)",
                                    .Group = "Sesión",
                                    .Kind = SettingAttribute::kTimeKind}),
    Member<&S::RthClose>("RthClose", {.Label = "Cierre de RTH (hora de Nueva York)",
                                      .Group = "Sesión",
                                      .Kind = SettingAttribute::kTimeKind}),
    Member<&S::ShowBuys>("ShowBuys", {.Label = "Mostrar compras (ask)", .Group = "Visual"}),
    Member<&S::ShowSells>("ShowSells", {.Label = "Mostrar ventas (bid)", .Group = "Visual"}),
    Member<&S::BuyColor>(
        "BuyColor",
        {.Label = "Color de compras", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::SellColor>(
        "SellColor",
        {.Label = "Color de ventas", .Group = "Visual", .Kind = SettingAttribute::kColorKind}),
    Member<&S::OpacityPercent>(
        "OpacityPercent",
        {.Label = "Opacidad del relleno (%)", .Group = "Visual", .Minimum = 5, .Maximum = 100}),
    Member<&S::MinDiameter>(
        "MinDiameter",
        {.Label = "Diámetro mínimo (px)", .Group = "Visual", .Minimum = 3, .Maximum = 60}),
    Member<&S::MaxDiameter>(
        "MaxDiameter",
        {.Label = "Diámetro máximo (px)", .Group = "Visual", .Minimum = 6, .Maximum = 120}),
    Member<&S::ShowLabels>(
        "ShowLabels", {.Label = "Mostrar el tamaño en las burbujas grandes", .Group = "Visual"}),
};
// Takes its entries from kMembers, so the array has to be declared first.
constexpr FieldTable<S> kTable("BigTradesSettings", kMembers);

}  // namespace

// Hands out the one shared table by reference; it is constant and lives as long as the program.
const FieldTable<BigTradesSettings>& BigTradesSettings::Table() { return kTable; }

// Compares the fields listed in kMembers, so a field left out there could change without the
// settings counting as different.
bool BigTradesSettings::operator==(const BigTradesSettings& other) const {
  return kTable.Equal(*this, other);
}

// Uses the same entries as the comparison, so a field that can make two settings differ is also
// known to the text output.
std::string ToString(const BigTradesSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
