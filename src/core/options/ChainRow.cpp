/*
 * Compares and prints the rows of a chain; a missing side equals only another missing side, not a
 * quote whose fields are all none.
 */
#include "core/options/ChainRow.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool ChainRow::operator==(const ChainRow& other) const {
  return SameDouble(Strike, other.Strike) && Call == other.Call && Put == other.Put;
}

std::string ToString(const ChainRow& row) {
  return RecordText("ChainRow")
      .Field("Strike", row.Strike)
      .Raw("Call", RecordValueText(row.Call))
      .Raw("Put", RecordValueText(row.Put))
      .Str();
}

}  // namespace vc::core
