#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/chart/FootprintLayout.h"
#include "core/marketdata/CandleList.h"

namespace vc::render {

// Everything that changes the picture of a closed candle column. The candle is held and
// compared by identity: the key keeps it alive, so its address is never reused while the key
// exists. Position is not in the key, only its phase within a device pixel: a picture is recorded
// at the column's top left and moved by whole device pixels when drawn, so scrolling and panning
// reuse it wherever the column lands at the same phase (always, when the column pitch and the row
// height are whole device pixels).
struct ColumnKey {
  core::FrozenCandlePtr Candle;
  double ColumnWidth = 0;
  double RowHeight = 0;
  bool ShowNumbers = false;
  bool ShowFootprint = false;
  bool FootprintMode = false;
  bool ShowCandlePointOfControl = false;
  // Device pixels per chart pixel of the painter: pictures are rasters, recorded at the
  // resolution they are shown at.
  double PixelScale = 1;
  // Where within a device pixel the column's top left lies, 0 to under 1 device pixel.
  double PhaseX = 0;
  double PhaseY = 0;

  bool operator==(const ColumnKey& other) const;
};

std::string ToString(const ColumnKey& key);

}  // namespace vc::render

template <>
struct std::hash<vc::render::ColumnKey> {
  size_t operator()(const vc::render::ColumnKey& key) const noexcept;
};
