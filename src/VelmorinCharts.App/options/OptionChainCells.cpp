/*
 * Turns one side of an option quote into six display texts and picks their colours. A missing
 * value becomes the text of Dash(), and ValueColour recognises it by that text alone, so the two
 * have to stay in step.
 */
#include "VelmorinCharts.App/options/OptionChainCells.h"

#include "VelmorinCharts.App/options/OptionChainPalette.h"
#include "core/util/LocaleNumber.h"

namespace vc::app {

namespace {

// The scale is applied before formatting, and a missing value skips both.
QString Format(const std::optional<double>& value, std::string_view pattern, double scale = 1) {
  if (!value) return OptionChainCells::Dash();
  return QString::fromStdString(core::LocaleNumber::Custom(*value * scale, pattern));
}

}  // namespace

QString OptionChainCells::Dash() { return QString(QChar(0x2013)); }

const OptionChainCells::SideTexts& OptionChainCells::Headers() {
  static const SideTexts headers{QString(QChar(0x0394)), QStringLiteral("IV"),
                                 QStringLiteral("OI"),   QStringLiteral("Vol"),
                                 QStringLiteral("Bid"),  QStringLiteral("Ask")};
  return headers;
}

OptionChainCells::SideTexts OptionChainCells::Cells(
    const std::optional<core::ChainQuoteView>& quote) {
  if (!quote) return {Dash(), Dash(), Dash(), Dash(), Dash(), Dash()};
  QString volatility = Format(quote->ImpliedVolatility, "0.0", 100);
  // Added to a real value only: 0.235 becomes "23.5 %", while a missing one must remain exactly
  // the dash for ValueColour to find it.
  if (quote->ImpliedVolatility) volatility += QStringLiteral(" %");
  return {Format(quote->Delta, "0.00"),         volatility,
          Format(quote->OpenInterest, "#,##0"), Format(quote->Volume, "#,##0"),
          Format(quote->Bid, "0.00"),           Format(quote->Ask, "0.00")};
}

QColor OptionChainCells::ValueColour(int column, const QString& text) {
  // Tested before the columns, so that a missing bid or ask is muted and not red or green.
  if (text == Dash()) return OptionChainPalette::Missing;
  if (column == BidColumn) return OptionChainPalette::Sell;
  if (column == AskColumn) return OptionChainPalette::Buy;
  return OptionChainPalette::Value;
}

QColor OptionChainCells::TitleColour(int column) {
  if (column == BidColumn) return OptionChainPalette::Sell;
  if (column == AskColumn) return OptionChainPalette::Buy;
  return OptionChainPalette::Secondary;
}

}  // namespace vc::app
