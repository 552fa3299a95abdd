/*
 * Builds the table of actions that can be bound to keys, with their ids, Spanish labels and
 * default keys. All builds it once through Build and shares it; HotkeyStore takes its defaults,
 * its binding order and its conflict labels from there. ToolId derives the ids of the drawing
 * tools from the kind names, so those ids need no list of their own.
 */
#include "core/settings/HotkeyAction.h"

#include "core/drawings/DrawingKinds.h"
#include "core/util/RecordText.h"

namespace vc::core {

std::string_view HotkeySectionLabel(HotkeySection section) {
  return section == HotkeySection::Drawing ? "Dibujo" : "Operativa";
}

std::string ToString(const HotkeyAction& action) {
  return RecordText("HotkeyAction")
      .Field("Id", action.Id)
      .Field("Label", action.Label)
      .Field("Section", action.Section == HotkeySection::Drawing ? "Drawing" : "Trading")
      .Field("Default", action.Default)
      .Str();
}

// Built on the first call and kept until the program ends, so references and views into the table
// stay valid.
const std::vector<HotkeyAction>& HotkeyActions::All() {
  static const std::vector<HotkeyAction> all = Build();
  return all;
}

std::vector<HotkeyAction> HotkeyActions::Build() {
  const auto action = [](std::string_view id, std::string_view label, HotkeySection section,
                         std::string_view default_sequence) {
    return HotkeyAction{std::string(id), std::string(label), section,
                        std::string(default_sequence)};
  };
  constexpr HotkeySection kTrading = HotkeySection::Trading;
  constexpr HotkeySection kDrawing = HotkeySection::Drawing;
  std::vector<HotkeyAction> all = {
      action(BuyAtBid, "Comprar: limitada al bid", kTrading, "W"),
      action(SellAtAsk, "Vender: limitada al ask", kTrading, "S"),
      action(BuyAtAsk, "Comprar: limitada al ask", kTrading, "Shift+W"),
      action(SellAtBid, "Vender: limitada al bid", kTrading, "Shift+S"),
      action(BuyAtMarket, "Comprar: a mercado", kTrading, ""),
      action(SellAtMarket, "Vender: a mercado", kTrading, ""),
      action(BreakEven, "Break even (BE)", kTrading, ""),
      action(CloseAll, "Cerrar posición y cancelar órdenes", kTrading, "Q"),
      action(CancelOrders, "Cancelar las órdenes pendientes", kTrading, ""),
      action(ToggleTradingPanel, "Mostrar u ocultar el panel de trading", kTrading, "T"),
      action(CursorTool, "Cursor (sin herramienta)", kDrawing, ""),
  };
  // One tool per drawing kind, so a new kind becomes bindable without a change here.
  for (DrawingKind kind : DrawingKinds::All) {
    // The empty default leaves a new kind without a key, so it cannot take one already in use.
    all.push_back(action(ToolId(kind), DrawingKinds::Label(kind), kDrawing, ""));
  }
  all.push_back(action(UndoDrawing, "Deshacer el último dibujo", kDrawing, "Ctrl+Z"));
  all.push_back(action(DeleteDrawing, "Borrar el dibujo seleccionado", kDrawing, "Del"));
  all.push_back(action(CancelDrawing, "Cancelar el dibujo en curso", kDrawing, "Esc"));
  return all;
}

// For "FibRetracement", the F at index 0 becomes "f" with no underscore and the R at index 3
// becomes "_r". Each later capital gets its own underscore, so "ABLine" would give "a_b_line". The
// ids are keys in the hotkeys file: renaming a kind changes its id, and Load then skips the
// binding stored under the old one.
std::string HotkeyActions::ToolId(std::optional<DrawingKind> kind) {
  if (!kind) return std::string(CursorTool);
  const std::string_view name = DrawingKinds::Name(*kind);
  std::string id = "tool_";
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool upper = c >= 'A' && c <= 'Z';
    if (upper && i > 0) id += '_';
    id += upper ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return id;
}

}  // namespace vc::core
