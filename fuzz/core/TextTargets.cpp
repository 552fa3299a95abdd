// The texts under every reader: JSON itself, numbers, dates and trading hours.
#include "FuzzTarget.h"
#include "core/replay/TapeDates.h"
#include "core/settings/ChartStyle.h"
#include "core/strategies/SessionSchedule.h"
#include "core/util/Json.h"
#include "core/util/NumberParse.h"

namespace vc::core {
namespace {

VC_FUZZ_TARGET(Json) {
  const Json json = ParseJson(bytes, JsonOverflow::AsNull);
  WriteJson(json);
  WriteJson(json, {.Indented = false, .Escaping = JsonEscaping::Relaxed});
}

VC_FUZZ_TARGET(NumberAndDateText) {
  ParseInvariantDouble(bytes);
  ParseDayStamp(bytes);
  ParseChartStyle(bytes);
  SessionSchedule::TryParse(bytes);
}

}  // namespace
}  // namespace vc::core
