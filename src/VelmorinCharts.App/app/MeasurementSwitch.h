#pragma once

#include <string>
#include <vector>

namespace vc::app {

// Whether the command line asks for the UI performance measurement: "--measure" followed by at
// least three arguments (window count, seconds, report file). With fewer the normal start runs.
bool MeasurementRequested(const std::vector<std::string>& arguments);

}  // namespace vc::app
