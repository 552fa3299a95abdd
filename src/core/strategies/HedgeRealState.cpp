/*
 * Prints the hedge state as record text, joining the execution ids by hand into one bracketed
 * list.
 */
#include "core/strategies/HedgeRealState.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const HedgeRealState& state) {
  std::string executions;
  if (state.AppliedExecutions) {
    // No list leaves the text empty, while an empty list prints as "[]"; two ids a and b print as
    // "[a, b]".
    executions = "[";
    for (size_t i = 0; i < state.AppliedExecutions->size(); ++i) {
      if (i > 0) executions += ", ";
      executions += (*state.AppliedExecutions)[i];
    }
    executions += "]";
  }
  return RecordText("HedgeRealState")
      .Field("OpenContracts", state.OpenContracts)
      .Raw("AppliedExecutions", executions)
      .Str();
}

}  // namespace vc::core
