#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "trades_on_chart" indicator, read by the chart renderer when it draws the trade
// marks of the trade journal; a new value holds the defaults.
struct TradesOnChartSettings {
  // draw the trades of simulated (paper) sessions
  bool ShowPaper = true;
  // draw the trades of real accounts
  bool ShowReal = true;
  // also draw the line from entry to exit and a dot at the exit
  bool ShowExit = true;
  // width and height of the triangle at a trade's entry, pixels
  int32_t ArrowSize = 14;
  // opacity of the entry-to-exit line, percent; values outside 0 to 100 act as the nearer bound
  int32_t LineOpacityPercent = 60;
  // colour of the marks of buys
  std::optional<std::string> BuyColor = "#ff3fb950";
  // colour of the marks of sells
  std::optional<std::string> SellColor = "#fff85149";
  // colour of the entry-to-exit line
  std::optional<std::string> LineColor = "#ff8b949e";

  static const FieldTable<TradesOnChartSettings>& Table();
  bool operator==(const TradesOnChartSettings& other) const;
};

std::string ToString(const TradesOnChartSettings& settings);

}  // namespace vc::core
