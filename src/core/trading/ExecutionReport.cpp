/*
 * Compares fills by value and renders them as text for reading, with the time in ISO form
 * including milliseconds.
 */
#include "core/trading/ExecutionReport.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool ExecutionReport::operator==(const ExecutionReport& other) const {
  return Side == other.Side && Quantity == other.Quantity && SameDouble(Price, other.Price) &&
         Time == other.Time && ExecId == other.ExecId && StrategyKey == other.StrategyKey;
}

// A missing strategy key prints like an empty one, although operator== tells the two apart, so
// equal texts do not prove equal reports.
std::string ToString(const ExecutionReport& report) {
  return RecordText("ExecutionReport")
      .Field("Side", ToString(report.Side))
      .Field("Quantity", report.Quantity)
      .Field("Price", report.Price)
      .Field("Time", report.Time.toString(Qt::ISODateWithMs).toStdString())
      .Field("ExecId", report.ExecId)
      .Field("StrategyKey", report.StrategyKey.value_or(""))
      .Str();
}

}  // namespace vc::core
