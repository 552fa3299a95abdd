/*
 * Turns ordinary bars into Heikin-Ashi bars in one forward pass; each open builds on the previous
 * output bar.
 */
#include "core/marketdata/HeikinAshi.h"

#include <algorithm>

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const HeikinAshiBar& bar) {
  return RecordText("HeikinAshiBar")
      .Field("Open", bar.Open)
      .Field("High", bar.High)
      .Field("Low", bar.Low)
      .Field("Close", bar.Close)
      .Str();
}

std::vector<HeikinAshiBar> HeikinAshi::Compute(std::span<const HeikinAshiBar> bars) {
  std::vector<HeikinAshiBar> out;
  out.reserve(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    const HeikinAshiBar& b = bars[i];
    const double ha_close = (b.Open + b.High + b.Low + b.Close) * 0.25;
    // An output bar with open 10 and close 12 makes the next open 11, whatever that bar's raw
    // open.
    const double ha_open =
        i == 0 ? (b.Open + b.Close) * 0.5 : (out[i - 1].Open + out[i - 1].Close) * 0.5;
    // The averaged open can lie outside the raw range, so high and low are widened to contain it.
    out.push_back(HeikinAshiBar{ha_open, std::max(b.High, std::max(ha_open, ha_close)),
                                std::min(b.Low, std::min(ha_open, ha_close)), ha_close});
  }
  return out;
}

}  // namespace vc::core
