/*
 * Builds the log text field by field, so a field added to the struct shows up only once listed
 * here.
 */
#include "rithmic/plant/RithmicCredentials.h"

#include "core/util/RecordText.h"

namespace vc::rithmic {

std::string RithmicCredentials::ToString() const {
  return core::RecordText("RithmicCredentials")
      .Field("Url", Url)
      .Field("SystemName", SystemName)
      .Field("User", User)
      .Field("AppName", AppName)
      .Field("AppVersion", AppVersion)
      .Str();
}

}  // namespace vc::rithmic
