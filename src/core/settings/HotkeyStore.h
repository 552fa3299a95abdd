#pragma once

#include <QObject>
#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/HotkeyAction.h"
#include "core/util/Json.h"

namespace vc::core {

// The user's key bindings of the chart-window actions, over "hotkeys.json". Every action of
// HotkeyActions::All has one binding (the empty text for none); every text goes through
// KeySequence::Normalize. Changes are saved at once. UI thread only; Changed is raised
// synchronously on it.
class HotkeyStore : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view FileName = "hotkeys.json";

  // A shortcut of the chart window that cannot be bound.
  struct FixedShortcut {
    std::string_view Sequence;
    std::string_view Label;
  };
  static constexpr std::array<FixedShortcut, 5> FixedShortcuts = {{
      {"Z", "Panel izquierdo"},
      {"F11", "Pantalla completa"},
      {"Ctrl+N", "Nueva ventana"},
      {"Home", "Restablecer vista"},
      {"Ctrl+Shift+Del", "Borrar los rangos de perfil"},
  }};

  struct Binding {
    std::string ActionId;
    std::string Sequence;  // empty: no key
    bool operator==(const Binding&) const = default;
  };

  // Every action at its default. Without a path the store never reads or writes a file.
  explicit HotkeyStore(std::optional<std::string> path, QObject* parent = nullptr);

  // Reads the file over the bindings and raises Changed. A missing file changes nothing. A
  // file that exists but cannot be read (damaged, cut short, not ours, not readable) leaves
  // every action without key and is logged: falling back to the defaults would silently
  // turn keys the user had freed into order buttons.
  void Load();
  // Writes every binding over the file through a temporary sibling, keeping the first original
  // as ".bak-original". A failure is logged; the bindings stay changed in memory.
  void Save();

  // In table order.
  const std::vector<Binding>& Bindings() const { return bindings_; }
  // The action's sequence; empty for an unbound action or an unknown id.
  std::string Sequence(std::string_view action_id) const;
  // The first action in table order bound to the normalised text; none for no key.
  std::optional<std::string> ActionFor(std::string_view key_text) const;
  // The label of the fixed shortcut or other action that uses the sequence; empty for none.
  std::string Conflict(std::string_view action_id, std::string_view key_text) const;
  // Binds the text (blank removes the key). Returns the Spanish reason of a refusal, or empty.
  std::string SetSequence(std::string_view action_id, std::string_view key_text);
  // Every action back to its default; saves and raises Changed.
  void ResetAll();

  // Whether Load takes bindings from this document.
  static bool Accepts(const Json& root);

 signals:
  void Changed();

 private:
  Binding* Find(std::string_view action_id);
  const Binding* Find(std::string_view action_id) const;
  void LoadFailed(std::exception_ptr error);

  std::optional<std::string> path_;
  std::vector<Binding> bindings_;
};

}  // namespace vc::core
