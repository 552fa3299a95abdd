#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "ema" and "sma" indicators; a new value holds the defaults.
struct MovingAverageSettings {
  // bars of the average; values below 1 act as 1
  int32_t Period = 20;
  // colour each piece of the line by its direction: RisingColor when the average does not fall from
  // one bar to the next, FallingColor when it falls
  bool ColorByDirection = true;
  // colour of rising or flat pieces when ColorByDirection is on
  std::optional<std::string> RisingColor = "#ff2f81f7";
  // colour of falling pieces when ColorByDirection is on
  std::optional<std::string> FallingColor = "#ffe5534b";
  // colour of the whole line when ColorByDirection is off
  std::optional<std::string> Color = "#ffe6edf3";
  // width of the line, pixels
  int32_t LineWidth = 2;

  static const FieldTable<MovingAverageSettings>& Table();
  bool operator==(const MovingAverageSettings& other) const;
};

std::string ToString(const MovingAverageSettings& settings);

}  // namespace vc::core
