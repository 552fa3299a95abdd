#pragma once

#include <optional>

namespace vc::app {

// The splash's loading bar: a lit head with a fading trail of three squares sweeping over
// sixteen squares, one way in 1.3 s and back in another 1.3 s. Pure; no allocation.
class LoadingBar {
 public:
  static constexpr int Squares = 16;
  static constexpr double SweepSeconds = 1.3;
  static constexpr int TrailLength = 3;

  struct State {
    int Head = 0;
    bool MovingRight = true;
    bool operator==(const State&) const = default;
  };

  // Where the head is after that many seconds.
  static State At(double seconds);
  // The alpha (0 to 255) of the accent colour a square takes, or none for an idle square.
  static std::optional<int> Alpha(const State& state, int square);
};

}  // namespace vc::app
