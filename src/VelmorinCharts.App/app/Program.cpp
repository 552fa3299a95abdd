/*
 * Decides at process start between one diagnostic mode and the windowed program, and turns the
 * outcome of either into an exit code. The windowed path nests three steps: signal handlers and
 * log first, then the instance marker, then the Qt application with its theme, signal listener and
 * main object. What the outer steps set up is undone after the inner one has returned or thrown.
 */
#include "app/Program.h"

#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "VelmorinCharts.App/Styles/Theme.h"
#include "VelmorinCharts.App/connections/KeyringPasswordProtector.h"
#include "app/App.h"
#include "app/DiagnosticModes.h"
#include "app/DiagnosticRequests.h"
#include "app/GuardedApplication.h"
#include "app/RenderingOptions.h"
#include "app/TerminationSignals.h"
#include "core/app/InstanceMarker.h"
#include "core/marketdata/Timeframe.h"
#include "core/util/AppLog.h"
#include "core/util/DataFolder.h"
#include "core/util/ExceptionText.h"
#include "core/util/RunLogFiles.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

using core::AppLog;

int Program::Main(int& argc, char** argv) {
  // min(argc, 1) skips the program name yet keeps the range valid when argc is 0, where argv + 1
  // would start past the end.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (const auto call = FindDiagnostic(DiagnosticSwitches(), arguments)) {
    return RunDiagnostic(*call, argc, argv);
  }
  return RunWindowed(argc, argv);
}

void Program::StartLogging() {
  // The log is configured before the terminate handler is installed, since that handler reports to
  // it.
  AppLog::Configure(core::RunLogFiles::FolderIn(core::DataFolder()));
  core::InstallTerminateHandler();
}

int Program::RunDiagnostic(const DiagnosticCall& call, int& argc, char** argv) {
  const std::string mode(call.Row->Name);
  // Checked before the mode runs, so a time zone problem ends it with its own text and not as a
  // failure inside the mode.
  if (const auto problem = core::Timeframe::ExchangeTimeZoneProblem()) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return EXIT_FAILURE;
  }
  try {
    return call.Row->Run(argc, argv, call.Arguments);
  } catch (const DiagnosticArgumentError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    // A separate exit code lets a calling script tell an unusable argument from a mode that failed
    // while running.
    return kExitBadArgument;
  } catch (...) {
    const std::string text = core::ExceptionFullText(std::current_exception());
    std::fprintf(stderr, "El modo de diagnóstico %s falló: %s\n", mode.c_str(), text.c_str());
    return EXIT_FAILURE;
  }
}

int Program::RunWindowed(int& argc, char** argv) {
  // First, so that a signal arriving at any later point still ends the program cleanly.
  const bool signals_ready = TerminationSignals::Install();
  try {
    StartLogging();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "VelmorinCharts no pudo abrir su registro: %s\n", error.what());
    return EXIT_FAILURE;
  }
  // Held back until here because the log was not open yet when Install failed; the program goes on
  // without the handlers.
  if (!signals_ready) AppLog::Warning("No se pudo preparar la escucha de señales de cierre");
  core::InstanceMarker::Hold();
  // Stays at failure when RunApplication throws before it can assign a result.
  int exit_code = EXIT_FAILURE;
  try {
    exit_code = RunApplication(argc, argv);
  } catch (...) {
    // The process ends with a failure status, as it would have with the exception, but only
    // after the marker is released and the log closed below.
    const std::exception_ptr error = std::current_exception();
    AppLog::Uncaught(core::UncaughtWhere::Start, error);
    std::fprintf(stderr, "VelmorinCharts no pudo arrancar: %s\n",
                 core::ExceptionFullText(error).c_str());
  }
  // The marker goes before the log closes, and the closing line must be written before Shutdown.
  core::InstanceMarker::Release();
  AppLog::Info("Cierre de VelmorinCharts");
  AppLog::Shutdown();
  return exit_code;
}

int Program::RunApplication(int& argc, char** argv) {
  const RenderingOptions rendering = RenderingOptionsFromEnvironment();
  ApplyRenderingOptions(rendering);
  AppLog::Info(DescribeRenderingOptions(rendering));
  GuardedApplication application(argc, argv);
  Theme::Apply(application);
  TerminationSignals* termination = TerminationSignals::Listen(&application);
  if (const auto problem = core::Timeframe::ExchangeTimeZoneProblem()) {
    AppLog::Error(*problem);
    std::fprintf(stderr, "%s\n", problem->c_str());
    QMessageBox::critical(nullptr, QStringLiteral("VelmorinCharts"),
                          QString::fromStdString(*problem));
    return EXIT_FAILURE;
  }
  // Declared after the application object, so it is destroyed before it on each way out of this
  // function.
  App app({}, [] { return KeyringPasswordProtector::ForThisSystemAsync(); });
  if (termination != nullptr) {
    QObject::connect(termination, &TerminationSignals::Received, &app, &App::OnShutdownRequested);
  }
  app.Launch();
  // Ending the loop before it runs does nothing, so a signal already handled must stop it here.
  if (TerminationSignals::Requested()) return EXIT_SUCCESS;
  return application.exec();
}

}  // namespace vc::app
