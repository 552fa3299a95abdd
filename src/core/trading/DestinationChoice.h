#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/ChartSource.h"
#include "core/strategies/CopyGroup.h"

namespace vc::core {

// One entry of a trading panel's destination list. A copy group's entry has the IBKR kind and is
// told apart by its group.
struct DestinationChoice {
  ChartSource Kind = ChartSource::Simulated;
  std::optional<CopyGroup> Group;
  std::string Label;

  bool operator==(const DestinationChoice&) const = default;
};

// "DestinationChoice { Kind = Ibkr, Group = G, Label = Grupo: G }"; the group by its name.
std::string ToString(const DestinationChoice& choice);

namespace DestinationChoices {

inline constexpr std::string_view SimulatedLabel = "Simulado";
inline constexpr std::string_view IbkrLabel = "IBKR";
inline constexpr std::string_view RithmicLabel = "Rithmic";
inline constexpr std::string_view GroupPrefix = "Grupo: ";

// "Simulado", "IBKR", "Rithmic" when the panel has a Rithmic connection, then one entry per group
// in the order given.
std::vector<DestinationChoice> Build(bool with_rithmic, const std::vector<CopyGroup>& groups);

// The entry labelled so; the first entry when none is, or without label.
int IndexOfLabel(const std::vector<DestinationChoice>& choices,
                 const std::optional<std::string>& label);

// The first entry of that kind without group; the first entry when there is none.
int FirstOfKind(const std::vector<DestinationChoice>& choices, ChartSource kind);

}  // namespace DestinationChoices

}  // namespace vc::core
