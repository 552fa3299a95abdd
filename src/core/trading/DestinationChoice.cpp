/*
 * Builds the list of trading destinations and finds entries in it by label or by kind. Both
 * searches fall back to index 0, which is the simulated entry in a list made by Build, so a lost
 * destination never selects a real account.
 */
#include "core/trading/DestinationChoice.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const DestinationChoice& choice) {
  return RecordText("DestinationChoice")
      .Field("Kind", ToString(choice.Kind))
      .Field("Group", choice.Group ? choice.Group->Name : std::string())
      .Field("Label", choice.Label)
      .Str();
}

std::vector<DestinationChoice> DestinationChoices::Build(bool with_rithmic,
                                                         const std::vector<CopyGroup>& groups) {
  std::vector<DestinationChoice> choices{
      {ChartSource::Simulated, std::nullopt, std::string(SimulatedLabel)},
      {ChartSource::Ibkr, std::nullopt, std::string(IbkrLabel)}};
  if (with_rithmic)
    choices.push_back({ChartSource::Rithmic, std::nullopt, std::string(RithmicLabel)});
  for (const CopyGroup& group : groups) {
    // A group shares the IBKR kind, so the stored group is what sets it apart from the plain
    // entry.
    choices.push_back({ChartSource::Ibkr, group, std::string(GroupPrefix) + group.Name});
  }
  return choices;
}

int DestinationChoices::IndexOfLabel(const std::vector<DestinationChoice>& choices,
                                     const std::optional<std::string>& label) {
  // With equal labels the first one wins.
  if (!label) return 0;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].Label == *label) return static_cast<int>(i);
  }
  return 0;
}

int DestinationChoices::FirstOfKind(const std::vector<DestinationChoice>& choices,
                                    ChartSource kind) {
  for (size_t i = 0; i < choices.size(); ++i) {
    // Skipping groups makes a search for Ibkr return the plain IBKR entry even if a group came
    // first. Rithmic gives 0 when Build left it out.
    if (choices[i].Kind == kind && !choices[i].Group) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace vc::core
