/*
 * Compares two execution reports field by field and writes one out as a text record for display.
 */
#include "core/trading/IbExecution.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool IbExecution::operator==(const IbExecution& other) const {
  // Time compares as an instant, so 10:00 at UTC+2 equals 08:00 UTC.
  return ExecId == other.ExecId && OrderId == other.OrderId && ConId == other.ConId &&
         Side == other.Side && Shares == other.Shares && SameDouble(Price, other.Price) &&
         Time == other.Time && OrderRef == other.OrderRef && Account == other.Account;
}

std::string ToString(const IbExecution& execution) {
  // Qt::ISODate leaves out milliseconds, so two executions that differ only there are unequal yet
  // print the same Time.
  return RecordText("IbExecution")
      .Field("ExecId", execution.ExecId)
      .Field("OrderId", execution.OrderId)
      .Field("ConId", execution.ConId)
      .Field("Side", execution.Side)
      .Field("Shares", execution.Shares)
      .LocalField("Price", execution.Price)
      .Field("Time", execution.Time.toString(Qt::ISODate).toStdString())
      .Field("OrderRef", execution.OrderRef)
      .Field("Account", execution.Account)
      .Str();
}

}  // namespace vc::core
