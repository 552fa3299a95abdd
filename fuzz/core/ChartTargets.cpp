// The files of the charts: drawings, profile ranges, indicator lists, the trade journal and the
// tick tape day files of the replay.
#include <algorithm>
#include <cmath>
#include <exception>
#include <span>
#include <vector>

#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "core/drawings/DrawingStore.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/indicators/Indicator.h"
#include "core/indicators/RangeProfile.h"
#include "core/journal/TradeJournalFile.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/replay/CandleSeries.h"
#include "core/replay/TickTape.h"

namespace vc::core {
namespace {

VC_FUZZ_TARGET(Drawings) { DrawingStore::Load(fuzz::WriteInput(DrawingStore::FileName, bytes)); }

VC_FUZZ_TARGET(ProfileRanges) {
  RangeProfile::Load(fuzz::WriteInput(RangeProfile::RangesFileName, bytes));
}

// Five sessions of hourly ES candles with their footprints, swinging up and down; the last one
// forms.
const std::vector<FootprintCandle>& ChartOfFiveSessions() {
  static const std::vector<FootprintCandle> candles = [] {
    constexpr double kTick = 0.25;
    std::vector<FootprintCandle> made;
    for (int i = 0; i < 120; ++i) {
      const auto swing = [](int k) {
        return static_cast<int32_t>(std::lround(120 * std::sin(k / 6.0)));
      };
      const int32_t open = 20000 + swing(i);
      const int32_t close = 20000 + swing(i + 1);
      const int32_t low = std::min(open, close) - 1 - i % 5;
      const int32_t high = std::max(open, close) + 1 + i % 3;
      FootprintCandle candle(1.7e9 + 3600.0 * i, open * kTick, high * kTick, low * kTick,
                             close * kTick, kTick);
      for (int32_t ticks = low; ticks <= high; ++ticks) {
        candle.AddVolume(ticks, 1 + (ticks * 7 + i) % 13, true);
        candle.AddVolume(ticks, 1 + (ticks * 5 + i) % 11, false);
      }
      const TopTrade largest{close, 40.0 + i % 9, close >= open};
      candle.RegisterTrades(30, 200, std::span(&largest, 1));
      made.push_back(std::move(candle));
    }
    return made;
  }();
  return candles;
}

// A list as a chart reads it, then every instance computed over a chart as its engine does: a
// stored setting reaches the computations with whatever value the file gave it.
VC_FUZZ_TARGET(Indicators) {
  const ActiveIndicators list = ActiveIndicators::FromJson(bytes);
  const IndicatorInput input(ChartOfFiveSessions(), *Instruments::Get("ES"), Timeframes::H1);
  for (const ActiveIndicator& item : list.Items()) {
    const Indicator* indicator = list.Catalog().Find(item.Key);
    if (!indicator) continue;
    try {
      indicator->ComputeClosed(input, item.Settings);
      if (indicator->HasLivePart()) indicator->ComputeLive(input, item.Settings);
    } catch (const std::exception&) {
      // A refused setting: the next instance still computes.
    }
    indicator->Describe(item.Settings);
  }
}

VC_FUZZ_TARGET(TradeJournal) { TradeJournalFile::Write(TradeJournalFile::Parse(bytes)); }

// A day file as the replay reads it, then cut into candles as the back-test does.
VC_FUZZ_TARGET(TickTapeDay) {
  fuzz::WriteInput("ES_20250103.bin", bytes);
  const TickTape tape(fuzz::InputFolder(), "ES");
  for (const CalendarDate day : tape.Days()) {
    const std::optional<TickDay> ticks = tape.Read(day);
    if (!ticks) continue;
    ticks->FirstAtOrAfter(3'600'000);
    CandleSeries::BuildDay(*ticks, 60);
    CandleSeries::FromTicks(std::span(&*ticks, 1), 300, 0.25);
  }
}

}  // namespace
}  // namespace vc::core
