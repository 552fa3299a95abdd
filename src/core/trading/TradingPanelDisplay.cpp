/*
 * Builds the texts and background colours of the trading panel from plain facts and an optional
 * snapshot, keeping no state of its own. Missing data leads to a placeholder, a dash or an empty
 * line rather than an error. The open result borrows its tick text from TradingLines, so panel and
 * chart word ticks alike.
 */
#include "core/trading/TradingPanelDisplay.h"

#include <cstdlib>

#include "core/marketdata/Money.h"
#include "core/trading/TradingLines.h"
#include "core/util/NumberFormat.h"

namespace vc::core {

namespace {

constexpr std::string_view Separator = " \u00b7 ";

}  // namespace

PanelBadge TradingPanelDisplay::Badge(const BadgeFacts& facts) {
  // The order of these tests matters: without a session nothing else is read, and a simulated
  // session never looks at IsReal, so it cannot be labelled as a broker account.
  if (!facts.HasSession) return {std::string(NoSessionText), PanelColours::NoSession};
  if (facts.IsSimulated) {
    std::string text = facts.IsReplay ? "REPLAY" : "SIMULADO";
    text.append(Separator).append(facts.ContractLabel).append(" \u00b7 no sale nada al broker");
    return {std::move(text), PanelColours::Simulated};
  }
  std::string text = facts.IsReal ? "REAL" : "PAPER";
  text.append(Separator).append(facts.Account).append(Separator).append(facts.ContractLabel);
  return {std::move(text), facts.IsReal ? PanelColours::RealAccount : PanelColours::PaperAccount};
}

std::string TradingPanelDisplay::ArmingToggleText(bool armed) {
  return armed ? "Envío de órdenes: ACTIVADO" : "Envío de órdenes: DESACTIVADO";
}

std::string TradingPanelDisplay::PositionLine(
    const std::optional<TradingSnapshot>& snapshot,
    const std::vector<std::string>& out_of_sync_accounts) {
  // Without a snapshot the accounts out of step are not listed either; with one they follow even
  // when the position is flat.
  if (!snapshot) return "Posición: \u2014";
  std::string line = "Posición: ";
  if (snapshot->PositionQuantity == 0) {
    line += "plana";
  } else {
    line += NumberFormat::Custom(snapshot->PositionQuantity, "+0;-0") + " @ " +
            NumberFormat::Custom(snapshot->AveragePrice, "0.00");
  }
  if (!out_of_sync_accounts.empty()) {
    line += "\nDescuadre: ";
    for (size_t i = 0; i < out_of_sync_accounts.size(); ++i) {
      if (i > 0) line += "; ";
      line += out_of_sync_accounts[i];
    }
  }
  return line;
}

OpenResultLine TradingPanelDisplay::OpenResult(const std::optional<TradingSnapshot>& snapshot,
                                               std::optional<double> bid, std::optional<double> ask,
                                               double tick_size, double point_value) {
  if (!snapshot || snapshot->PositionQuantity == 0) return {};
  const int32_t position = snapshot->PositionQuantity;
  const std::optional<double> exit = position > 0 ? bid : ask;
  // Only the quote on the exit side has to exist, so a long shows its result without an ask.
  if (!exit) return {};
  // Points are per contract here, and only the money is multiplied by the quantity. A long of 2
  // from 5000 with the bid at 5002.50, a tick of 0.25 and a point value of 5 gives +10 ticks and
  // 2.5 * 2 * 5 = 25 dollars. The tick size must be positive, as it divides the points.
  const double points = (*exit - snapshot->AveragePrice) * (position > 0 ? 1 : -1);
  const double money = points * std::abs(position) * point_value;
  OpenResultLine line;
  line.Text = "Abierto: " + TradingLines::SignedTicks(points / tick_size) + std::string(Separator) +
              Money::Signed(money, std::string(Money::DollarCode), 2);
  line.Colour = points > 0   ? PanelColours::Profit
                : points < 0 ? PanelColours::Loss
                             : PanelColours::Neutral;
  return line;
}

}  // namespace vc::core
