#pragma once

#include <functional>
#include <string>

#include "core/util/Rounding.h"

namespace vc::core {

// One progress report of a back-test step: a Spanish text shown as is and how far the step is,
// from 0 to 1.
struct ReplayProgress {
  std::string Message;
  double Fraction = 0;

  bool operator==(const ReplayProgress& other) const {
    return Message == other.Message && SameDouble(Fraction, other.Fraction);
  }
};

std::string ToString(const ReplayProgress& progress);

// Receives reports on the worker threads that make them; an empty function takes none.
using ReplayProgressSink = std::function<void(const ReplayProgress&)>;

}  // namespace vc::core
