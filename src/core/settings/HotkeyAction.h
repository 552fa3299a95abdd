#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawings/DrawingKind.h"

namespace vc::core {

// The group an action is listed under.
enum class HotkeySection {
  Trading = 0,  // "Operativa"
  Drawing = 1,  // "Dibujo"
};

std::string_view HotkeySectionLabel(HotkeySection section);

// A chart-window action the user may bind a key to.
struct HotkeyAction {
  std::string Id;     // snake_case, unique
  std::string Label;  // Spanish; shown in the dialog and in conflict messages
  HotkeySection Section = HotkeySection::Trading;
  std::string Default;  // default key sequence; empty for none

  bool operator==(const HotkeyAction&) const = default;
};

std::string ToString(const HotkeyAction& action);

struct HotkeyActions {
  static constexpr std::string_view BuyAtBid = "buy_at_bid";
  static constexpr std::string_view SellAtAsk = "sell_at_ask";
  static constexpr std::string_view BuyAtAsk = "buy_at_ask";
  static constexpr std::string_view SellAtBid = "sell_at_bid";
  static constexpr std::string_view BuyAtMarket = "buy_at_market";
  static constexpr std::string_view SellAtMarket = "sell_at_market";
  static constexpr std::string_view BreakEven = "break_even";
  static constexpr std::string_view CloseAll = "close_all";
  static constexpr std::string_view CancelOrders = "cancel_orders";
  static constexpr std::string_view ToggleTradingPanel = "toggle_trading_panel";
  static constexpr std::string_view CursorTool = "tool_cursor";
  static constexpr std::string_view UndoDrawing = "undo_drawing";
  static constexpr std::string_view DeleteDrawing = "delete_drawing";
  static constexpr std::string_view CancelDrawing = "cancel_drawing";

  // Every bindable action in the order of the dialog and of the file: the trading actions,
  // the plain cursor, one tool per drawing kind, then the drawing edits.
  static const std::vector<HotkeyAction>& All();
  static std::vector<HotkeyAction> Build();

  // "tool_cursor" for none; else "tool_" and the kind's name in snake_case
  // (FibRetracement gives "tool_fib_retracement").
  static std::string ToolId(std::optional<DrawingKind> kind);
};

}  // namespace vc::core
