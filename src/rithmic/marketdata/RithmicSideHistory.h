#pragma once

#include <functional>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Timeframe.h"

namespace vc::rithmic {

// Receives the candles of one history delivery, on a pool thread.
using RithmicHistoryCallback = std::function<void(std::vector<core::FootprintCandle>)>;

// One side timeframe whose history a chart feed loads after its main one. Holds a callback, so
// it has no value equality.
struct RithmicSideHistory {
  const core::Timeframe* Timeframe = nullptr;
  RithmicHistoryCallback OnHistory;
  int HistoryDays = 0;

  // HistoryDays when it lies in 1..3650, else the timeframe's default depth.
  int EffectiveDays() const {
    return core::Timeframes::EffectiveHistoryDays(*Timeframe, HistoryDays);
  }
};

}  // namespace vc::rithmic
