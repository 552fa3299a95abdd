/*
 * Decides what a key press does in the window. OnKeyDown leaves keys to text fields, then tries
 * the fixed shortcuts and last the configurable hotkeys, returning true only when something
 * consumed the key. The targets are asked for the chart and the trading panel at each press, so no
 * pointer to them is kept here.
 */
#include "VelmorinCharts.App/window/HotKeyDispatch.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <optional>
#include <string>
#include <utility>

#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/HotkeyLookup.h"
#include "core/drawings/DrawingKinds.h"
#include "core/settings/HotkeyAction.h"

namespace vc::app {

namespace {

using Actions = core::HotkeyActions;

// Qt flags keys of the numeric keypad. The comparisons here are exact, so with that flag left in,
// a plain key would not equal NoModifier.
Qt::KeyboardModifiers ModifiersOf(const QKeyEvent& event) {
  return event.modifiers() & ~Qt::KeypadModifier;
}

}  // namespace

HotKeyDispatch::HotKeyDispatch(const core::HotkeyStore& hotkeys, Targets targets)
    : lookup_(HotkeyLookup(hotkeys)), targets_(std::move(targets)) {}

// Climbs the parents because focus may sit on an inner part of an editor. The climb stops at the
// window, and a null widget gives false.
bool HotKeyDispatch::IsTextBox(const QWidget* widget) {
  for (const QWidget* part = widget; part != nullptr && !part->isWindow();
       part = part->parentWidget()) {
    if (qobject_cast<const QLineEdit*>(part) || qobject_cast<const QTextEdit*>(part) ||
        qobject_cast<const QAbstractSpinBox*>(part)) {
      return true;
    }
  }
  return false;
}

bool HotKeyDispatch::OnKeyDown(const QKeyEvent& event, const QWidget* focus) {
  // Comes first, so even Ctrl+N and F11 do nothing here while a text field has the focus.
  if (IsTextBox(focus)) return false;
  // Tried before the lookup, so a fixed shortcut wins over a hotkey set to the same key.
  if (HandleFixedShortcut(event)) return true;
  const std::optional<std::string> action = lookup_(event);
  return action && RunHotkey(*action);
}

bool HotKeyDispatch::HandleFixedShortcut(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = ModifiersOf(event);
  // Without a left panel the key is not consumed and goes on to the lookup, where Z may be a
  // configured hotkey.
  if (event.key() == Qt::Key_Z && modifiers == Qt::NoModifier && targets_.HasLeftPanel()) {
    targets_.ToggleLeftPanel();
    return true;
  }
  if (event.key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
    targets_.RequestNewWindow();
    return true;
  }
  if (event.key() == Qt::Key_F11 && modifiers == Qt::NoModifier) {
    targets_.ToggleFullScreen();
    return true;
  }
  return false;
}

bool HotKeyDispatch::RunHotkey(std::string_view action_id) {
  FootprintChartControl* chart = targets_.MainChart();
  if (action_id == Actions::CursorTool) {
    chart->SetTool(std::nullopt);
    return true;
  }
  // Tool actions need only the chart, so they are matched before the panel is asked for and work
  // without one.
  for (const core::DrawingKind kind : core::DrawingKinds::All) {
    if (Actions::ToolId(kind) == action_id) {
      chart->SetTool(kind);
      return true;
    }
  }
  TradingPanel* panel = targets_.MainTradingPanel();
  // With no trading panel the remaining actions cannot run, and false leaves the key unhandled.
  if (panel == nullptr) return false;
  // Started, not awaited: the panel reports its own refusals and failures.
  if (action_id == Actions::BuyAtBid) {
    // The flag asks for the opposite side's price, not for the ask: BuyAtAsk and SellAtBid pass
    // true, BuyAtBid and SellAtAsk pass false.
    panel->SendLimitFromHotkeyAsync(core::Side::Buy, false);
  } else if (action_id == Actions::BuyAtAsk) {
    panel->SendLimitFromHotkeyAsync(core::Side::Buy, true);
  } else if (action_id == Actions::SellAtAsk) {
    panel->SendLimitFromHotkeyAsync(core::Side::Sell, false);
  } else if (action_id == Actions::SellAtBid) {
    panel->SendLimitFromHotkeyAsync(core::Side::Sell, true);
  } else if (action_id == Actions::BuyAtMarket) {
    panel->SendMarketFromHotkeyAsync(core::Side::Buy);
  } else if (action_id == Actions::SellAtMarket) {
    panel->SendMarketFromHotkeyAsync(core::Side::Sell);
  } else if (action_id == Actions::BreakEven) {
    panel->BreakEvenFromHotkeyAsync();
  } else if (action_id == Actions::CloseAll) {
    panel->CloseAllFromHotkeyAsync();
  } else if (action_id == Actions::CancelOrders) {
    panel->CancelOrdersFromHotkeyAsync();
  } else if (action_id == Actions::ToggleTradingPanel) {
    // Tests isHidden, not isVisible, which would also be false when only a parent is hidden.
    panel->setHidden(!panel->isHidden());
  } else {
    // An id that matches nothing is reported as unhandled.
    return false;
  }
  return true;
}

}  // namespace vc::app
