#pragma once

#include <string>
#include <string_view>

namespace vc::core {

// Turns a key press into the canonical key sequence text (see KeySequence). Takes the key and
// the modifiers as the plain integers of Qt::Key and Qt::KeyboardModifiers, so the store and
// its file need no widgets. Keys are named as in "hotkeys.json": letters and top-row digits as
// themselves, "F1" to "F24", "Home", "PageUp", "NumPad0", "Add" and so on; the '+' key is
// "OemPlus", so a key name never holds the separator.
struct KeyGestureText {
  // The sequence of the key with the modifiers held; the empty text for a key that is only a
  // modifier or that has no name.
  static std::string From(int qt_key, int qt_modifiers);

  // The name of a key before normalisation ("Escape", "PageUp", "NumPad5"); empty for none.
  static std::string KeyName(int qt_key, bool keypad);
};

}  // namespace vc::core
