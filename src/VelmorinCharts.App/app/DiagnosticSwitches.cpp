/*
 * Holds the table of diagnostic switches and matches a command line against it, giving the row to
 * run and the arguments to hand to its runner.
 */
#include "app/DiagnosticSwitches.h"

#include <algorithm>
#include <array>

#include "app/DiagnosticModes.h"

namespace vc::app {

std::span<const DiagnosticSwitch> DiagnosticSwitches() {
  static constexpr std::array<DiagnosticSwitch, 5> kTable{{
      {"--render-png", 1, 0, &RunRenderPng},
      {"--ibkr-probe", 1, 2, &RunIbkrProbe},
      {"--ibkr-backfill-probe", 1, 1, &RunIbkrBackfillProbe},
      {"--ibkr-engine-probe", 1, 0, &RunIbkrEngineProbe},
      {"--crt-backtest", 3, 0, &RunCrtBacktest},
  }};
  return kTable;
}

std::optional<DiagnosticCall> FindDiagnostic(std::span<const DiagnosticSwitch> table,
                                             const std::vector<std::string>& arguments) {
  for (const DiagnosticSwitch& row : table) {
    const auto found = std::find(arguments.begin(), arguments.end(), row.Name);
    if (found == arguments.end()) continue;
    const auto following = static_cast<size_t>(arguments.end() - found - 1);
    // A switch with too few arguments is passed over, not refused: "--crt-backtest" followed by
    // two is skipped and the later rows are still tried.
    if (following < static_cast<size_t>(row.RequiredArguments)) continue;
    // With five arguments after "--ibkr-probe", min(5, 1 + 2) hands over three.
    const size_t taken =
        std::min(following, static_cast<size_t>(row.RequiredArguments + row.OptionalArguments));
    return DiagnosticCall{&row, std::vector<std::string>(found + 1, found + 1 + taken)};
  }
  return std::nullopt;
}

}  // namespace vc::app
