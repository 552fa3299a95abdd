/*
 * Turns a loading stage and the seconds spent in it into a bar fraction, using three per-stage
 * tables that Fraction combines.
 */
#include "core/chart/LoadProgress.h"

#include <cmath>

namespace vc::core::LoadProgress {

double Floor(int stage) {
  switch (static_cast<LoadStage>(stage)) {
    case LoadStage::WaitingForConnection:
      return 0;
    case LoadStage::ResolvingContract:
      return 0.15;
    default:
      return 0.35;
  }
}

// Each ceiling equals the next stage's floor, so the bar does not step back when the stage
// advances.
double Ceiling(int stage) {
  switch (static_cast<LoadStage>(stage)) {
    case LoadStage::WaitingForConnection:
      return 0.15;
    case LoadStage::ResolvingContract:
      return 0.35;
    default:
      return 0.95;
  }
}

double TypicalSeconds(int stage) {
  switch (static_cast<LoadStage>(stage)) {
    case LoadStage::WaitingForConnection:
      return 3;
    case LoadStage::ResolvingContract:
      return 2;
    default:
      return 8;
  }
}

double Fraction(int stage, double elapsed_seconds) {
  const double t = elapsed_seconds > 0 ? elapsed_seconds : 0;
  const double start = Floor(stage);
  // After one time constant about 63 % of the stage's span is covered: stage 1 at 2 s gives 0.15 +
  // 0.2 * 0.632 = 0.276.
  return start + (Ceiling(stage) - start) * (1 - std::exp(-t / TypicalSeconds(stage)));
}

}  // namespace vc::core::LoadProgress
