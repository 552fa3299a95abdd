#include "app/DiagnosticModes.h"

#include <cstdio>
#include <string_view>

#include "app/DiagnosticRequests.h"

namespace vc::app {
namespace {

int ModeNotAvailable(std::string_view mode) {
  std::fprintf(stderr,
               "El modo de diagnóstico %.*s todavía no está disponible en esta versión de "
               "VelmorinCharts.\n",
               static_cast<int>(mode.size()), mode.data());
  return kExitModeNotAvailable;
}

}  // namespace

int RunRenderPng(int&, char**, const std::vector<std::string>& arguments) {
  [[maybe_unused]] const RenderPngRequest request = RenderPngRequestFrom(arguments);
  return ModeNotAvailable("--render-png");
}

int RunIbkrProbe(int&, char**, const std::vector<std::string>& arguments) {
  [[maybe_unused]] const IbkrProbeRequest request = IbkrProbeRequestFrom(arguments);
  return ModeNotAvailable("--ibkr-probe");
}

int RunIbkrBackfillProbe(int&, char**, const std::vector<std::string>& arguments) {
  [[maybe_unused]] const IbkrBackfillProbeRequest request = IbkrBackfillProbeRequestFrom(arguments);
  return ModeNotAvailable("--ibkr-backfill-probe");
}

int RunIbkrEngineProbe(int&, char**, const std::vector<std::string>& arguments) {
  [[maybe_unused]] const IbkrEngineProbeRequest request = IbkrEngineProbeRequestFrom(arguments);
  return ModeNotAvailable("--ibkr-engine-probe");
}

int RunCrtBacktest(int&, char**, const std::vector<std::string>& arguments) {
  [[maybe_unused]] const CrtBacktestRequest request = CrtBacktestRequestFrom(arguments);
  return ModeNotAvailable("--crt-backtest");
}

}  // namespace vc::app
