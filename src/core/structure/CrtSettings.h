#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "crt" indicator; a new value holds the defaults.
struct CrtSettings {
  int32_t LookbackBars = 100;  // newest candles examined; below 1 examines all
  double RiskRewardRatio = 1.5;
  bool TrendOnly = false;
  std::string RthStart = "09:30";  // New York time
  std::string RthEnd = "16:00";
  bool ShowPending = true;
  bool ShowInvalidated = false;
  bool ShowZones = true;
  bool ShowStats = true;
  bool ShowLabels = true;
  bool AlertOnEntry = true;

  static const FieldTable<CrtSettings>& Table();
  bool operator==(const CrtSettings& other) const;
};

std::string ToString(const CrtSettings& settings);

}  // namespace vc::core
