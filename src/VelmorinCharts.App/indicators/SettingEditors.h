#pragma once

#include <QWidget>
#include <functional>

#include "core/indicators/SettingsReflection.h"

namespace vc::app {

// The editor row of one described setting, with the means to read the value it holds and to put
// a value into it.
struct SettingEditor {
  QWidget* Row = nullptr;     // what the section shows
  QWidget* Editor = nullptr;  // the control holding the value (the text box of a colour)
  std::function<core::MemberValue()> Read;
  std::function<void(const core::MemberValue&)> Write;

  // Builds the row of the field by its value type and description: a check box for a bool, a
  // drop-down of the captions for a text with choices, a number box for a number, a colour
  // swatch beside a text box for a colour, and a text box otherwise. `changed` runs after every
  // change of the editor's value, whoever made it.
  static SettingEditor Build(const core::SettingField& field, const std::function<void()>& changed);
};

}  // namespace vc::app
