#pragma once

#include <optional>
#include <string>

namespace vc::render {

// The volume-profile range the user is marking, handed to a frame while it is being marked.
struct PendingRange {
  double StartTime = 0;            // Unix seconds: open time of the first marked candle
  std::optional<double> PointerX;  // the pointer's x in pixels; absent while off the chart

  bool operator==(const PendingRange& other) const;
};

std::string ToString(const PendingRange& range);

}  // namespace vc::render
