#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vc::app {

// Runs one diagnostic mode and returns the process exit code. argc and argv are the process's,
// for a mode that needs an application object; arguments are those that followed its switch.
using DiagnosticRunner = int (*)(int& argc, char** argv, const std::vector<std::string>& arguments);

// One diagnostic switch of the command line. A switch counts only when at least
// RequiredArguments follow it; up to OptionalArguments more are handed over when present.
struct DiagnosticSwitch {
  std::string_view Name;
  int RequiredArguments = 0;
  int OptionalArguments = 0;
  DiagnosticRunner Run = nullptr;
};

// The diagnostic switches in the order they are tested.
std::span<const DiagnosticSwitch> DiagnosticSwitches();

// The diagnostic a command line asks for: its row and the arguments after the switch.
struct DiagnosticCall {
  const DiagnosticSwitch* Row = nullptr;
  std::vector<std::string> Arguments;
};

// Tests the rows in order; the first whose switch occurs (exact, case-sensitive; its first
// occurrence counts) with its required arguments after it wins. None: the windowed program
// starts. arguments excludes the program name.
std::optional<DiagnosticCall> FindDiagnostic(std::span<const DiagnosticSwitch> table,
                                             const std::vector<std::string>& arguments);

}  // namespace vc::app
