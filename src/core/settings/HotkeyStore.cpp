/*
 * Keeps one key sequence per action in memory, starting from the defaults, and lays the stored
 * file over them when Load is called. Sequences are normalised on the way in, so ActionFor and
 * Conflict can compare plain text. SetSequence checks a request through Conflict before it changes
 * the binding, saves and raises Changed. Unlike a failed load, which clears the keys, a failed
 * save is only logged.
 */
#include "core/settings/HotkeyStore.h"

#include "core/settings/KeySequence.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/SetAsideUnreadable.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

constexpr std::string_view kBindings = "bindings";

std::vector<HotkeyStore::Binding> Defaults() {
  std::vector<HotkeyStore::Binding> bindings;
  for (const HotkeyAction& action : HotkeyActions::All()) {
    // Normalised like typed keys, or a default spelled differently would never match in ActionFor.
    bindings.push_back({action.Id, KeySequence::Normalize(action.Default)});
  }
  return bindings;
}

std::string_view LabelOf(std::string_view action_id) {
  for (const HotkeyAction& action : HotkeyActions::All()) {
    if (action.Id == action_id) return action.Label;
  }
  return {};
}

}  // namespace

// Does not touch the file: until Load is called the store holds the defaults.
HotkeyStore::HotkeyStore(std::optional<std::string> path, QObject* parent)
    : QObject(parent), path_(std::move(path)), bindings_(Defaults()) {}

bool HotkeyStore::Accepts(const Json& root) {
  const Json* bindings = FindMember(root, kBindings);
  return bindings && bindings->is_object();
}

void HotkeyStore::Load() {
  if (!path_) return;
  Json root;
  try {
    const std::optional<std::string> text = ReadFileIfExists(*path_);
    if (!text) return;
    root = ParseJson(*text, JsonOverflow::AsNull);
    if (!Accepts(root)) {
      // Valid JSON of the wrong shape takes the same path as damaged text.
      throw JsonError("JSON no válido: falta el objeto \"" + std::string(kBindings) + "\"");
    }
  } catch (const FileError&) {
    LoadFailed(std::current_exception());
    return;
  } catch (const JsonError&) {
    LoadFailed(std::current_exception());
    // Only a file that was read and found damaged is set aside, before a later Save writes over
    // it; after a FileError it is left alone.
    SetAsideUnreadable(*path_);
    return;
  }
  const Json& stored = *FindMember(root, kBindings);
  // Walks the file, not the table: unknown ids and values that are not text are skipped, and an
  // action the file does not mention keeps the key it had.
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    Binding* binding = Find(it.key());
    if (binding && it.value().is_string()) {
      binding->Sequence = KeySequence::Normalize(it.value().get<std::string>());
    }
  }
  emit Changed();
}

// Needs a path, which Load has checked. Only the sequences are cleared; the entries stay, so
// SetSequence can bind them again. Nothing is saved here.
void HotkeyStore::LoadFailed(std::exception_ptr error) {
  for (Binding& binding : bindings_) binding.Sequence.clear();
  AppLog::Warning("No se pudieron leer los atajos de teclado de " + *path_ +
                      "; quedan todos sin tecla hasta que se vuelvan a asignar",
                  std::move(error));
  emit Changed();
}

void HotkeyStore::Save() {
  if (!path_) return;
  Json stored = Json::object();
  // Unbound actions are written too, as empty text; left out, they would get their default key
  // back at the next start.
  for (const Binding& binding : bindings_) stored[binding.ActionId] = binding.Sequence;
  Json root = Json::object();
  root[std::string(kBindings)] = std::move(stored);
  try {
    CreateParentFolders(*path_);
    BackupOriginalOnce(*path_);
    WriteFileAtomically(*path_, WriteJson(root, {.Indented = true}), TempSiblingPath(*path_));
  } catch (const FileError&) {
    AppLog::Warning("No se pudieron guardar los atajos de teclado en " + *path_,
                    std::current_exception());
  }
}

std::string HotkeyStore::Sequence(std::string_view action_id) const {
  const Binding* binding = Find(action_id);
  return binding ? binding->Sequence : std::string();
}

std::optional<std::string> HotkeyStore::ActionFor(std::string_view key_text) const {
  const std::string sequence = KeySequence::Normalize(key_text);
  // Without this, a key that normalises to nothing would match the first unbound action, which
  // with the defaults is buy_at_market.
  if (sequence.empty()) return std::nullopt;
  for (const Binding& binding : bindings_) {
    if (binding.Sequence == sequence) return binding.ActionId;
  }
  return std::nullopt;
}

std::string HotkeyStore::Conflict(std::string_view action_id, std::string_view key_text) const {
  const std::string sequence = KeySequence::Normalize(key_text);
  if (sequence.empty()) return {};
  for (const FixedShortcut& fixed : FixedShortcuts) {
    if (KeySequence::Normalize(fixed.Sequence) == sequence) return std::string(fixed.Label);
  }
  for (const Binding& binding : bindings_) {
    // The action's own binding is skipped, so giving it the key it already has is no conflict.
    if (binding.ActionId != action_id && binding.Sequence == sequence) {
      return std::string(LabelOf(binding.ActionId));
    }
  }
  return {};
}

std::string HotkeyStore::SetSequence(std::string_view action_id, std::string_view key_text) {
  Binding* binding = Find(action_id);
  if (!binding) return "Acción desconocida";
  const std::string sequence = KeySequence::Normalize(key_text);
  // Normalize gives empty text both for blank input and for a key it does not accept; only blank
  // input may remove the binding.
  if (sequence.empty() && !IsBlank(key_text)) return "Atajo no válido";
  const std::string used_by = Conflict(action_id, sequence);
  if (!used_by.empty()) return sequence + " ya lo usa «" + used_by + "»";
  // Setting the same key again succeeds without a write or a signal.
  if (sequence != binding->Sequence) {
    binding->Sequence = sequence;
    Save();
    emit Changed();
  }
  return {};
}

void HotkeyStore::ResetAll() {
  bindings_ = Defaults();
  Save();
  emit Changed();
}

// The pointer leads into bindings_, so writing through it changes the store; the caller must save
// and raise Changed.
HotkeyStore::Binding* HotkeyStore::Find(std::string_view action_id) {
  for (Binding& binding : bindings_) {
    if (binding.ActionId == action_id) return &binding;
  }
  return nullptr;
}

const HotkeyStore::Binding* HotkeyStore::Find(std::string_view action_id) const {
  for (const Binding& binding : bindings_) {
    if (binding.ActionId == action_id) return &binding;
  }
  return nullptr;
}

}  // namespace vc::core
