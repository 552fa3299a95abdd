#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Timeframe.h"

namespace vc::ibkr {

// Receives one delivery of history candles, oldest first.
using HistoryHandler = std::function<void(std::vector<core::FootprintCandle>)>;

// The history of one side pane's timeframe.
struct SideHistory {
  const core::Timeframe* Timeframe = nullptr;
  // Shared so that a copy names the same receiver: equality compares it by identity.
  std::shared_ptr<const HistoryHandler> OnHistory;
  int HistoryDays = 0;

  // HistoryDays when it lies in 1..3650, else the timeframe's default depth.
  int EffectiveDays() const;

  bool operator==(const SideHistory& other) const;
};

// "SideHistory { Timeframe = ..., OnHistory = HistoryHandler, HistoryDays = 0, EffectiveDays = 5 }"
std::string ToString(const SideHistory& side);

}  // namespace vc::ibkr
