#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/indicators/IndicatorInput.h"
#include "core/indicators/IndicatorSettings.h"
#include "core/indicators/Overlay.h"

namespace vc::core {

// How often the live part of an indicator must be recomputed.
enum class LiveRefresh : int32_t {
  EveryPublish = 0,          // at every publication of the chart
  WhenLiveRangeChanges = 1,  // when the candle count, the forming candle's high or low, the
                             // settings or the history change
};

// The base of every indicator. Each concrete indicator is one shared, stateless object: several
// chart engines may call it at once, each on its own thread, so it keeps nothing between calls.
class Indicator {
 public:
  virtual ~Indicator() = default;

  virtual std::string_view Key() const = 0;
  virtual std::string_view Title() const = 0;  // Spanish display title
  virtual IndicatorSettings DefaultSettings() const = 0;
  virtual bool AllowsSeveral() const { return true; }
  // Settings of the n-th instance of the key, counted from 1.
  virtual IndicatorSettings NewInstanceSettings(int instance_number) const;
  // A short text of the main settings shown beside the title; empty shows nothing.
  virtual std::string Describe(const IndicatorSettings& settings) const;
  virtual bool HasLivePart() const { return false; }
  virtual enum LiveRefresh LiveRefresh() const { return LiveRefresh::EveryPublish; }

  // What the closed candles draw; may throw.
  virtual OverlayPtr ComputeClosed(const IndicatorInput& input,
                                   const IndicatorSettings& settings) const;
  // What belongs to the forming candle only; called only when HasLivePart; may throw.
  virtual OverlayPtr ComputeLive(const IndicatorInput& input,
                                 const IndicatorSettings& settings) const;
};

using IndicatorPtr = std::shared_ptr<const Indicator>;

}  // namespace vc::core
