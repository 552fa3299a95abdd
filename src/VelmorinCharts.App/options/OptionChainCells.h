#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <optional>

#include "core/options/ChainQuote.h"

// The texts and colours of the quote cells of the option chain table. One side has six columns,
// in this order from the outside in: delta, implied volatility, open interest, volume, bid, ask.
namespace vc::app::OptionChainCells {

inline constexpr int SideColumns = 6;
inline constexpr int BidColumn = 4;
inline constexpr int AskColumn = 5;

using SideTexts = std::array<QString, SideColumns>;

// "–", the text of a missing value.
QString Dash();
// "Δ", "IV", "OI", "Vol", "Bid", "Ask".
const SideTexts& Headers();
// The six texts of one side in the user's number format; a dash for each missing value.
SideTexts Cells(const std::optional<core::ChainQuoteView>& quote);
// Bid red, ask green, the others white; a dash muted.
QColor ValueColour(int column, const QString& text);
// The header's colour: bid red, ask green, the others secondary.
QColor TitleColour(int column);

}  // namespace vc::app::OptionChainCells
