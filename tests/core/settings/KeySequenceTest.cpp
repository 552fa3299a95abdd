/*
 * Checks the text form of key combinations: how typed text is normalised, how Qt key presses are
 * named, and which actions exist with which default keys. The two text paths must agree, because a
 * binding is stored as text and later looked up from a key press. Tables of cases pin single
 * results, and a sweep over key codes checks that names are stable and do not collide.
 */
#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <set>

#include "core/settings/HotkeyAction.h"
#include "core/settings/KeyGestureText.h"
#include "core/settings/KeySequence.h"

namespace vc::core {
namespace {

// Normalize trims blanks, folds case and aliases, drops repeated modifiers and puts them in the
// order Ctrl, Alt, Shift, Meta. Blank text and text that is not exactly one key with optional
// modifiers both give an empty result, so a caller that must tell them apart has to look at the
// input. '+' is always a separator, which is why "Ctrl++" gives nothing.
TEST(KeySequenceTest, NormalizesToOneCanonicalText) {
  const std::pair<const char*, const char*> cases[] = {
      {"ctrl+shift+z", "Ctrl+Shift+Z"},
      {"Shift+Ctrl+Z", "Ctrl+Shift+Z"},
      {"ctrl+ctrl+z", "Ctrl+Z"},
      {"  w  ", "W"},
      {"Win+D", "Meta+D"},
      {"cmd+alt+control+shift+x", "Ctrl+Alt+Shift+Meta+X"},
      {"escape", "Esc"},
      {"ESC", "Esc"},
      {"delete", "Del"},
      {"return", "Enter"},
      {"spacebar", "Space"},
      {"pageup", "Pageup"},
      {"PageUp", "Pageup"},
      {"f5", "F5"},
      {"F11", "F11"},
      {"numpad5", "Numpad5"},
      {"ñ", "Ñ"},
      {" Ctrl + a ", "Ctrl+A"},
      {"", ""},
      {"   ", ""},
      {"Ctrl", ""},
      {"Ctrl+Shift", ""},
      {"A+B", ""},
      {"Ctrl+", ""},
      {"+W", ""},
      {"Ctrl++", ""},
      {"Ctrl+ +W", ""},
  };
  for (const auto& [input, expected] : cases) {
    // The quotes in the message make blank inputs visible when a case fails.
    EXPECT_EQ(KeySequence::Normalize(input), expected) << '"' << input << '"';
  }
}

// From takes the Qt key code and the modifier bits and must give text in the form Normalize
// produces. The keypad bit picks another name for some keys, as in "1" and "Numpad1", but is not
// itself written as a modifier. Both Enter keys share one name, and Qt's Backtab is named as Tab
// with Shift. A modifier pressed alone, an unknown key or one past F24 gives an empty text.
TEST(KeyGestureTextTest, NamesKeyPressesAsTheFileDoes) {
  const int shift = Qt::ShiftModifier;
  const int ctrl = Qt::ControlModifier;
  const int keypad = Qt::KeypadModifier;
  const struct {
    int key;
    int modifiers;
    const char* expected;
  } cases[] = {
      {Qt::Key_W, 0, "W"},
      {Qt::Key_W, shift, "Shift+W"},
      {Qt::Key_Z, ctrl, "Ctrl+Z"},
      {Qt::Key_Z, ctrl | Qt::AltModifier | shift | Qt::MetaModifier, "Ctrl+Alt+Shift+Meta+Z"},
      {Qt::Key_Delete, ctrl | shift, "Ctrl+Shift+Del"},
      {Qt::Key_Escape, 0, "Esc"},
      {Qt::Key_Return, 0, "Enter"},
      {Qt::Key_Enter, keypad, "Enter"},
      {Qt::Key_Space, 0, "Space"},
      {Qt::Key_PageUp, 0, "Pageup"},
      {Qt::Key_PageDown, 0, "Pagedown"},
      {Qt::Key_Home, 0, "Home"},
      {Qt::Key_F11, 0, "F11"},
      {Qt::Key_F24, 0, "F24"},
      {Qt::Key_F25, 0, ""},
      {Qt::Key_1, 0, "1"},
      {Qt::Key_1, keypad, "Numpad1"},
      {Qt::Key_Plus, ctrl, "Ctrl+Oemplus"},
      {Qt::Key_Plus, keypad, "Add"},
      {Qt::Key_Minus, 0, "Oemminus"},
      {Qt::Key_Asterisk, keypad, "Multiply"},
      {Qt::Key_Backtab, shift, "Shift+Tab"},
      {Qt::Key_Backspace, 0, "Back"},
      {Qt::Key_Ntilde, 0, "Ñ"},
      {Qt::Key_Exclam, shift, "Shift+!"},
      {Qt::Key_Shift, shift, ""},
      {Qt::Key_Control, ctrl, ""},
      {Qt::Key_Alt, Qt::AltModifier, ""},
      {Qt::Key_AltGr, 0, ""},
      {Qt::Key_Meta, Qt::MetaModifier, ""},
      {Qt::Key_Super_L, 0, ""},
      {Qt::Key_unknown, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyGestureText::From(c.key, c.modifiers), c.expected) << c.key;
  }
}

// Every key the table names gives one text that normalises to itself and no two keys share
// it, so a binding made by a key press is found again by the same press.
TEST(KeyGestureTextTest, DistinctKeysGiveDistinctStableTexts) {
  // Shared by both loops, so a clash between a printable key and a special key is found as well.
  std::set<std::string> seen;
  int named = 0;
  // Covers the codes 0x21 to 0xFF, 223 in all. Skipping a to z (26) and the accented lower-case
  // letters (30) leaves 167 to ask for. 0xF7 lies among those letters but is the division sign, so
  // it stays in.
  for (int key = Qt::Key_Exclam; key <= 0xFF; ++key) {
    // Qt reports letters by their upper-case code point; the lower-case ones are no keys.
    if ((key >= 'a' && key <= 'z') || (key >= 0xE0 && key <= 0xFE && key != 0xF7)) continue;
    const std::string text = KeyGestureText::From(key, 0);
    // An empty text means the key has no name and cannot be bound, so it takes no part in the
    // comparison.
    if (text.empty()) continue;
    EXPECT_EQ(KeySequence::Normalize(text), text) << key;
    EXPECT_TRUE(seen.insert(text).second) << text;
    ++named;
  }
  for (int key = Qt::Key_Escape; key <= Qt::Key_Launch0; ++key) {
    const std::string text = KeyGestureText::From(key, 0);
    // Backtab and the keypad's Enter share their names with Tab and Return on purpose, and would
    // fail the check for duplicates.
    if (text.empty() || key == Qt::Key_Backtab || key == Qt::Key_Enter) continue;
    EXPECT_EQ(KeySequence::Normalize(text), text) << key;
    EXPECT_TRUE(seen.insert(text).second) << text;
  }
  // Guards against an empty pass: if From named almost nothing, the loops would skip nearly all
  // keys and find no clash. Only the first loop counts.
  EXPECT_GT(named, 120);
  // Normalising raises letters such as ñ to upper case, but ß has to keep its own form to remain
  // one key. The no-break space is left without a name because it would be an invisible one.
  EXPECT_EQ(KeyGestureText::From(Qt::Key_ssharp, 0), "ß");
  EXPECT_EQ(KeyGestureText::From(Qt::Key_nobreakspace, 0), "");
}

// The order is part of the behaviour: HotkeyStore writes its file in this order, and when two
// loaded actions share a key the earlier one answers. Moving an entry changes both, and shifts the
// indexes used below.
TEST(HotkeyActionsTest, ListsTheActionsInTableOrder) {
  const std::vector<HotkeyAction>& all = HotkeyActions::All();
  std::vector<std::string> ids;
  for (const HotkeyAction& action : all) ids.push_back(action.Id);
  EXPECT_EQ(ids, (std::vector<std::string>{
                     "buy_at_bid",           "sell_at_ask",     "buy_at_ask",
                     "sell_at_bid",          "buy_at_market",   "sell_at_market",
                     "break_even",           "close_all",       "cancel_orders",
                     "toggle_trading_panel", "tool_cursor",     "tool_horizontal_line",
                     "tool_horizontal_ray",  "tool_trend_line", "tool_fib_retracement",
                     "tool_fib_extension",   "tool_rectangle",  "tool_long",
                     "tool_short",           "undo_drawing",    "delete_drawing",
                     "cancel_drawing"}));
  EXPECT_EQ(all[14], (HotkeyAction{"tool_fib_retracement", "Retroceso Fibonacci",
                                   HotkeySection::Drawing, ""}));
  EXPECT_EQ(all[7], (HotkeyAction{"close_all", "Cerrar posición y cancelar órdenes",
                                  HotkeySection::Trading, "Q"}));
  EXPECT_EQ(all[10].Section, HotkeySection::Drawing);
  EXPECT_EQ(all[18].Label, "Corto (venta) con riesgo y beneficio");
  // No drawing kind stands for the plain cursor, which has an action of its own.
  EXPECT_EQ(HotkeyActions::ToolId(std::nullopt), "tool_cursor");
  EXPECT_EQ(HotkeyActions::ToolId(DrawingKind::Long), "tool_long");
  EXPECT_EQ(ToString(all[0]),
            "HotkeyAction { Id = buy_at_bid, Label = Comprar: limitada al bid, Section = Trading, "
            "Default = W }");
}

}  // namespace
}  // namespace vc::core
