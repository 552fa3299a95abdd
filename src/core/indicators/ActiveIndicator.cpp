/*
 * Renders one indicator instance as record text, with its settings as nested text and the derived
 * id beside the optional InstanceId.
 */
#include "core/indicators/ActiveIndicator.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const ActiveIndicator& item) {
  return RecordText("ActiveIndicator")
      .Field("Key", item.Key)
      .Field("Settings", ToString(item.Settings))
      .Field("Visible", item.Visible)
      .Field("InstanceId", item.InstanceId)
      .Field("Id", item.Id())
      .Str();
}

}  // namespace vc::core
