/*
 * Turns the counts and sums of a CRT back-test into Spanish summary lines, a win rate, equality
 * and a record text. RateText and SignedR serve both the whole result and the session tallies, so
 * rates and R amounts read alike in every line. The counts are taken as they were filled in; rates
 * and the number of finished trades are worked out from wins and losses on each call.
 */
#include "core/structure/CrtBacktestResult.h"

#include <cmath>

#include "core/marketdata/Money.h"
#include "core/util/NumberFormat.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

constexpr std::string_view kDot = " \u00B7 ";   // middle dot
constexpr std::string_view kNoRate = "\u2014";  // em dash

// The share of won trades as a whole percentage, or the dash without a finished trade.
std::string RateText(int32_t wins, int32_t closed) {
  // Guards the division below.
  if (closed == 0) return std::string(kNoRate);
  // The cast keeps the division from being done in integers, which would turn 3 of 4 into 0; here
  // it gives 0.75 and so "75%".
  return NumberFormat::Custom(static_cast<double>(wins) / closed * 100, "0") + "%";
}

// The three sections serve positive, negative and zero values: 2 gives "+2.0", -1.5 gives "-1.5"
// and 0 gives "0.0" without a sign.
std::string SignedR(double r) { return NumberFormat::Custom(r, "+0.0;-0.0;0.0"); }

std::string MoneyText(double dollars) {
  // Checked before any formatting, so a hidden amount gives away neither its size nor its sign.
  if (Money::Hidden()) return std::string(Money::HiddenText);
  // The sign goes before the dollar symbol, so the number itself is formatted without one: -12.5
  // becomes "-$12.5". Zero counts as a gain and reads "+$0".
  return (dollars < 0 ? "-$" : "+$") + NumberFormat::Custom(std::fabs(dollars), "0.##");
}

}  // namespace

// Shows the result in R only; NetDollars is left out, so this line needs no masking.
std::string CrtTally::Line(std::string_view label) const {
  std::string line(label);
  line += kDot;
  line += "Ganados " + std::to_string(Wins);
  line += kDot;
  line += "Perdidos " + std::to_string(Losses);
  line += kDot;
  line += RateText(Wins, Closed());
  line += kDot;
  line += SignedR(NetR) + " R";
  return line;
}

bool CrtTally::operator==(const CrtTally& other) const {
  return Wins == other.Wins && Losses == other.Losses && SameDouble(NetR, other.NetR) &&
         SameDouble(NetDollars, other.NetDollars);
}

std::string ToString(const CrtTally& tally) {
  return RecordText("CrtTally")
      .Field("Wins", tally.Wins)
      .Field("Losses", tally.Losses)
      .Field("NetR", tally.NetR)
      .Field("NetDollars", tally.NetDollars)
      .Field("Closed", tally.Closed())
      .Str();
}

// A fraction, not a percentage: 3 wins and 1 loss give 0.75.
std::optional<double> CrtBacktestResult::WinRate() const {
  if (Closed() == 0) return std::nullopt;
  return static_cast<double>(Wins) / Closed();
}

// The first four lines are always present and in this order; the session lines and the
// unverifiable count follow only when their conditions hold, so the number of lines varies from
// four to seven.
std::vector<std::string> CrtBacktestResult::Lines() const {
  std::vector<std::string> lines;
  std::string title = "CRT por ticks";
  title += kDot;
  title += "últimas " + std::to_string(WindowBars) + " velas";
  if (TrendOnly) {
    title += kDot;
    title += "a favor de tendencia";
  }
  lines.push_back(std::move(title));

  std::string counts = "Ganados " + std::to_string(Wins);
  counts += kDot;
  counts += "Perdidos " + std::to_string(Losses);
  counts += kDot;
  counts += "Win rate " + RateText(Wins, Closed());
  lines.push_back(std::move(counts));

  std::string pnl = "PnL " + SignedR(NetR) + " R";
  pnl += kDot;
  pnl += MoneyText(NetDollars) + " (1 contrato)";
  lines.push_back(std::move(pnl));

  std::string open = "Abiertos " + std::to_string(Open);
  open += kDot;
  // Setups dropped before their fill and the one still waiting share a single figure: NotFilled 2
  // and Pending 1 show as 3.
  open += "Sin ejecutar " + std::to_string(NotFilled + Pending);
  lines.push_back(std::move(open));

  // Both or neither: a single tally is not shown.
  if (Rth && Eth) {
    lines.push_back(Rth->Line("RTH"));
    lines.push_back(Eth->Line("ETH"));
  }
  if (Unverifiable > 0) {
    lines.push_back("Sin ticks completos (no cuentan): " + std::to_string(Unverifiable));
  }
  return lines;
}

// The session tallies compare as optionals: two absent ones are equal, an absent one differs from
// a tally of zeros.
bool CrtBacktestResult::operator==(const CrtBacktestResult& other) const {
  return WindowBars == other.WindowBars && Wins == other.Wins && Losses == other.Losses &&
         Open == other.Open && NotFilled == other.NotFilled && Pending == other.Pending &&
         Unverifiable == other.Unverifiable && SameDouble(NetPoints, other.NetPoints) &&
         SameDouble(NetR, other.NetR) && SameDouble(NetDollars, other.NetDollars) &&
         TrendOnly == other.TrendOnly && Rth == other.Rth && Eth == other.Eth;
}

// An absent session tally is written as an empty text.
std::string ToString(const CrtBacktestResult& result) {
  return RecordText("CrtBacktestResult")
      .Field("WindowBars", result.WindowBars)
      .Field("Wins", result.Wins)
      .Field("Losses", result.Losses)
      .Field("Open", result.Open)
      .Field("NotFilled", result.NotFilled)
      .Field("Pending", result.Pending)
      .Field("Unverifiable", result.Unverifiable)
      .Field("NetPoints", result.NetPoints)
      .Field("NetR", result.NetR)
      .Field("NetDollars", result.NetDollars)
      .Field("TrendOnly", result.TrendOnly)
      .Raw("Rth", result.Rth ? ToString(*result.Rth) : std::string())
      .Raw("Eth", result.Eth ? ToString(*result.Eth) : std::string())
      .Field("Closed", result.Closed())
      .Field("WinRate", result.WinRate())
      .Str();
}

}  // namespace vc::core
