#pragma once

#include <string>
#include <vector>

namespace vc::app {

// Exit codes of a diagnostic mode beyond 0 (it ran) and 1 (it failed).
inline constexpr int kExitBadArgument = 2;

// The runners of the diagnostic switches (see DiagnosticSwitches). Each reads its request and
// runs it, ending with 0 once it returns.
int RunRenderPng(int& argc, char** argv, const std::vector<std::string>& arguments);
int RunIbkrProbe(int& argc, char** argv, const std::vector<std::string>& arguments);
int RunIbkrBackfillProbe(int& argc, char** argv, const std::vector<std::string>& arguments);
int RunIbkrEngineProbe(int& argc, char** argv, const std::vector<std::string>& arguments);
int RunCrtBacktest(int& argc, char** argv, const std::vector<std::string>& arguments);

}  // namespace vc::app
