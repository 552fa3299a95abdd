/*
 * Writes an event as a named record in field order, with the time as plain Unix seconds instead of
 * a calendar date.
 */
#include "core/market/MacroEvent.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const MacroEvent& event) {
  return RecordText("MacroEvent")
      .Field("Title", event.Title)
      .Field("Currency", event.Currency)
      .Field("Time", event.Time)
      .Field("Impact", event.Impact)
      .Field("Forecast", event.Forecast)
      .Field("Previous", event.Previous)
      .Str();
}

}  // namespace vc::core
