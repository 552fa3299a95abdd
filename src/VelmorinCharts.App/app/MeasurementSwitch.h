#pragma once

#include <string>
#include <vector>

namespace vc::app {

// Whether the command line asks for the UI performance measurement: "--measure" followed by at
// least three arguments (window count, seconds, report file). With fewer the normal start runs.
bool MeasurementRequested(const std::vector<std::string>& arguments);

// What the measurement is asked to do.
struct MeasurementRequest {
  int Windows = 0;
  double Seconds = 0;  // as the user's locale writes it
  std::string ReportFile;
  bool operator==(const MeasurementRequest&) const = default;
};

// The three arguments after "--measure" (MeasurementRequested must hold). Throws
// DiagnosticArgumentError for a window count below 1 or seconds that are not a positive number.
MeasurementRequest MeasurementRequestFrom(const std::vector<std::string>& arguments);

}  // namespace vc::app
