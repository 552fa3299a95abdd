// The files of the charts: drawings, profile ranges, indicator lists, the trade journal and the
// tick tape day files of the replay.
#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "core/drawings/DrawingStore.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/indicators/RangeProfile.h"
#include "core/journal/TradeJournalFile.h"
#include "core/replay/CandleSeries.h"
#include "core/replay/TickTape.h"

namespace vc::core {
namespace {

VC_FUZZ_TARGET(Drawings) { DrawingStore::Load(fuzz::WriteInput(DrawingStore::FileName, bytes)); }

VC_FUZZ_TARGET(ProfileRanges) {
  RangeProfile::Load(fuzz::WriteInput(RangeProfile::RangesFileName, bytes));
}

VC_FUZZ_TARGET(Indicators) { ActiveIndicators::FromJson(bytes); }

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
