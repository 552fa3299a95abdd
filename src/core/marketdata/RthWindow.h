#pragma once

#include <QTimeZone>
#include <optional>
#include <string>

#include "core/util/TimeSpan.h"

namespace vc::core {

// Whether a moment lies inside a daily window of New York local time (09:30 to 16:00 unless
// told otherwise). Immutable.
class RthWindow {
 public:
  static constexpr const char* ZoneName = "America/New_York";

  RthWindow(const std::optional<std::string>& start_text,
            const std::optional<std::string>& end_text);

  // Throws ArgumentOutOfRangeError for a time outside the years 1 to 9999.
  bool Contains(double t) const;

  TimeSpan Start() const { return start_; }
  TimeSpan End() const { return end_; }

 private:
  QTimeZone zone_;
  TimeSpan start_;
  TimeSpan end_;
};

}  // namespace vc::core
