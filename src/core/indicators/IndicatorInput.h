#pragma once

#include <optional>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/ListPrefix.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/HudSnapshot.h"

namespace vc::core {

// The one argument of every indicator computation: the chart's candles (the last one forming),
// a view of the closed ones, and what the chart shows. It refers to the caller's objects, which
// must outlive it; indicators read it and never keep it.
class IndicatorInput {
 public:
  using CandleVector = std::vector<FootprintCandle>;

  IndicatorInput(const CandleVector& candles, const class Instrument& instrument,
                 const class Timeframe& timeframe, std::optional<HudSnapshot> hud = std::nullopt)
      : candles_(&candles),
        closed_(candles, candles.empty() ? 0 : candles.size() - 1),
        instrument_(&instrument),
        timeframe_(&timeframe),
        hud_(std::move(hud)) {}

  const CandleVector& Candles() const { return *candles_; }
  // Every candle but the forming one, without a copy.
  const ListPrefix<CandleVector>& Closed() const { return closed_; }
  const class Instrument& Instrument() const { return *instrument_; }
  const class Timeframe& Timeframe() const { return *timeframe_; }
  const std::optional<HudSnapshot>& Hud() const { return hud_; }
  double TickSize() const { return instrument_->TickSize; }

 private:
  const CandleVector* candles_;
  ListPrefix<CandleVector> closed_;
  const class Instrument* instrument_;
  const class Timeframe* timeframe_;
  std::optional<HudSnapshot> hud_;
};

}  // namespace vc::core
