/*
 * Prints a selection with the derived InstanceId after the stored fields, so the engine's cache
 * key shows even when Id is absent.
 */
#include "core/indicators/IndicatorSelection.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const IndicatorSelection& selection) {
  return RecordText("IndicatorSelection")
      .Field("Key", selection.Key)
      .Field("Settings", ToString(selection.Settings))
      .Field("Id", selection.Id)
      .Field("InstanceId", selection.InstanceId())
      .Str();
}

}  // namespace vc::core
