#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vc::core {

// The events that play a sound, each with its Spanish label and its default sound.
struct SoundEvent {
  std::string_view Key;
  std::string_view Label;
  std::string_view DefaultSound;
};

namespace SoundEvents {

inline constexpr std::string_view OrderPlaced = "order_placed";
inline constexpr std::string_view PositionOpened = "position_opened";
inline constexpr std::string_view PositionClosed = "position_closed";
inline constexpr std::string_view PositionClosedByTarget = "position_closed_by_target";
inline constexpr std::string_view PositionClosedByStop = "position_closed_by_stop";
inline constexpr std::string_view OrderCancelled = "order_cancelled";
inline constexpr std::string_view LineAlarm = "line_alarm";
inline constexpr std::string_view CrtEntry = "crt_entry";

// Every event, in the order the preferences show and store them.
inline constexpr std::array<SoundEvent, 8> All = {{
    {OrderPlaced, "Orden colocada", "builtin:Pulso"},
    {PositionOpened, "Posición abierta", "builtin:Ascendente"},
    {PositionClosed, "Posición cerrada (manual)", "builtin:Descendente"},
    {PositionClosedByTarget, "Posición cerrada por objetivo (TP)", "builtin:Exito"},
    {PositionClosedByStop, "Posición cerrada por stop (SL)", "builtin:Fallo"},
    {OrderCancelled, "Orden cancelada", "builtin:Cancelación"},
    {LineAlarm, "Alarma de línea", "builtin:Campana"},
    {CrtEntry, "Entrada CRT confirmada", "builtin:Alerta"},
}};

// The default sound of a known event key; none for any other key.
std::optional<std::string_view> DefaultFor(std::string_view key);

}  // namespace SoundEvents

// The sound chosen for each event, as choice texts: "none", "builtin:" + name,
// "windows:" + file name or "file:" + path. Keys are compared exactly.
class SoundSettings {
 public:
  static constexpr std::string_view NoSound = "none";
  static constexpr std::string_view BuiltinPrefix = "builtin:";
  static constexpr std::string_view WindowsPrefix = "windows:";
  static constexpr std::string_view FilePrefix = "file:";

  using Entry = std::pair<std::string, std::string>;

  SoundSettings() = default;
  // A later entry for a key replaces an earlier one.
  explicit SoundSettings(const std::vector<Entry>& by_event);
  SoundSettings(std::initializer_list<Entry> by_event)
      : SoundSettings(std::vector<Entry>(by_event)) {}

  // Every event with its default sound.
  static const SoundSettings& Default();

  // The entries in insertion order.
  const std::vector<Entry>& ByEvent() const { return by_event_; }

  // The stored choice (a blank one as it is), or "none" when the key has none.
  std::string For(std::string_view key) const;
  // A copy with the key set to the choice.
  SoundSettings With(std::string_view key, std::string choice) const;
  // A copy holding exactly the known events in table order: each one's stored choice when it
  // is not blank, otherwise its default; other keys are dropped.
  SoundSettings Completed() const;

  // Equal when both hold the same keys with the same choices, whatever their order.
  bool operator==(const SoundSettings& other) const;

 private:
  const std::string* Find(std::string_view key) const;
  void Set(std::string_view key, std::string choice);

  std::vector<Entry> by_event_;
};

std::string ToString(const SoundSettings& settings);

}  // namespace vc::core
