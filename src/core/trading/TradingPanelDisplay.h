#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading/TradingSnapshot.h"

namespace vc::core {

// The colours of the trading panel.
namespace PanelColours {
inline constexpr std::string_view Buy = "#1f6f54";
inline constexpr std::string_view Sell = "#a8433b";
inline constexpr std::string_view BreakEven = "#9a6700";
inline constexpr std::string_view RealAccount = "#a8433b";  // also the armed toggle of a broker
inline constexpr std::string_view Simulated = "#1f6feb";
inline constexpr std::string_view PaperAccount = "#9a6700";
inline constexpr std::string_view Profit = "#3fb950";
inline constexpr std::string_view Loss = "#f85149";  // also the break-even boxes in conflict
inline constexpr std::string_view NoSession = "#696969";
inline constexpr std::string_view Neutral = "#808080";  // flat result, message line, no orders
}  // namespace PanelColours

// What the mode badge is drawn from.
struct BadgeFacts {
  bool HasSession = false;
  bool IsSimulated = false;
  bool IsReplay = false;  // paper trading on a replay's clock
  bool IsReal = false;    // a broker account trading real money
  std::string Account;
  std::string ContractLabel;
};

struct PanelBadge {
  std::string Text;
  std::string_view Background;

  bool operator==(const PanelBadge&) const = default;
};

// The line with the open position's result; an empty text shows nothing.
struct OpenResultLine {
  std::string Text;
  std::string_view Colour = PanelColours::Neutral;

  bool operator==(const OpenResultLine&) const = default;
};

// The texts of the trading panel. Numbers use fixed invariant patterns, whatever the user's
// language.
namespace TradingPanelDisplay {

inline constexpr std::string_view NoSessionText = "Sin sesión de operativa";
inline constexpr std::string_view NoOrdersText = "Sin órdenes pendientes";

PanelBadge Badge(const BadgeFacts& facts);

// "Envío de órdenes: ACTIVADO" or "Envío de órdenes: DESACTIVADO".
std::string ArmingToggleText(bool armed);

// "Posición: —" without snapshot, "Posición: plana", or "Posición: -2 @ 5012.50"; accounts of a
// copy group out of step with its master follow on a line "Descuadre: a; b".
std::string PositionLine(const std::optional<TradingSnapshot>& snapshot,
                         const std::vector<std::string>& out_of_sync_accounts);

// "Abierto: +10 ticks · +$25.00" (the amount masked while amounts are hidden), valued at the
// price the position would exit at: the bid for a long, the ask for a short, as the chart's
// position line and the left panel value it. Nothing without snapshot, while flat or without
// that price.
OpenResultLine OpenResult(const std::optional<TradingSnapshot>& snapshot, std::optional<double> bid,
                          std::optional<double> ask, double tick_size, double point_value);

}  // namespace TradingPanelDisplay

}  // namespace vc::core
