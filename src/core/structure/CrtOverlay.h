#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/chart/FootprintLayout.h"
#include "core/marketdata/CandleList.h"
#include "core/structure/CrtResult.h"
#include "core/structure/CrtSettings.h"

namespace vc::core {

// One CRT setup laid out in the chart's pixels for one frame. Every y is the centre of the price
// row of its level.
struct CrtBox {
  int32_t Direction = 0;  // 1 long, -1 short
  CrtStatus Status = CrtStatus::Pending;
  bool Closed = false;
  std::optional<CrtHit> Hit;
  double Left = 0;       // left edge of the setup's first drawn column
  double Right = 0;      // right edge of its last drawn column
  double SweepLeft = 0;  // left edge of the sweep candle's column, kept within the drawn span
  double RangeTop = 0;
  double RangeBottom = 0;
  double EntryY = 0;
  double StopY = 0;
  double TargetY = 0;

  bool operator==(const CrtBox& other) const;
};

std::string ToString(const CrtBox& box);

// Turns a snapshot's CRT results into boxes for one frame; the renderer fills and labels them.
class CrtOverlay {
 public:
  // The first index whose candle opens at or after `time`; the count when none does.
  static int32_t LowerBound(const CandleList& candles, double time);
  // One box per result that is shown (pending ones only with ShowPending, invalidated ones only
  // with ShowInvalidated) and overlaps the drawn columns, in the order of the results; each spans
  // from its range candle to the candle that finished it, or to the newest candle. Without
  // settings the defaults apply. Three binary searches per result, none per candle.
  static std::vector<CrtBox> Layout(std::span<const CrtResult> results, const CandleList& candles,
                                    const FootprintLayout& layout, const CrtSettings* settings);
};

}  // namespace vc::core
