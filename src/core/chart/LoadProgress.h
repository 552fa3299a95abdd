#pragma once

#include "core/chart/LoadStage.h"

namespace vc::core {

// The fraction of a load the shield's bar shows: each stage starts at its floor and approaches
// its ceiling with its time constant, so the bar moves fast at first, slows down and never passes
// 95 % before the data arrives. Stages other than 0 and 1 count as the history download. Pure.
namespace LoadProgress {

double Floor(int stage);
double Ceiling(int stage);
double TypicalSeconds(int stage);
// In [0, 0.95]; a negative or undefined time counts as 0.
double Fraction(int stage, double elapsed_seconds);

}  // namespace LoadProgress

}  // namespace vc::core
