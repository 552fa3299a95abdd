#include "app/MeasurementSwitch.h"

#include <algorithm>

namespace vc::app {

bool MeasurementRequested(const std::vector<std::string>& arguments) {
  const auto found = std::find(arguments.begin(), arguments.end(), "--measure");
  return found != arguments.end() && arguments.end() - found > 3;
}

}  // namespace vc::app
