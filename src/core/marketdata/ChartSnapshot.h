#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/indicators/IndicatorOverlay.h"
#include "core/indicators/RangeProfile.h"
#include "core/marketdata/CandleList.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/CrtResult.h"
#include "core/structure/HudSnapshot.h"

namespace vc::core {

struct ChartSnapshot;
using ChartSnapshotPtr = std::shared_ptr<const ChartSnapshot>;

// One publication of a chart engine. Immutable and shared: any thread reads it without locks.
struct ChartSnapshot {
  int64_t Revision = 0;  // 1 for an engine's first publication; 0 for the empty snapshot
  InstrumentPtr Instrument;
  const vc::core::Timeframe* Timeframe = nullptr;
  CandleList Candles = CandleList::Empty();  // closed candles, then the forming one
  std::optional<double> LastPrice;
  std::optional<double> Bid;
  std::optional<double> Ask;
  int64_t DiscardedTicks = 0;  // refused since the last reset: their candle had closed
  std::vector<CrtResult> CrtResults;
  std::vector<IndicatorOverlay> Overlays;  // one per computed instance, in selection order
  std::optional<HudSnapshot> Hud;          // absent while there are no candles
  std::optional<std::vector<RangeProfileView>> RangeProfiles;  // absent only when empty
  int64_t HistoryLoads = 0;

  // RangeProfiles, or an empty list.
  const std::vector<RangeProfileView>& Ranges() const;

  // What an engine shows before its first publication.
  static ChartSnapshotPtr EmptyFor(InstrumentPtr instrument, const vc::core::Timeframe& timeframe);

  // Candles compare by identity, the instrument by value.
  bool operator==(const ChartSnapshot& other) const;
};

}  // namespace vc::core
