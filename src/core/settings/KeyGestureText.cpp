/*
 * Names the pressed key, puts the names of the held modifiers before it and passes the joined text
 * to KeySequence::Normalize, which settles the final spelling and order. KeyName tries the keypad
 * names, the function keys, the named keys and last the character itself, and the first match
 * wins. A key without a name makes the whole sequence empty, whatever modifiers are held.
 */
#include "core/settings/KeyGestureText.h"

#include <QtCore/qnamespace.h>

#include "core/settings/KeySequence.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

struct NamedKey {
  int Key;
  std::string_view Name;
};

// Keys outside the printable characters, named as "hotkeys.json" stores them.
// Keys that are only modifiers (Shift, Ctrl, Alt, AltGr and the system keys) are absent and so
// give nothing.
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Escape, "Escape"},     {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Tab"},  // Shift+Tab arrives as its own key
    {Qt::Key_Backspace, "Back"},    {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Enter"},       {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},     {Qt::Key_Pause, "Pause"},
    {Qt::Key_Print, "PrintScreen"}, {Qt::Key_Clear, "Clear"},
    {Qt::Key_Home, "Home"},         {Qt::Key_End, "End"},
    {Qt::Key_Left, "Left"},         {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},       {Qt::Key_Down, "Down"},
    {Qt::Key_PageUp, "PageUp"},     {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_CapsLock, "CapsLock"}, {Qt::Key_NumLock, "NumLock"},
    {Qt::Key_ScrollLock, "Scroll"}, {Qt::Key_Menu, "Apps"},
    {Qt::Key_Help, "Help"},         {Qt::Key_Space, "Space"},
    {Qt::Key_Plus, "OemPlus"},      {Qt::Key_Minus, "OemMinus"},
    {Qt::Key_Comma, "OemComma"},    {Qt::Key_Period, "OemPeriod"},
};

// The numeric keypad's own keys.
constexpr NamedKey kKeypadKeys[] = {
    {Qt::Key_Asterisk, "Multiply"}, {Qt::Key_Plus, "Add"},       {Qt::Key_Minus, "Subtract"},
    {Qt::Key_Slash, "Divide"},      {Qt::Key_Period, "Decimal"}, {Qt::Key_Comma, "Decimal"},
};

constexpr int kLastFunctionKey = 24;

// Linear scan in which the first match wins. The empty view stands for "not found", so a table
// entry must not have an empty name.
std::string_view Find(const NamedKey* begin, const NamedKey* end, int key) {
  for (const NamedKey* entry = begin; entry != end; ++entry) {
    if (entry->Key == key) return entry->Name;
  }
  return {};
}

}  // namespace

std::string KeyGestureText::KeyName(int qt_key, bool keypad) {
  // Keypad keys share their Qt codes with the main keys, so this test has to come first: '+' is
  // "Add" here but "OemPlus" further down. Keypad keys not listed here, such as Enter or Home,
  // fall through to the shared names.
  if (keypad) {
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
      return "NumPad" + std::to_string(qt_key - Qt::Key_0);
    }
    const std::string_view name = Find(std::begin(kKeypadKeys), std::end(kKeypadKeys), qt_key);
    if (!name.empty()) return std::string(name);
  }
  // Qt numbers the function keys consecutively, so Key_F1 + 23 gives "F24". F25 misses this range
  // and ends up without a name.
  if (qt_key >= Qt::Key_F1 && qt_key < Qt::Key_F1 + kLastFunctionKey) {
    return "F" + std::to_string(qt_key - Qt::Key_F1 + 1);
  }
  const std::string_view name = Find(std::begin(kNamedKeys), std::end(kNamedKeys), qt_key);
  if (!name.empty()) return std::string(name);
  // Printable keys carry their character's code point; other special keys have no name.
  const bool printable =
      qt_key > Qt::Key_Space && qt_key <= 0x10FFFF && !(qt_key >= 0x7F && qt_key <= 0x9F) &&
      !(qt_key >= 0xD800 && qt_key <= 0xDFFF) && !IsWhiteSpace(static_cast<char32_t>(qt_key));
  // Qt's special keys have codes from 0x01000000 up, beyond the last code point 0x10FFFF, so an
  // unnamed one stops here instead of being encoded as a character.
  if (!printable) return {};
  std::string text;
  AppendUtf8(text, static_cast<char32_t>(qt_key));
  return text;
}

std::string KeyGestureText::From(int qt_key, int qt_modifiers) {
  // The keypad bit only selects the name and is not written as a modifier.
  const std::string key = KeyName(qt_key, (qt_modifiers & Qt::KeypadModifier) != 0);
  if (key.empty()) return {};
  std::string text;
  if (qt_modifiers & Qt::ControlModifier) text += "Ctrl+";
  if (qt_modifiers & Qt::AltModifier) text += "Alt+";
  if (qt_modifiers & Qt::ShiftModifier) text += "Shift+";
  if (qt_modifiers & Qt::MetaModifier) text += "Meta+";
  // Normalising respells some names: "Escape" comes out as "Esc" and "PageUp" as "Pageup".
  return KeySequence::Normalize(text + key);
}

}  // namespace vc::core
