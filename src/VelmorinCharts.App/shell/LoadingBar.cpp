#include "VelmorinCharts.App/shell/LoadingBar.h"

#include <cmath>

#include "core/util/Rounding.h"

namespace vc::app {

LoadingBar::State LoadingBar::At(double seconds) {
  // A clock cannot run backwards; anything else starts the bar over.
  const double elapsed = seconds >= 0 && std::isfinite(seconds) ? seconds : 0.0;
  const double phase = std::fmod(elapsed / SweepSeconds, 2.0);
  const bool right = !(phase > 1.0);
  const double along = right ? phase : 2.0 - phase;
  return {static_cast<int>(core::RoundHalfEven(along * (Squares - 1))), right};
}

std::optional<int> LoadingBar::Alpha(const State& state, int square) {
  // How far behind the head the square lies.
  const int behind = state.MovingRight ? state.Head - square : square - state.Head;
  if (behind < 0 || behind > TrailLength) return std::nullopt;
  return static_cast<int>(core::RoundHalfEven((1.0 - 0.1875 * behind) * 255.0));
}

}  // namespace vc::app
