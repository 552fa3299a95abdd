#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/chart/ChartRect.h"
#include "core/chart/CrosshairInfo.h"
#include "core/drawings/DrawingsOverlay.h"
#include "core/structure/CrtSettings.h"
#include "render/PendingRange.h"

namespace vc::core {
// Defined with the steps that draw them; a frame only carries them through.
struct TradingOverlay;
struct TradesOverlay;
struct MacroEvent;
struct GammaOverlay;
struct BarTimerSettings;
struct CrtStatsHud;
}  // namespace vc::core

namespace vc::render {

// What one frame draws besides the snapshot and the layout: the tools' state, each absent when
// the chart has none. Immutable once handed to FootprintRenderer::Render; shared inputs are
// never changed after they are made, so a frame may be drawn on another thread.
struct FrameInputs {
  std::optional<core::CrosshairInfo> Crosshair;
  std::optional<render::PendingRange> PendingRange;
  std::optional<core::DrawingsOverlay> Drawings;
  std::shared_ptr<const core::TradingOverlay> TradingLines;
  std::shared_ptr<const std::vector<core::MacroEvent>> MacroEvents;
  std::shared_ptr<const core::TradesOverlay> Trades;
  std::optional<core::CrtSettings> Crt;  // the defaults are drawn when absent
  std::shared_ptr<const core::GammaOverlay> Gamma;
  std::shared_ptr<const core::BarTimerSettings> BarTimer;  // no timer when absent
  std::shared_ptr<const core::CrtStatsHud> CrtStatistics;  // no box when absent
  // The chart receives no live data: the bar timer then shows "--:--".
  bool NoLiveData = false;
  // Where the chart's own widgets (its indicator legend) cover it: the HUD keeps clear of them.
  std::vector<core::ChartRect> CoveredAreas;
};

}  // namespace vc::render
