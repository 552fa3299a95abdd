/*
 * Turns a setting's description into one line of record text, field by field in a fixed order. An
 * absent Kind or Tooltip is passed on as empty text, so it reads the same as an empty one.
 */
#include "core/util/SettingAttribute.h"

#include "core/util/RecordText.h"

namespace vc::core {
namespace {

std::string ListText(const ChoiceList& list) {
  std::string text = "[";
  for (std::string_view item : list) {
    // Longer than the opening bracket means an item came before: two items a and b give [a, b], an
    // empty list gives [].
    if (text.size() > 1) text += ", ";
    text += item;
  }
  return text + "]";
}

}  // namespace

std::string ToString(const SettingAttribute& attribute) {
  return RecordText("SettingAttribute")
      .Field("Label", attribute.Label)
      .Field("Group", attribute.Group)
      .Field("Minimum", attribute.Minimum)
      .Field("Maximum", attribute.Maximum)
      .Field("Step", attribute.Step)
      .Field("Choices", ListText(attribute.Choices))
      .Field("ChoiceLabels", ListText(attribute.ChoiceLabels))
      .Field("Kind", attribute.Kind.value_or(std::string_view()))
      .Field("Tooltip", attribute.Tooltip.value_or(std::string_view()))
      .Str();
}

}  // namespace vc::core
