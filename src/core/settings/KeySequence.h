#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vc::core {

// The canonical text of a key combination, used by every binding, lookup and comparison:
// modifiers from "Ctrl", "Alt", "Shift", "Meta", each at most once and in that order, then one
// key name, joined by "+" ("Shift+W", "Ctrl+Shift+Del", "F11"). Key names: one character in
// upper case; "Del", "Esc", "Enter", "Space"; any other name with only its first letter in
// upper case ("Home", "Pageup"). The empty text means no key.
struct KeySequence {
  static constexpr std::array<std::string_view, 4> ModifierOrder = {"Ctrl", "Alt", "Shift", "Meta"};

  struct Alias {
    std::string_view Name;  // matched ignoring letter case
    std::string_view Canonical;
  };
  static constexpr std::array<Alias, 15> Aliases = {{
      {"control", "Ctrl"},
      {"ctrl", "Ctrl"},
      {"alt", "Alt"},
      {"shift", "Shift"},
      {"meta", "Meta"},
      {"win", "Meta"},
      {"cmd", "Meta"},
      {"delete", "Del"},
      {"del", "Del"},
      {"escape", "Esc"},
      {"esc", "Esc"},
      {"return", "Enter"},
      {"enter", "Enter"},
      {"spacebar", "Space"},
      {"space", "Space"},
  }};

  // The canonical form; the empty text when the input is blank or not one valid combination
  // ("Ctrl" alone, "A+B", "Ctrl+", "Ctrl++").
  static std::string Normalize(std::string_view text);
};

}  // namespace vc::core
