/*
 * Builds the snapshot for an instrument and timeframe that have nothing published yet, gives
 * readers the range profiles as a plain list, and decides when two snapshots are equal.
 */
#include "core/marketdata/ChartSnapshot.h"

#include "core/util/Rounding.h"

namespace vc::core {

const std::vector<RangeProfileView>& ChartSnapshot::Ranges() const {
  // Static, so the reference returned for absent profiles outlives the call. The other reference
  // points into the snapshot, which the caller must keep alive.
  static const std::vector<RangeProfileView> none;
  return RangeProfiles ? *RangeProfiles : none;
}

ChartSnapshotPtr ChartSnapshot::EmptyFor(InstrumentPtr instrument,
                                         const vc::core::Timeframe& timeframe) {
  auto snapshot = std::make_shared<ChartSnapshot>();
  snapshot->Instrument = std::move(instrument);
  // Only the address is kept: the timeframe must outlive the snapshot.
  snapshot->Timeframe = &timeframe;
  return snapshot;
}

bool ChartSnapshot::operator==(const ChartSnapshot& other) const {
  // Identity settles two nulls; values are read only when both pointers are set.
  const bool same_instrument = Instrument == other.Instrument ||
                               (Instrument && other.Instrument && *Instrument == *other.Instrument);
  const bool same_timeframe = Timeframe == other.Timeframe ||
                              (Timeframe && other.Timeframe && *Timeframe == *other.Timeframe);
  return Revision == other.Revision && same_instrument && same_timeframe &&
         Candles == other.Candles && SameOptionalDouble(LastPrice, other.LastPrice) &&
         SameOptionalDouble(Bid, other.Bid) && SameOptionalDouble(Ask, other.Ask) &&
         DiscardedTicks == other.DiscardedTicks && CrtResults == other.CrtResults &&
         Overlays == other.Overlays && Hud == other.Hud && RangeProfiles == other.RangeProfiles &&
         HistoryLoads == other.HistoryLoads;
}

}  // namespace vc::core
