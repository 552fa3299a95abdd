/*
 * Runs each diagnostic mode from its arguments to its exit code. A runner first turns the
 * arguments into a request, so a bad argument throws before any Qt application or probe starts.
 * Nothing is caught here: a failure leaves as an exception and success is the only code returned.
 * The Qt application objects live just for the length of the run, and no runner starts their event
 * loop itself.
 */
#include "app/DiagnosticModes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "VelmorinCharts.App/diagnostics/CrtBacktestProbe.h"
#include "VelmorinCharts.App/diagnostics/IbkrProbe.h"
#include "VelmorinCharts.App/diagnostics/SnapshotRenderer.h"
#include "app/DiagnosticRequests.h"

namespace vc::app {

int RunRenderPng(int& argc, char** argv, const std::vector<std::string>& arguments) {
  const RenderPngRequest request = RenderPngRequestFrom(arguments);
  // Headless unless told otherwise, so the mode runs without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QGuiApplication application(argc, argv);
  // The clock handed over gives seconds since the epoch with their fraction: 1500 ms count as 1.5.
  SnapshotRenderer::RenderSimulatedToPng(request.OutputPath, request.Width, request.Height, [] {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  });
  return EXIT_SUCCESS;
}

int RunIbkrProbe(int& argc, char** argv, const std::vector<std::string>& arguments) {
  const IbkrProbeRequest request = IbkrProbeRequestFrom(arguments);
  // The core application is enough for the probes, which therefore need no display.
  const QCoreApplication application(argc, argv);
  IbkrProbe::Run(request.ReportFile, request.Host, request.Port);
  return EXIT_SUCCESS;
}

int RunIbkrBackfillProbe(int& argc, char** argv, const std::vector<std::string>& arguments) {
  const IbkrBackfillProbeRequest request = IbkrBackfillProbeRequestFrom(arguments);
  const QCoreApplication application(argc, argv);
  IbkrProbe::RunBackfill(request.ReportFile, request.Host, request.Port, request.Minutes);
  return EXIT_SUCCESS;
}

int RunIbkrEngineProbe(int& argc, char** argv, const std::vector<std::string>& arguments) {
  const IbkrEngineProbeRequest request = IbkrEngineProbeRequestFrom(arguments);
  const QCoreApplication application(argc, argv);
  IbkrProbe::RunEngine(request.ReportFile, request.Host, request.Port);
  return EXIT_SUCCESS;
}

int RunCrtBacktest(int&, char**, const std::vector<std::string>& arguments) {
  const CrtBacktestRequest request = CrtBacktestRequestFrom(arguments);
  CrtBacktestProbe::Run(request.Symbol, request.TimeframeCode, request.Count, std::cout);
  // Pushes out the buffered results before the success code is returned.
  std::cout.flush();
  return EXIT_SUCCESS;
}

}  // namespace vc::app
