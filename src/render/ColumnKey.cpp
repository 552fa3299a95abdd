/*
 * Gives ColumnKey its equality, its text form and its hash. Equality and hash cover the same
 * fields and must be kept in step, because a hash map of pictures uses both to find an entry.
 */
#include "render/ColumnKey.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::render {

bool ColumnKey::operator==(const ColumnKey& other) const {
  // A new field that changes the picture must be compared here, or a lookup returns a picture
  // recorded for another state.
  return Candle == other.Candle && core::SameDouble(ColumnWidth, other.ColumnWidth) &&
         core::SameDouble(RowHeight, other.RowHeight) && ShowNumbers == other.ShowNumbers &&
         ShowFootprint == other.ShowFootprint && FootprintMode == other.FootprintMode &&
         ShowCandlePointOfControl == other.ShowCandlePointOfControl &&
         core::SameDouble(PixelScale, other.PixelScale) && core::SameDouble(PhaseX, other.PhaseX) &&
         core::SameDouble(PhaseY, other.PhaseY);
}

std::string ToString(const ColumnKey& key) {
  // A key without a candle is written with an empty text, so the null pointer is not dereferenced.
  return core::RecordText("ColumnKey")
      .Raw("Candle", key.Candle
                         ? "FrozenCandle@" + core::NumberFormat::General(key.Candle->OpenTime)
                         : std::string())
      .Field("ColumnWidth", key.ColumnWidth)
      .Field("RowHeight", key.RowHeight)
      .Field("ShowNumbers", key.ShowNumbers)
      .Field("ShowFootprint", key.ShowFootprint)
      .Field("FootprintMode", key.FootprintMode)
      .Field("ShowCandlePointOfControl", key.ShowCandlePointOfControl)
      .Field("PixelScale", key.PixelScale)
      .Field("PhaseX", key.PhaseX)
      .Field("PhaseY", key.PhaseY)
      .Str();
}

}  // namespace vc::render

size_t std::hash<vc::render::ColumnKey>::operator()(
    const vc::render::ColumnKey& key) const noexcept {
  // Hashes the candle's address, matching the pointer comparison in operator==.
  size_t seed = std::hash<const void*>()(key.Candle.get());
  auto mix = [&seed](size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  mix(std::hash<double>()(key.ColumnWidth));
  mix(std::hash<double>()(key.RowHeight));
  mix(std::hash<double>()(key.PixelScale));
  mix(std::hash<double>()(key.PhaseX));
  mix(std::hash<double>()(key.PhaseY));
  // Each flag has its own bit, so different combinations give different values: ShowNumbers with
  // FootprintMode gives 1 + 4 = 5.
  mix((key.ShowNumbers ? 1u : 0u) | (key.ShowFootprint ? 2u : 0u) | (key.FootprintMode ? 4u : 0u) |
      (key.ShowCandlePointOfControl ? 8u : 0u));
  return seed;
}
