#pragma once

#include <cstdint>
#include <string_view>

#include "core/indicators/OscillatorIndicator.h"
#include "core/indicators/RsiSettings.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// Wilder's relative strength index of the closes in its own 0 to 100 panel.
class RsiIndicator final : public OscillatorIndicator<RsiSettings, RsiIndicator> {
 public:
  std::string_view Key() const override { return "rsi"; }
  std::string_view Title() const override { return "RSI"; }

  // The panel over all candles with the points from .. to; empty when to < 0.
  static OverlayPtr Build(Averages::Candles candles, const RsiSettings& settings, int64_t from,
                          int64_t to);
};

}  // namespace vc::core
