/*
 * Builds the resolver as a lambda that holds the store by reference: key and modifiers become
 * gesture text, and only non-empty text is looked up.
 */
#include "VelmorinCharts.App/window/HotkeyLookup.h"

#include <QKeyEvent>

#include "core/settings/KeyGestureText.h"

namespace vc::app {

FootprintChartControl::KeyAction HotkeyLookup(const core::HotkeyStore& hotkeys) {
  return [&hotkeys](const QKeyEvent& event) -> std::optional<std::string> {
    const std::string text = core::KeyGestureText::From(event.key(), event.modifiers().toInt());
    if (text.empty()) return std::nullopt;
    return hotkeys.ActionFor(text);
  };
}

}  // namespace vc::app
