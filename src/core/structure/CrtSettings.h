#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "crt" indicator; a new value holds the defaults.
struct CrtSettings {
  // last candles searched for setups (below 1: all); also the window of the tick back-test
  int32_t LookbackBars = 100;
  // smallest reward-to-risk ratio a setup must offer
  double RiskRewardRatio = 1.5;
  // only setups in the direction of the trend; the back-test counts only those
  bool TrendOnly = false;
  // start of the regular session, "HH:mm" New York time, which splits the back-test statistics; a
  // text that is not "HH:mm" counts as 09:30
  std::optional<std::string> RthStart = "09:30";
  // end of that session (exclusive), likewise; fallback 16:00; an end before the start spans
  // midnight
  std::optional<std::string> RthEnd = "16:00";
  // draw the setups still waiting for their entry
  bool ShowPending = true;
  // keep the invalidated setups on the chart
  bool ShowInvalidated = false;
  // draw the risk and reward zones
  bool ShowZones = true;
  // show the back-test statistics box
  bool ShowStats = true;
  // draw the setup labels
  bool ShowLabels = true;
  // alert when a setup's entry is reached
  bool AlertOnEntry = true;

  static const FieldTable<CrtSettings>& Table();
  bool operator==(const CrtSettings& other) const;
};

std::string ToString(const CrtSettings& settings);

}  // namespace vc::core
