#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart/FootprintLayout.h"
#include "core/chart/TradingOverlay.h"
#include "core/drawings/DrawingsOverlay.h"
#include "core/market/MacroEvent.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/options/GammaOverlay.h"
#include "core/settings/ChartStyle.h"
#include "render/FrameInputs.h"

namespace vc::core {
class ChartEngine;
}  // namespace vc::core

namespace vc::render {
class FootprintRenderer;
}  // namespace vc::render

namespace vc::app {

// The trading lines, drawings and macro events of the "-operativa" image.
struct SnapshotOperations {
  std::shared_ptr<const core::TradingOverlay> TradingLines;
  core::DrawingsOverlay Drawings;
  core::MacroEventList MacroEvents;
};

// The --render-png mode: a chart engine fed with seeded simulated ES ticks, drawn by the chart
// renderer onto images in fifteen configurations, each written as a PNG file beside the given
// path, with a progress trace in the private temporary folder. No window and no log; it needs a
// QGuiApplication for the fonts. Every error propagates: the images and trace lines written
// before it stay.
class SnapshotRenderer {
 public:
  // The current time in Unix seconds. It fixes every time of a run: the end of the seeded ticks,
  // the engine's HUD, the renderer's bar timer and gamma box, and the synthetic gamma levels.
  // Read on the engine's thread as well.
  using Clock = std::function<double()>;

  static constexpr std::string_view TraceFileName = "kvx-render-debug.txt";
  static constexpr int Seed = 3;
  static constexpr int SeededCandles = 60;
  static constexpr int TicksPerCandle = 900;

  // Writes the fifteen images for the path (the first under the path itself, the others under
  // its stem with a suffix and ".png") and appends the trace.
  static void RenderSimulatedToPng(const std::string& path, int width, int height,
                                   const Clock& clock);
  // The trace file: TraceFileName in the private temporary folder.
  static std::string TracePath();
  // The path without its file extension; the path itself when its file name has none.
  static std::string Stem(const std::string& path);

  // Gamma levels of a made-up SPX chain, strikes 5 points apart, around the snapshot's price (see
  // PriceOf) less the default fair-value basis, expiring three days after now; its settings take
  // the call wall from spot up and the put wall from one strike below, and show the strike
  // profile, so that the levels fall within the footprint view.
  static core::GammaOverlay SyntheticGamma(const core::ChartSnapshot& snapshot, double now);
  // Four trading lines, four drawings and two macro events around the snapshot's price. Needs
  // eight candles.
  static SnapshotOperations SyntheticOperations(const core::ChartSnapshot& snapshot);
  // The snapshot's last price, or its last candle's close without one. Throws
  // InvalidOperationError when it has neither.
  static double PriceOf(const core::ChartSnapshot& snapshot);
  // Candle -k: the k-th from the end, candle -1 being the last. Throws ArgumentOutOfRangeError
  // when the snapshot has fewer than k candles.
  static const core::FrozenCandle& CandleFromEnd(const core::ChartSnapshot& snapshot, int32_t k);

 private:
  SnapshotRenderer(Clock clock, int width, int height);

  // The images after the first eight, each from the engine's state at that point.
  void RenderTrades(const core::ChartSnapshot& snapshot, const core::Instrument& instrument,
                    const std::string& file) const;
  void RenderEase(core::ChartEngine& engine, const core::Instrument& instrument,
                  const std::string& file) const;
  void RenderRangeProfile(core::ChartEngine& engine, const core::ChartSnapshot& snapshot,
                          const core::Instrument& instrument, const std::string& file) const;
  void RenderStyled(core::ChartEngine& engine, const core::Instrument& instrument,
                    const std::string& file, core::ChartStyle style,
                    const std::vector<std::string_view>& keys) const;

  // The layout of a frame at the zoom; throws when the snapshot leaves nothing to draw.
  core::FootprintLayout LayoutFor(const core::ChartSnapshot& snapshot, double tick_size,
                                  double zoom, bool auto_fit, int oscillator_panels) const;
  // Draws the frame twice onto a new image, the second time with the closed columns from the
  // renderer's cache, and writes it as PNG to the file, replacing it.
  void DrawAndWrite(render::FootprintRenderer& renderer, const core::ChartSnapshot& snapshot,
                    const core::FootprintLayout& layout, const render::FrameInputs& inputs,
                    const std::string& file) const;
  // A renderer on the run's clock.
  std::unique_ptr<render::FootprintRenderer> NewRenderer() const;

  Clock clock_;
  int width_;
  int height_;
};

}  // namespace vc::app
