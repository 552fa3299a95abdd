#pragma once

#include "app/DiagnosticSwitches.h"

namespace vc::app {

// The process entry. A diagnostic switch with its arguments runs that mode and ends, without log,
// marker or window. Otherwise the windowed program runs: log, exception hooks, instance marker,
// rendering options, then the Qt application until its event loop ends.
class Program {
 public:
  // Returns the process exit code: the event loop's, or the diagnostic mode's.
  static int Main(int& argc, char** argv);
  // Opens the run log in the data folder's "logs" folder and routes exceptions that would end
  // the process to it. Failures to open the log propagate.
  static void StartLogging();

 private:
  static int RunDiagnostic(const DiagnosticCall& call, int& argc, char** argv);
  static int RunWindowed(int& argc, char** argv);
  static int RunApplication(int& argc, char** argv);
};

}  // namespace vc::app
