#include "rithmic/plant/RithmicTiming.h"

#include <algorithm>
#include <cmath>

namespace vc::rithmic {

using std::chrono::milliseconds;

milliseconds ReconnectDelay(const RithmicTiming& timing, int attempt) {
  const auto steps = std::max(attempt, 1);
  // Compared before multiplying, so a very long run of attempts cannot overflow.
  if (timing.ReconnectStep.count() > 0 &&
      steps >= timing.ReconnectMaxDelay.count() / timing.ReconnectStep.count()) {
    return timing.ReconnectMaxDelay;
  }
  return std::min(timing.ReconnectStep * steps, timing.ReconnectMaxDelay);
}

milliseconds NextHeartbeatInterval(milliseconds current, std::optional<double> server_seconds) {
  // An interval of days is as good as none; capping it keeps the conversion in range.
  constexpr double kLongest = 24 * 3600;
  if (!server_seconds || !(*server_seconds > 1.0)) return current;
  return milliseconds(std::llround(std::min(*server_seconds, kLongest) * 1000));
}

milliseconds HeartbeatPeriod(milliseconds interval) {
  return std::max(interval - std::chrono::seconds(1), milliseconds(std::chrono::seconds(1)));
}

}  // namespace vc::rithmic
