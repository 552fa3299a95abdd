#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/util/DayStamp.h"

namespace vc::core {

// One expiration the user can choose.
struct ExpiryChoice {
  std::string Code;          // the eight-character "yyyyMMdd" code
  CalendarDate Date{};       // the day of the code
  int32_t DaysToExpiry = 0;  // calendar days from today; 0 on the expiration day

  // "19/12/25 · 4 d"; not part of equality.
  std::string Label() const;

  bool operator==(const ExpiryChoice& other) const;
};

std::string ToString(const ExpiryChoice& choice);

namespace OptionExpiries {

// The readable codes that fall on today or later, each code once, by date.
std::vector<ExpiryChoice> Upcoming(std::span<const std::string> codes, CalendarDate today);

}  // namespace OptionExpiries

}  // namespace vc::core
