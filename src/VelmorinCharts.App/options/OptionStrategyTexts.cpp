/*
 * Turns a strategy, its legs, a payoff summary or a spread plan into the Spanish texts and colours
 * of the builder, and into two signatures that show when something changed. No state is kept, but
 * the money texts read the privacy switch when they are called, so they must be made again after
 * it flips. Totals go through Amount, which makes that choice for them.
 */
#include "VelmorinCharts.App/options/OptionStrategyTexts.h"

#include <QStringList>
#include <cmath>

#include "VelmorinCharts.App/options/OptionChainPalette.h"
#include "core/marketdata/Money.h"
#include "core/options/OptionContractText.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app {

namespace {

QString Number(double value, std::string_view pattern) {
  return QString::fromStdString(core::LocaleNumber::Custom(value, pattern));
}

QString HiddenText() {
  return QString::fromUtf8(core::Money::HiddenText.data(),
                           static_cast<qsizetype>(core::Money::HiddenText.size()));
}

// 5 March 2026 becomes 05/03/26: each part is padded to two digits and the century is dropped.
// Text that does not parse comes back unchanged.
QString ExpiryText(const std::string& expiry) {
  core::CalendarDate date;
  if (!core::OptionContractText::TryParseExpiry(expiry, date)) {
    return QString::fromStdString(expiry);
  }
  return QStringLiteral("%1/%2/%3")
      .arg(static_cast<unsigned>(date.day()), 2, 10, QLatin1Char('0'))
      .arg(static_cast<unsigned>(date.month()), 2, 10, QLatin1Char('0'))
      .arg(static_cast<int>(date.year()) % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Going from 1 to 3 contracts leaves the signature alone, while going from 1 to -1 turns ":1" into
// ":-1". The order of the legs counts as well.
QString OptionStrategyTexts::StructureSignature(const core::OptionStrategy& strategy) {
  QStringList parts;
  for (const core::StrategyLeg& leg : strategy.Legs()) {
    parts << QString::fromStdString(leg.Key()) +
                 (leg.Quantity > 0 ? QStringLiteral(":1") : QStringLiteral(":-1"));
  }
  return parts.join(u';');
}

QString OptionStrategyTexts::FullSignature(const core::OptionStrategy& strategy, bool hidden) {
  QStringList parts;
  for (const core::StrategyLeg& leg : strategy.Legs()) {
    // An unpriced leg leaves this field empty, which keeps it distinct from a price of 0.
    const QString price =
        leg.Price ? QString::fromStdString(core::NumberFormat::General(*leg.Price)) : QString();
    parts << QStringLiteral("%1:%2:%3")
                 .arg(QString::fromStdString(leg.Key()))
                 .arg(leg.Quantity)
                 .arg(price);
  }
  // With no legs the flag still stands alone, so the signature is never empty.
  return parts.join(u';') + (hidden ? QStringLiteral("True") : QStringLiteral("False"));
}

QString OptionStrategyTexts::Amount(double value) {
  if (core::Money::Hidden()) return HiddenText();
  return Number(value, "#,##0.00");
}

OptionStrategyTexts::Line OptionStrategyTexts::Description(const core::StrategyLeg& leg) {
  const bool is_call = leg.Right == core::OptionRight::Call;
  // The last five texts go in through one arg call, which fills their markers in a single pass, so
  // a percent sign inside an underlying or trading class is not taken for a marker.
  const QString text = QStringLiteral("%1 %2 \u00D7 %3 %4 %5 \u00B7 %6 \u00B7 %7")
                           .arg(leg.IsBuy() ? QStringLiteral("Compra") : QStringLiteral("Venta"))
                           .arg(std::abs(leg.Quantity))
                           .arg(QString::fromStdString(leg.Underlying), Number(leg.Strike, "0.##"),
                                is_call ? QStringLiteral("Call") : QStringLiteral("Put"),
                                ExpiryText(leg.Expiry), QString::fromStdString(leg.TradingClass));
  return {text, is_call ? OptionChainPalette::Call : OptionChainPalette::Put};
}

OptionStrategyTexts::Line OptionStrategyTexts::Price(const core::StrategyLeg& leg) {
  const QColor colour = leg.IsBuy() ? OptionChainPalette::Buy : OptionChainPalette::Sell;
  const std::optional<double> premium = leg.Premium();
  if (!leg.Price || !premium) return {QStringLiteral("sin precio"), colour};
  // Only the total goes through Amount, so the price per share stays readable while amounts are
  // hidden.
  return {QStringLiteral("@ ") + Number(*leg.Price, "0.00") + QStringLiteral("   =  ") +
              Amount(std::abs(*premium)),
          colour};
}

// The sign picks the word and the colour and is then dropped: -120 reads "Crédito neto  120.00". A
// net of exactly 0 counts as a debit.
OptionStrategyTexts::Line OptionStrategyTexts::Premium(const core::OptionStrategy& strategy) {
  const double net = strategy.NetPremium();
  QString text = (net >= 0 ? QStringLiteral("Débito neto  ") : QStringLiteral("Crédito neto  ")) +
                 Amount(std::abs(net));
  if (strategy.HasUnpricedLegs()) text += QStringLiteral("   (hay patas sin precio)");
  return {text, net >= 0 ? OptionChainPalette::Buy : OptionChainPalette::Sell};
}

QString OptionStrategyTexts::MaxLoss(const core::PayoffSummary& summary) {
  if (summary.UnlimitedLoss) return QStringLiteral("Ilimitada");
  // The minus stands outside Amount, so it shows even while the figure is hidden, and the absolute
  // value keeps a loss of -500 from getting two signs. An absent loss counts as 0.
  return QString(QChar(0x2212)) + Amount(std::abs(summary.MaxLoss.value_or(0)));
}

QString OptionStrategyTexts::MaxProfit(const core::PayoffSummary& summary) {
  if (summary.UnlimitedProfit) return QStringLiteral("Ilimitado");
  // Unlike the loss, this keeps its own sign, so a negative best result reads as negative.
  return Amount(summary.MaxProfit.value_or(0));
}

QString OptionStrategyTexts::BreakEvens(const core::PayoffSummary& summary) {
  if (summary.BreakEvens.empty()) return QString(QChar(0x2013));
  QStringList prices;
  // The pattern drops trailing zeros: 4987.50 reads 4987.5.
  for (const double price : summary.BreakEvens) prices << Number(price, "0.##");
  return prices.join(QStringLiteral("  \u00B7  "));
}

QString OptionStrategyTexts::SpreadVerdict(const core::PutCreditSpreadPlan& plan) {
  // This credit is per share, yet it is hidden along with the amounts; the contract count stays
  // readable.
  const QString credit = core::Money::Hidden()
                             ? HiddenText()
                             : Number(plan.LimitCredit(core::PutCreditSpread::OptionTick), "0.00");
  return QStringLiteral("Put spread de crédito · límite neto ") + credit +
         QStringLiteral(" por acción (precio natural: vendes al bid, compras al ask) · ") +
         QString::number(plan.Contracts) + QStringLiteral(" contrato(s)");
}

}  // namespace vc::app
