#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "adr" indicator; a new value holds the defaults.
struct AdrSettings {
  // number of previous days whose high-to-low ranges are averaged
  int32_t Days = 14;
  // the two levels of a day lie at its open plus and minus this percentage of the average range
  int32_t LevelPercent = 50;
  // hour of the day, UTC, at which an ADR day begins
  int32_t DayStartHourUtc = 0;
  // also draw the day's open
  bool ShowOpen = true;
  // colour of the lines
  std::optional<std::string> Color = "#fff2cc60";
  // width of the lines, pixels
  int32_t LineWidth = 1;

  static const FieldTable<AdrSettings>& Table();
  bool operator==(const AdrSettings& other) const;
};

std::string ToString(const AdrSettings& settings);

}  // namespace vc::core
