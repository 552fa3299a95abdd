/*
 * Describes every gamma setting in one table and derives from the settings how often to download
 * and how many days of expiries to use. Equality, the text form and Table() all work from that
 * table. EffectiveMaxDays turns the chosen horizon and a chart's timeframe into a day limit, and
 * ResolvedFor writes that limit into a copy. Code that reads only MaxDaysToExpiry, such as the
 * Ruvuro part of the gamma levels service, therefore needs the resolved copy to follow the chart.
 */
#include "core/options/GammaLevelsSettings.h"

#include <chrono>

#include "core/marketdata/Timeframe.h"
#include "core/options/OptionChains.h"
#include "core/util/FieldTable.h"

namespace vc::core {
namespace {

using S = GammaLevelsSettings;
// Each entry ties a name to a member and to the label, group and limits shown for it. Choices and
// ChoiceLabels match by position, so both lists must be changed together: "week" is third and so
// is "Semana (7 días)". The choice strings have to agree with the constants the code compares
// against, such as WeekHorizon. HorizonText points at a method, so it has no stored value and
// follows MaxDaysToExpiry. Entries of one group need not be neighbours: LineWidth belongs to
// "Visual" but comes after the "Perfil" entries.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::Underlying>("Underlying",
                           {.Label = "Subyacente",
                            .Group = "Datos",
                            .Choices = {"auto", "sp500", "nasdaq100"},
                            .ChoiceLabels = {"Automático (NQ/MNQ: Nasdaq; ES/MES: S&P)",
                                             "S&P 500 (SPX + SPY)", "Nasdaq 100 (NDX + QQQ)"}}),
    Member<&S::RefreshMinutes>("RefreshMinutes", {.Label = "Minutos entre descargas de CBOE",
                                                  .Group = "Datos",
                                                  .Minimum = 1,
                                                  .Maximum = 240}),
    Member<&S::WeekendRefreshMinutes>("WeekendRefreshMinutes",
                                      {.Label = "Minutos entre descargas en fin de semana",
                                       .Group = "Datos",
                                       .Minimum = 5,
                                       .Maximum = 1440}),
    Member<&S::ExpiryHorizon>("ExpiryHorizon",
                              {.Label = "Vencimientos de los niveles",
                               .Group = "Datos",
                               .Choices = {"auto", "0dte", "week", "month"},
                               .ChoiceLabels = {"Automático (según la temporalidad del panel)",
                                                "0DTE (las próximas 24 h)", "Semana (7 días)",
                                                "Mes (hasta el límite de días)"}}),
    Member<&S::MaxDaysToExpiry>(
        "MaxDaysToExpiry",
        {.Label = "Vencimientos hasta (días)", .Group = "Datos", .Minimum = 1, .Maximum = 365}),
    ComputedMember<S, &S::HorizonText>("HorizonText"),
    Member<&S::LevelsSource>("LevelsSource",
                             {.Label = "Fuente de los niveles (muros y Zero Gamma)",
                              .Group = "Datos",
                              .Choices = {"own", "ruvuro"},
                              .ChoiceLabels = {"Propios (CBOE)", "RuvuroTrade (API)"}}),
    Member<&S::IncludeAmMonthly>("IncludeAmMonthly",
                                 {.Label = "Incluir el mensual AM (SPX / NDX)", .Group = "Datos"}),
    Member<&S::IncludeEtf>("IncludeEtf", {.Label = "Sumar el ETF (SPY / QQQ)", .Group = "Datos"}),
    Member<&S::BasisMode>("BasisMode", {.Label = "Basis",
                                        .Group = "Basis",
                                        .Choices = {"fair_value", "manual"},
                                        .ChoiceLabels = {"Fair value por carry", "Manual"}}),
    Member<&S::NetCarryPercent>("NetCarryPercent", {.Label = "Carry neto anual ES (%)",
                                                    .Group = "Basis",
                                                    .Minimum = -5,
                                                    .Maximum = 20,
                                                    .Step = 0.05}),
    Member<&S::NasdaqNetCarryPercent>("NasdaqNetCarryPercent", {.Label = "Carry neto anual NQ (%)",
                                                                .Group = "Basis",
                                                                .Minimum = -5,
                                                                .Maximum = 20,
                                                                .Step = 0.05}),
    Member<&S::ManualBasis>("ManualBasis", {.Label = "Basis manual (puntos)",
                                            .Group = "Basis",
                                            .Minimum = -2000,
                                            .Maximum = 2000,
                                            .Step = 1}),
    Member<&S::CallWallExclusionPercent>("CallWallExclusionPercent",
                                         {.Label = "Banda de exclusión del Call Wall (%)",
                                          .Group = "Niveles",
                                          .Minimum = 0,
                                          .Maximum = 5,
                                          .Step = 0.05}),
    Member<&S::PutWallExclusionPercent>("PutWallExclusionPercent",
                                        {.Label = "Banda de exclusión del Put Wall (%)",
                                         .Group = "Niveles",
                                         .Minimum = 0,
                                         .Maximum = 5,
                                         .Step = 0.05}),
    Member<&S::WallMaxDistancePercent>("WallMaxDistancePercent",
                                       {.Label = "Distancia máxima de los muros (%)",
                                        .Group = "Niveles",
                                        .Minimum = 1,
                                        .Maximum = 20,
                                        .Step = 0.5}),
    Member<&S::ShowCallWall>("ShowCallWall", {.Label = "Call Wall", .Group = "Niveles"}),
    Member<&S::ShowPutWall>("ShowPutWall", {.Label = "Put Wall", .Group = "Niveles"}),
    Member<&S::ShowAbsoluteGamma>("ShowAbsoluteGamma",
                                  {.Label = "Absolute Gamma", .Group = "Niveles"}),
    Member<&S::ShowZeroGamma>("ShowZeroGamma", {.Label = "Zero Gamma", .Group = "Niveles"}),
    Member<&S::ShowLargeGamma>("ShowLargeGamma",
                               {.Label = "Large Gamma (LG1-LG2)", .Group = "Niveles"}),
    Member<&S::ShowGammaFlip>("ShowGammaFlip", {.Label = "Gamma Flip", .Group = "Niveles"}),
    Member<&S::ShowMaxPain>(
        "ShowMaxPain",
        {.Label = "Max Pain (calculo propio con el open interest de CBOE)", .Group = "Niveles"}),
    Member<&S::RuvuroSecondaryWallsPerSide>("RuvuroSecondaryWallsPerSide",
                                            {.Label = "Muros secundarios por lado (C2.., P2..)",
                                             .Group = "Niveles Ruvuro",
                                             .Minimum = 0,
                                             .Maximum = 6}),
    Member<&S::ShowRuvuroAbsGammaRunnersUp>(
        "ShowRuvuroAbsGammaRunnersUp",
        {.Label = "Abs Gamma 2 y 3 (Ab2, Ab3)", .Group = "Niveles Ruvuro"}),
    Member<&S::ShowRuvuroOpenInterest>(
        "ShowRuvuroOpenInterest",
        {.Label = "Open interest (COI, POI, AbOI)", .Group = "Niveles Ruvuro"}),
    Member<&S::ShowRuvuroDelta>("ShowRuvuroDelta",
                                {.Label = "Delta neta (D+, D-)", .Group = "Niveles Ruvuro"}),
    Member<&S::ShowRuvuroVolume>("ShowRuvuroVolume",
                                 {.Label = "Volumen (CV, PV)", .Group = "Niveles Ruvuro"}),
    Member<&S::ShowRegime>("ShowRegime", {.Label = "Régimen de gamma (caja)", .Group = "Visual"}),
    Member<&S::ShowStatus>(
        "ShowStatus", {.Label = "Línea de estado con la hora de los datos", .Group = "Visual"}),
    Member<&S::ShowStrikeProfile>(
        "ShowStrikeProfile", {.Label = "Perfil de gamma por strike (barras)", .Group = "Perfil"}),
    Member<&S::StrikeProfileMode>("StrikeProfileMode",
                                  {.Label = "Barras del perfil",
                                   .Group = "Perfil",
                                   .Choices = {"net", "split"},
                                   .ChoiceLabels = {"Neto por strike (calls menos puts)",
                                                    "Calls a la derecha y puts a la izquierda"}}),
    Member<&S::StrikeProfileExpiry>(
        "StrikeProfileExpiry",
        {.Label = "Vencimientos del perfil",
         .Group = "Perfil",
         .Choices = {"all", "0dte"},
         .ChoiceLabels = {"Todos (hasta el límite de días)", "0DTE (vence hoy)"}}),
    Member<&S::StrikeProfileWidthPercent>("StrikeProfileWidthPercent",
                                          {.Label = "Ancho del perfil (% del gráfico)",
                                           .Group = "Perfil",
                                           .Minimum = 5,
                                           .Maximum = 60}),
    Member<&S::StrikeProfileThicknessPercent>("StrikeProfileThicknessPercent",
                                              {.Label = "Grosor de las barras (% del strike)",
                                               .Group = "Perfil",
                                               .Minimum = 5,
                                               .Maximum = 100}),
    Member<&S::StrikeProfileLabelsPerSide>("StrikeProfileLabelsPerSide",
                                           {.Label = "Rotular los strikes mayores (por lado)",
                                            .Group = "Perfil",
                                            .Minimum = 0,
                                            .Maximum = 10}),
    Member<&S::LineWidth>(
        "LineWidth",
        {.Label = "Grosor de las líneas", .Group = "Visual", .Minimum = 1, .Maximum = 6}),
    Member<&S::CallWallColor>(
        "CallWallColor",
        {.Label = "Color Call Wall", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::PutWallColor>(
        "PutWallColor",
        {.Label = "Color Put Wall", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::AbsoluteGammaColor>("AbsoluteGammaColor", {.Label = "Color Absolute Gamma",
                                                          .Group = "Colores",
                                                          .Kind = SettingAttribute::kColorKind}),
    Member<&S::ZeroGammaColor>(
        "ZeroGammaColor",
        {.Label = "Color Zero Gamma", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::LargeGammaColor>(
        "LargeGammaColor",
        {.Label = "Color Large Gamma", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::GammaFlipColor>(
        "GammaFlipColor",
        {.Label = "Color Gamma Flip", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::MaxPainColor>(
        "MaxPainColor",
        {.Label = "Color Max Pain", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::OpenInterestColor>(
        "OpenInterestColor",
        {.Label = "Color open interest", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::DeltaColor>(
        "DeltaColor",
        {.Label = "Color delta", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
    Member<&S::VolumeColor>(
        "VolumeColor",
        {.Label = "Color volumen", .Group = "Colores", .Kind = SettingAttribute::kColorKind}),
};
// Built from kMembers, so it has to follow it. As a constexpr object at namespace scope it is
// ready before any dynamic initialisation and lives as long as the program, which lets Table()
// return a reference.
constexpr FieldTable<S> kTable("GammaLevelsSettings", kMembers);

}  // namespace

// Short text for the day limit. It looks at MaxDaysToExpiry alone and ignores ExpiryHorizon, so on
// a resolved copy it shows the limit in effect, and on unresolved settings the one the user
// entered.
std::string GammaLevelsSettings::HorizonText() const {
  // The comparison is "at or below", so a smaller limit also reads "0DTE". A limit of 30, when
  // above ZeroDteDays, gives "30d".
  return MaxDaysToExpiry <= ZeroDteDays ? "0DTE" : std::to_string(MaxDaysToExpiry) + "d";
}

// Picks the download interval for the moment `now`. Only the day of the week counts: a holiday on
// a weekday still uses RefreshMinutes, and the change comes at midnight, not at the market's
// close.
int32_t GammaLevelsSettings::RefreshMinutesAt(double now) const {
  // The day is taken from the Eastern wall clock, not from UTC or the machine's own zone. Sunday
  // 23:30 Eastern is already Monday in UTC, yet it still counts as weekend here. Flooring to whole
  // days gives the calendar day that weekday needs.
  const std::chrono::weekday weekday{
      std::chrono::floor<std::chrono::days>(OptionChains::EasternWallClock(now))};
  const bool weekend = weekday == std::chrono::Saturday || weekday == std::chrono::Sunday;
  return weekend ? WeekendRefreshMinutes : RefreshMinutes;
}

// An explicit horizon wins over the timeframe; "auto", or any text that matches none of the three
// constants, is decided by the length of the bars. The fixed 0DTE and week limits are returned as
// they are, without being capped by MaxDaysToExpiry.
int32_t GammaLevelsSettings::EffectiveMaxDays(const Timeframe& timeframe) const {
  if (ExpiryHorizon == ZeroDteHorizon) return ZeroDteDays;
  if (ExpiryHorizon == WeekHorizon) return WeekDays;
  // The month horizon has no length of its own: it is whatever day limit the user has set.
  if (ExpiryHorizon == MonthHorizon) return MaxDaysToExpiry;
  // Inclusive bound: with M15 at 900 seconds, both a 5-minute chart (300) and a 15-minute chart
  // (900) get the 0DTE limit.
  if (timeframe.Seconds <= Timeframes::M15.Seconds) return ZeroDteDays;
  // Exclusive bound: a one-hour chart (3600 seconds) gets the week, while a four-hour chart
  // (14400) already falls through to the user's limit. The order of these two tests matters, since
  // the shortest timeframes would pass this one too.
  if (timeframe.Seconds < Timeframes::H4.Seconds) return WeekDays;
  return MaxDaysToExpiry;
}

// Returns a copy in which only MaxDaysToExpiry changes; ExpiryHorizon keeps its value. Resolve
// from the user's settings each time, not from an earlier result: with "auto" and a limit of 30,
// resolving for M5 overwrites the 30, and resolving that copy for H4 would then return the short
// limit instead of 30.
GammaLevelsSettings GammaLevelsSettings::ResolvedFor(const Timeframe& timeframe) const {
  GammaLevelsSettings resolved = *this;
  resolved.MaxDaysToExpiry = EffectiveMaxDays(timeframe);
  return resolved;
}

// The reference stays valid for the whole run, so callers may keep it.
const FieldTable<GammaLevelsSettings>& GammaLevelsSettings::Table() { return kTable; }

bool GammaLevelsSettings::operator==(const GammaLevelsSettings& other) const {
  // The table knows only what kMembers lists, so a new field needs an entry there before a change
  // to it can make two settings unequal.
  return kTable.Equal(*this, other);
}

// Uses the same table, so a new entry in kMembers needs no change here.
std::string ToString(const GammaLevelsSettings& settings) { return kTable.Text(settings); }

}  // namespace vc::core
