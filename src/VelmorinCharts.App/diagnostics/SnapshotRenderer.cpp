/*
 * Feeds a chart engine with seeded ticks, draws its snapshots off screen and writes them as PNG
 * files. RenderSimulatedToPng drives the run in a fixed order: the table of loop images and the
 * trades image use one first snapshot, while the later images change the engine's settings and
 * flush it for a new one. Each image gets its own layout and its own renderer and ends in
 * DrawAndWrite. The engine is shared between the steps, so what one step leaves set in it reaches
 * the next. Errors are thrown and end the run at that point.
 */
#include "VelmorinCharts.App/diagnostics/SnapshotRenderer.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFuture>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/chart/ChartGeometry.h"
#include "core/chart/ChartView.h"
#include "core/chart/Crosshair.h"
#include "core/chart/OverlayProjection.h"
#include "core/chart/TradesOverlay.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/OscillatorPanels.h"
#include "core/indicators/RangeProfile.h"
#include "core/journal/ClosedTrade.h"
#include "core/journal/TradeMarks.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "core/util/DataFolder.h"
#include "core/util/Errors.h"
#include "core/util/FileStreams.h"
#include "render/FootprintRenderer.h"

namespace vc::app {
namespace {

using core::ChartEngine;
using core::ChartSnapshot;
using core::ChartSnapshotPtr;

constexpr double FootprintZoom = 1.2;
constexpr double CandleZoom = 0.2;
constexpr double RampZoom = 0.3;
constexpr double StyledZoom = 0.6;
constexpr double CrosshairXShare = 0.6;  // of the layout's AxisLeft
constexpr double CrosshairYShare = 0.4;  // of its PlotHeight
constexpr double TradePointValue = 50;
// Distance in points from the exit candle's close to the exit price: added for the long trade and
// subtracted for the short one.
constexpr double TradeExitPoints = 6;

// Plain and OrderMode place the crosshair at the same spot; OrderMode only sets a flag on it.
enum class CrosshairKind { None, Plain, OrderMode };
enum class Extra { None, BarTimer, Gamma, Operations };

// One of the images drawn from the first snapshot, in the order they are written.
struct LoopImage {
  std::string_view Suffix;  // empty: the given path itself
  double Zoom = FootprintZoom;
  bool AutoFit = true;
  CrosshairKind Crosshair = CrosshairKind::Plain;
  Extra Content = Extra::None;
  // When set, the renderer also leaves footprint mode.
  bool CandlePointOfControl = false;
};

// Values are positional, in the field order of LoopImage, so a new field must be added to the rows
// in the same place. The row order is also the order of the files and of their trace lines.
constexpr LoopImage LoopImages[] = {
    {"", FootprintZoom, true, CrosshairKind::None, Extra::None, false},
    {"-numeros", FootprintZoom, false, CrosshairKind::Plain, Extra::None, false},
    {"-modo-orden", FootprintZoom, false, CrosshairKind::OrderMode, Extra::BarTimer, false},
    {"-gamma", FootprintZoom, true, CrosshairKind::Plain, Extra::Gamma, false},
    {"-velas", CandleZoom, true, CrosshairKind::Plain, Extra::None, false},
    {"-rampa", RampZoom, true, CrosshairKind::Plain, Extra::None, false},
    {"-operativa", FootprintZoom, true, CrosshairKind::Plain, Extra::Operations, false},
    {"-velas-poc", StyledZoom, true, CrosshairKind::Plain, Extra::None, true},
};

// What the engine computes while no image asks for indicators: CRT setups only.
core::ChartIndicators CrtOnly() {
  core::ChartIndicators state;
  state.CrtEnabled = true;
  state.CrtRiskReward = 1.5;
  state.CrtLookbackBars = 100;
  state.CrtTrendOnly = false;
  return state;
}

// CRT off and the catalog's default instance of each key, in order.
core::ChartIndicators IndicatorsOf(const std::vector<std::string_view>& keys) {
  // Starting from CrtOnly keeps the other CRT values the same in both states; only the enabled
  // flag differs.
  core::ChartIndicators state = CrtOnly();
  state.CrtEnabled = false;
  for (const std::string_view key : keys) {
    state.Selections.push_back(core::IndicatorCatalog::DefaultSelection(key));
  }
  return state;
}

// The snapshot once the engine has applied everything posted before.
ChartSnapshotPtr Flushed(ChartEngine& engine) {
  QFuture<ChartSnapshotPtr> flushed = engine.FlushAsync();
  flushed.waitForFinished();
  // A cancelled or empty future has no result to return, so that case becomes an error before
  // result() is called.
  if (flushed.isCanceled() || flushed.resultCount() == 0) {
    throw core::InvalidOperationError("El motor del gráfico terminó antes de publicar");
  }
  return flushed.result();
}

// The image encoded as PNG by the image writer.
std::string EncodePng(const QImage& image, const std::string& file) {
  // The whole PNG is built in memory; the file name serves only the error text.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    throw core::InvalidOperationError("No se pudo codificar la imagen «" + file +
                                      "» como PNG: " + writer.errorString().toStdString());
  }
  return bytes.toStdString();
}

// Opened for each line, so every line written stays when the run fails later.
void AppendLine(const std::string& trace, const std::string& line) {
  core::OutputFile file(trace, core::OutputFile::Mode::Append);
  file.Write(line + "\n");
  file.Close();
}

}  // namespace

SnapshotRenderer::SnapshotRenderer(Clock clock, int width, int height)
    : clock_(std::move(clock)), width_(width), height_(height) {}

std::string SnapshotRenderer::TracePath() {
  return QDir(QString::fromStdString(core::PrivateTempFolder()))
      .filePath(QString::fromUtf8(TraceFileName.data(), TraceFileName.size()))
      .toStdString();
}

std::string SnapshotRenderer::Stem(const std::string& path) {
  // For example, "shots/es.png" gives "shots/es", from which the gamma image becomes
  // "shots/es-gamma.png".
  return std::filesystem::path(path).replace_extension().string();
}

void SnapshotRenderer::RenderSimulatedToPng(const std::string& path, int width, int height,
                                            const Clock& clock) {
  const SnapshotRenderer run(clock, width, height);
  const std::string trace = TracePath();
  const std::string stem = Stem(path);
  const core::InstrumentPtr es = core::Instruments::Get("ES");
  const core::Timeframe& timeframe = core::Timeframes::M5;

  ChartEngine engine(es, timeframe, 0, nullptr, clock);
  core::SimulatedTickSource source(*es, Seed);
  // The ticks and the indicators are both posted before the flush, so the first snapshot reflects
  // both.
  engine.PostTicks(std::make_shared<const std::vector<core::Tick>>(
      source.InitialTicks(timeframe, SeededCandles, clock(), TicksPerCandle)));
  engine.SetIndicators(CrtOnly());
  // This snapshot is held for the whole run: later flushes return other snapshots, while the loop,
  // the trades image and the choice of the profile range keep reading this one.
  const ChartSnapshotPtr first = Flushed(engine);

  for (const LoopImage& image : LoopImages) {
    // An empty suffix uses the given path unchanged, including its extension; the other images end
    // in ".png" whatever the path ended in.
    const std::string file =
        image.Suffix.empty() ? path : stem + std::string(image.Suffix) + ".png";
    const core::FootprintLayout layout =
        run.LayoutFor(*first, es->TickSize, image.Zoom, image.AutoFit, 0);
    // A new renderer for each image keeps mode flags and cached columns from passing from one
    // configuration to the next.
    const std::unique_ptr<render::FootprintRenderer> renderer = run.NewRenderer();
    if (image.CandlePointOfControl) {
      renderer->FootprintMode = false;
      renderer->ShowCandlePointOfControl = true;
    }
    render::FrameInputs inputs;
    if (image.Crosshair != CrosshairKind::None) {
      // The position follows this image's own layout: with an AxisLeft of 1000 and a PlotHeight of
      // 500 the crosshair is placed at x = 600, y = 200. The result can be empty, hence the check
      // before the flag is set.
      inputs.Crosshair = core::Crosshair::At(layout, CrosshairXShare * layout.AxisLeft,
                                             CrosshairYShare * layout.PlotHeight);
      if (inputs.Crosshair) {
        inputs.Crosshair->OrderMode = image.Crosshair == CrosshairKind::OrderMode;
      }
    }
    switch (image.Content) {
      case Extra::None:
        break;
      case Extra::BarTimer:
        inputs.BarTimer = std::make_shared<const core::BarTimerSettings>();
        break;
      case Extra::Gamma:
        inputs.Gamma = std::make_shared<const core::GammaOverlay>(SyntheticGamma(*first, clock()));
        break;
      case Extra::Operations: {
        // The operations are a local value built for this image alone, so their parts can be moved
        // into the inputs.
        SnapshotOperations operations = SyntheticOperations(*first);
        inputs.TradingLines = std::move(operations.TradingLines);
        inputs.Drawings = std::move(operations.Drawings);
        inputs.MacroEvents = std::move(operations.MacroEvents);
        break;
      }
    }
    run.DrawAndWrite(*renderer, *first, layout, inputs, file);
    // Added only after DrawAndWrite has returned, so a line in the trace means that file was
    // written and closed. The last line therefore shows how far a failed run got.
    AppendLine(trace, "escrito " + file);
  }
  AppendLine(trace, "fin del bucle");

  run.RenderTrades(*first, *es, stem + "-trades.png");
  // The ease image comes before the profile range is set, so its snapshot is computed without that
  // range.
  run.RenderEase(engine, *es, stem + "-facilidad.png");
  run.RenderRangeProfile(engine, *first, *es, stem + "-rango.png");
  run.RenderStyled(engine, *es, stem + "-linea.png", core::ChartStyle::Line, {"psar"});
  run.RenderStyled(engine, *es, stem + "-heikin.png", core::ChartStyle::HeikinAshi, {"atr_stop"});
  run.RenderStyled(engine, *es, stem + "-psar-atr.png", core::ChartStyle::Candles,
                   {"psar", "atr_stop", "adr"});
  run.RenderStyled(engine, *es, stem + "-osciladores.png", core::ChartStyle::Candles,
                   {"rsi", "stochastic", "macd"});

  AppendLine(trace, "PNG escritos, cerrando motor");
  // The engine is closed explicitly between two trace lines, so the trace shows whether a run
  // stopped while drawing or while closing.
  engine.Dispose();
  AppendLine(trace, "motor cerrado");
}

void SnapshotRenderer::RenderTrades(const ChartSnapshot& snapshot,
                                    const core::Instrument& instrument,
                                    const std::string& file) const {
  const core::FootprintLayout layout =
      LayoutFor(snapshot, instrument.TickSize, FootprintZoom, true, 0);
  // Builds a closed trade of one contract between two candles counted from the end. It enters at
  // the close of the entry candle and exits at the close of the exit candle plus the given points,
  // with the candles' opening times as trade times.
  auto trade = [&](bool is_buy, int32_t entry_k, int32_t exit_k, double exit_points, bool real) {
    const core::FrozenCandle& entry = CandleFromEnd(snapshot, entry_k);
    const core::FrozenCandle& exit = CandleFromEnd(snapshot, exit_k);
    core::ClosedTrade closed;
    closed.Symbol = "ES";
    closed.TradedSymbol = "ES";
    closed.IsBuy = is_buy;
    closed.Quantity = 1;
    closed.EntryTime = entry.OpenTime;
    closed.EntryPrice = entry.Close;
    closed.ExitTime = exit.OpenTime;
    closed.ExitPrice = exit.Close + exit_points;
    closed.TickSize = instrument.TickSize;
    closed.PointValue = TradePointValue;
    closed.IsReal = real;
    return closed;
  };
  // A real long from candle -30 to candle -8 and a short that is not real from candle -20 to
  // candle -4. The snapshot therefore needs at least 30 candles, or CandleFromEnd throws.
  const std::vector<core::ClosedTrade> trades = {
      trade(true, 30, 8, TradeExitPoints, true),
      trade(false, 20, 4, -TradeExitPoints, false),
  };
  const core::TradesOnChartSettings settings;
  // Without a timeframe the bar length passed on is 0.
  const core::OverlayProjection projection(snapshot.Candles, layout,
                                           snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0);
  render::FrameInputs inputs;
  // The same settings place the marks and travel with them in the overlay, so both uses agree.
  inputs.Trades = std::make_shared<const core::TradesOverlay>(core::TradesOverlay{
      core::TradeMarks::Layout(trades, settings, projection, layout.AxisLeft), settings});
  DrawAndWrite(*NewRenderer(), snapshot, layout, inputs, file);
}

void SnapshotRenderer::RenderEase(ChartEngine& engine, const core::Instrument& instrument,
                                  const std::string& file) const {
  engine.SetIndicators(IndicatorsOf({"ease"}));
  const ChartSnapshotPtr snapshot = Flushed(engine);
  const core::FootprintLayout layout =
      LayoutFor(*snapshot, instrument.TickSize, FootprintZoom, true, 0);
  DrawAndWrite(*NewRenderer(), *snapshot, layout, {}, file);
  // Puts back the state the next step expects; that step's flush comes after this call and so sees
  // it.
  engine.SetIndicators(CrtOnly());
}

void SnapshotRenderer::RenderRangeProfile(ChartEngine& engine, const ChartSnapshot& snapshot,
                                          const core::Instrument& instrument,
                                          const std::string& file) const {
  const double bar_seconds = snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
  // The range is built from the opening times of candles -7 and -3 of the first snapshot. It is
  // not cleared afterwards, so the styled images that follow are computed with it still set.
  engine.SetProfileRanges({core::RangeProfile::RangeBetween(
      CandleFromEnd(snapshot, 7).OpenTime, CandleFromEnd(snapshot, 3).OpenTime, bar_seconds)});
  const ChartSnapshotPtr ranged = Flushed(engine);
  const core::FootprintLayout layout =
      LayoutFor(*ranged, instrument.TickSize, FootprintZoom, true, 0);
  DrawAndWrite(*NewRenderer(), *ranged, layout, {}, file);
}

void SnapshotRenderer::RenderStyled(ChartEngine& engine, const core::Instrument& instrument,
                                    const std::string& file, core::ChartStyle style,
                                    const std::vector<std::string_view>& keys) const {
  engine.SetIndicators(IndicatorsOf(keys));
  const ChartSnapshotPtr snapshot = Flushed(engine);
  // The panels are counted from the overlays the engine computed, not from the number of keys, so
  // the layout gets the number of panels this snapshot really has.
  const auto panels = static_cast<int>(core::OscillatorPanels::Collect(snapshot->Overlays).size());
  const core::FootprintLayout layout =
      LayoutFor(*snapshot, instrument.TickSize, StyledZoom, true, panels);
  const std::unique_ptr<render::FootprintRenderer> renderer = NewRenderer();
  renderer->Style = style;
  DrawAndWrite(*renderer, *snapshot, layout, {}, file);
  // Each styled image thus starts from the same indicator state, whatever keys the one before it
  // used.
  engine.SetIndicators(CrtOnly());
}

core::FootprintLayout SnapshotRenderer::LayoutFor(const ChartSnapshot& snapshot, double tick_size,
                                                  double zoom, bool auto_fit,
                                                  int oscillator_panels) const {
  core::ChartView view;
  view.Zoom = zoom;
  view.ScrollCandles = 0;
  view.VerticalOffsetTicks = 0;
  view.ShowContractNumbers = true;
  view.AutoFit = auto_fit;
  view.VerticalScale = 1;
  view.AutoZoom = false;
  // Of the zooms used in this run, 1.2 and 0.6 lie above this minimum, and 0.3 and 0.2 below it.
  view.NumbersMinZoom = 0.5;
  view.ShowBarStats = true;
  view.ShowVolumePanel = true;
  view.ShowHud = true;
  // Starts empty on each call, so no followed value carries over from one image to the next.
  std::optional<double> followed;
  std::optional<core::FootprintLayout> layout = core::ChartGeometry::Compute(
      snapshot.Candles, tick_size, width_, height_, view, followed, oscillator_panels);
  if (!layout) {
    throw core::InvalidOperationError("No hay velas que dibujar en una imagen de " +
                                      std::to_string(width_) + " x " + std::to_string(height_));
  }
  return *std::move(layout);
}

void SnapshotRenderer::DrawAndWrite(render::FootprintRenderer& renderer,
                                    const ChartSnapshot& snapshot,
                                    const core::FootprintLayout& layout,
                                    const render::FrameInputs& inputs,
                                    const std::string& file) const {
  QImage image(width_, height_, QImage::Format_ARGB32_Premultiplied);
  // QImage gives a null image when the size is not valid or the memory cannot be allocated.
  if (image.isNull()) {
    throw core::InvalidOperationError("No se pudo crear una imagen de " + std::to_string(width_) +
                                      " x " + std::to_string(height_));
  }
  // A new QImage holds uninitialised pixels, so it is cleared before the first pass.
  image.fill(Qt::transparent);
  for (int pass = 0; pass < 2; ++pass) {
    // The painter lives for one pass: its destructor ends the painting, which must happen before a
    // second painter opens on the same image and before the image is encoded.
    QPainter painter(&image);
    renderer.Render(painter, snapshot, layout, inputs);
  }
  core::OutputFile output(file);
  output.Write(EncodePng(image, file));
  output.Close();
}

std::unique_ptr<render::FootprintRenderer> SnapshotRenderer::NewRenderer() const {
  auto renderer = std::make_unique<render::FootprintRenderer>();
  // The renderer gets the clock that the engine was given too, so times drawn in the image and
  // times computed by the engine come from one source.
  renderer->SetClock(clock_);
  return renderer;
}

}  // namespace vc::app
