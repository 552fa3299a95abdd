// Draws 1920x1080 footprint frames of a seeded simulated ES five-minute chart (seed 3, 900
// trades per candle) the way the chart control and the PNG mode do, and prints milliseconds per
// frame: cold (no recorded column yet) and warm (every closed column replayed from the cache).
// The main case shows about 60 columns with numbers; a second one the default zoom; a third the
// 60 columns with two oscillator panels and the overlays of five indicators (zones, segments,
// markers and panel bars, a volume histogram, two oscillators). A last measurement replays the
// same closed columns as QPicture, QPixmap and QImage recordings, the figures behind the
// renderer's choice of picture type. A fourth case draws the 60 columns with four volume-profile
// ranges and a full gamma overlay (levels, split strike profile with labels, information box).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/ChartGeometry.h"
#include "core/chart/ZoomDetail.h"
#include "core/indicators/Overlay.h"
#include "core/options/GammaOverlay.h"
#include "render/ChartFonts.h"
#include "render/FootprintRenderer.h"
#include "support/SeededChart.h"

namespace {

using vc::core::ChartGeometry;
using vc::core::ChartSnapshotPtr;
using vc::core::ChartView;
using vc::core::FootprintLayout;
using vc::render::FootprintRenderer;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The history must reach back at least 60 candles, because the overlay builders index from Count()
// - 60 and Count() - 58.
constexpr int kCandles = 200;
constexpr int kVisible = 60;

// Built on the first call and kept for the whole run, so every benchmark draws the same candles
// and references into it stay valid.
const ChartSnapshotPtr& Snapshot() {
  static const ChartSnapshotPtr snapshot = vc::test::SeededEsSnapshot(kCandles);
  return snapshot;
}

// The overlays of five indicators over every candle of the seeded chart: structure zones and
// lines, trade marks with panel bars, a session volume profile, an RSI and a MACD.
std::vector<vc::core::IndicatorOverlay> FiveIndicators(const vc::core::CandleList& candles) {
  using namespace vc::core;
  // Seconds in one M5 candle, in the same unit as OpenTime.
  const double bar = 300;
  std::vector<Zone> zones;
  std::vector<Segment> segments;
  std::vector<Marker> markers;
  std::vector<PanelBar> panel_bars;
  Histogram profile;
  OscillatorPanel rsi{"RSI 14", 0.0, 100.0, {30, 50, 70}, {{"RSI", "#ffa371f7", {}, 1.5}}};
  OscillatorPanel macd{"MACD 12 26 9",
                       std::nullopt,
                       std::nullopt,
                       {0},
                       {{"Hist", "#ff2ea67a", {}, 1, true, "#ffd6584f"},
                        {"MACD", "#ff58a6ff", {}, 1.5},
                        {"Signal", "#ffe3b341", {}, 1.5}}};
  // The profile spans the last 60 candles. With 200 of them it opens at candle 140 and closes one
  // bar after candle 199 opens, which takes that candle in whole.
  profile.StartTime = candles[candles.Count() - 60].OpenTime;
  profile.EndTime = candles[candles.Count() - 1].OpenTime + bar;
  for (int32_t i = 0; i < candles.Count(); ++i) {
    const FrozenCandle& c = candles[i];
    const double t = c.OpenTime;
    // A zone starts at every eighth candle, and every second one of these has no end time. Candle
    // 0 gives an open zone, candle 8 one that ends six bars (1800 s) later.
    if (i % 8 == 0) {
      zones.push_back({t, i % 16 == 0 ? std::nullopt : std::optional<double>(t + 6 * bar), c.Low,
                       c.High, "#305a8cdc", "#be5a8cdc", "OB"});
    }
    // Both lines join a candle to the one before it, so the first candle adds none and 200 candles
    // give 398 segments.
    if (i > 0) {
      segments.push_back(
          {candles[i - 1].OpenTime, candles[i - 1].Close, t, c.Close, "#ffff8c00", 2, false, ""});
      segments.push_back(
          {candles[i - 1].OpenTime, candles[i - 1].High, t, c.High, "#80ff8c00", 1, true, ""});
    }
    markers.push_back({t, c.High, "bubble", "#c82ea67a", "12", 1, 14, 0, 0});
    markers.push_back({t, c.Low, i % 2 ? "arrow" : "text", "#ffd6584f", "BOS", -1, 5, 0, 12});
    // The value runs from -1 to 1 in steps of a third: i = 0 gives -1, i = 3 gives 0 and i = 6
    // gives 1.
    panel_bars.push_back({t, (i % 7 - 3) / 3.0, i % 2 ? "#ff2ea67a" : "#ffd6584f", i % 5 == 0});
    for (int32_t level = 0; level < c.LevelCount(); ++level) {
      // The time is the same for all levels of a candle, so this leaves at the first level and
      // skips the whole candle when it lies before the profile.
      if (t < profile.StartTime) break;
      const auto at = static_cast<size_t>(level);
      // A tick seen for the first time starts at zero, and later candles trading at the same price
      // add to it.
      profile.Bars[c.LevelTicks()[at]] += c.BuyVolumes()[at] + c.SellVolumes()[at];
    }
    // Swings between 20 and 80, so the line stays inside the panel's 0 to 100 and crosses the
    // guides at 30 and 70.
    rsi.Series[0].Points.push_back({t, 50 + 30 * std::sin(i / 5.0)});
    macd.Series[0].Points.push_back({t, std::sin(i / 7.0) * 3});
    macd.Series[1].Points.push_back({t, std::cos(i / 9.0) * 4});
    macd.Series[2].Points.push_back({t, std::cos(i / 11.0) * 4});
  }
  // The keys are in price order, so the two ends are the lowest and highest traded tick. The value
  // area is simply set ten ticks inside them (20000 and 20200 give 20010 and 20190), not computed
  // from volume. An empty histogram has no ends to read.
  if (!profile.Bars.empty()) {
    profile.ValTicks = profile.Bars.begin()->first + 10;
    profile.VahTicks = profile.Bars.rbegin()->first - 10;
  }
  // Overlay takes segments, markers, zones, histograms, panel bars and oscillator panels in that
  // order. Each entry below fills only its own kinds and leaves the others empty.
  auto make = [](Overlay overlay) { return std::make_shared<const Overlay>(std::move(overlay)); };
  return {
      {"structure", make(Overlay(segments, {}, zones, {}))},
      {"trades", make(Overlay({}, markers, {}, {}, panel_bars))},
      {"profile", make(Overlay({}, {}, {}, {profile}))},
      {"rsi", make(Overlay({}, {}, {}, {}, {}, {rsi}))},
      {"macd", make(Overlay({}, {}, {}, {}, {}, {macd}))},
  };
}

// The seeded chart with the five indicators' overlays.
const ChartSnapshotPtr& SnapshotWithOverlays() {
  // Works on a copy, because the plain snapshot is shared with the cases that must draw without
  // overlays.
  static const ChartSnapshotPtr snapshot = [] {
    auto copy = std::make_shared<vc::core::ChartSnapshot>(*Snapshot());
    copy->Overlays = FiveIndicators(copy->Candles);
    return ChartSnapshotPtr(std::move(copy));
  }();
  return snapshot;
}

// Four ranges of twelve candles each among the last 60, with their volume, a single print and
// the anchored VWAP.
std::vector<vc::core::RangeProfileView> FourRanges(const vc::core::CandleList& candles) {
  using namespace vc::core;
  std::vector<RangeProfileView> views;
  for (int32_t r = 0; r < 4; ++r) {
    // With 200 candles the ranges start at 142, 156, 170 and 184. Each covers twelve candles, so
    // two stay free between neighbours and the last range ends at candle 195, inside the list.
    const int32_t first = candles.Count() - 58 + r * 14;
    std::map<int32_t, double> volume;
    std::vector<std::pair<double, double>> vwap;
    // These sums run on across the range's candles without a reset, which is what anchors the VWAP
    // at the first one.
    double traded = 0;
    double weighted = 0;
    for (int32_t i = first; i < first + 12; ++i) {
      const FrozenCandle& c = candles[i];
      for (int32_t level = 0; level < c.LevelCount(); ++level) {
        const auto at = static_cast<size_t>(level);
        const double v = c.BuyVolumes()[at] + c.SellVolumes()[at];
        volume[c.LevelTicks()[at]] += v;
        traded += v;
        // Ticks times 0.25 is the price. 10 traded at tick 20000 and 30 at tick 20004 give (10 *
        // 5000 + 30 * 5001) / 40 = 5000.75.
        weighted += v * c.LevelTicks()[at] * 0.25;
      }
      // While nothing has traded there is no average to divide out, so the close stands in.
      vwap.emplace_back(c.OpenTime, traded > 0 ? weighted / traded : c.Close);
    }
    RangeProfileResult result;
    // Needs at least one level in the twelve candles, since both ends of the map are read.
    result.Profile.LowTicks = volume.begin()->first;
    result.Profile.HighTicks = volume.rbegin()->first;
    // The middle of the range, not its heaviest level: 20000 and 20041 give 20020 by integer
    // division.
    result.Profile.PocTicks = (result.Profile.LowTicks + result.Profile.HighTicks) / 2;
    result.Profile.ValTicks = result.Profile.LowTicks + 4;
    result.Profile.VahTicks = result.Profile.HighTicks - 4;
    // The map is moved away here, so its ends must have been read before.
    result.Volume = std::make_shared<const std::map<int32_t, double>>(std::move(volume));
    result.SinglePrints =
        std::make_shared<const std::vector<MarkedSinglePrint>>(std::vector<MarkedSinglePrint>{
            {{result.Profile.LowTicks, result.Profile.LowTicks + 3}, r % 2 == 0}});
    result.Vwap = std::make_shared<const std::vector<std::pair<double, double>>>(std::move(vwap));
    // The 12 here and the 11 two lines down follow the loop's bound of twelve candles and must
    // change with it.
    result.CandleCount = 12;
    result.FirstCandleTime = candles[first].OpenTime;
    result.LastCandleTime = candles[first + 11].OpenTime;
    // The last candle's time is its opening, so 300 seconds are added to end the range at its
    // close.
    views.push_back({ProfileRange{result.FirstCandleTime, result.LastCandleTime + 300, false},
                     std::move(result)});
  }
  return views;
}

// Every level, a split strike profile of 5-point strikes around the last price and both rows
// of the information box.
std::shared_ptr<const vc::core::GammaOverlay> FullGamma(double price) {
  using namespace vc::core;
  auto snapshot = std::make_shared<GammaSnapshot>();
  snapshot->Underlying = UnderlyingIndex::Sp500();
  // Rounds to the nearest 5-point strike and then goes 30 points below, the same 30 as ManualBasis
  // further down, so the two must change together. A price of 5003.25 rounds to 5005 and gives a
  // spot of 4975.
  const double spot = std::round(price / 5) * 5 - 30;
  snapshot->Levels.Spot = spot;
  snapshot->Levels.TotalGex = 1.5e9;
  snapshot->Levels.CallWall = spot + 40;
  snapshot->Levels.PutWall = spot - 20;
  // A quarter point from the call wall, so two levels lie almost on top of each other.
  snapshot->Levels.AbsoluteGamma = spot + 40.25;
  snapshot->Levels.ZeroGamma = spot + 10;
  snapshot->Levels.GammaFlip = spot + 12;
  snapshot->Levels.LargeGamma = {spot + 25, spot + 5};
  // 41 strikes from 100 points below the spot to 100 above. The middle one gets 2.1e9 on both
  // sides.
  for (int k = -20; k <= 20; ++k) {
    snapshot->Levels.Strikes.push_back(
        {spot + 5 * k, 1e8 * (21 + k) * (k % 3 + 1), 1e8 * (21 - k) * (k % 2 + 1)});
  }
  GammaLevelsSettings settings;
  settings.ShowGammaFlip = true;
  settings.ShowStrikeProfile = true;
  settings.StrikeProfileMode = "split";
  settings.StrikeProfileExpiry = "all";
  settings.BasisMode = std::string(GammaLevelsSettings::ManualBasisMode);
  settings.ManualBasis = 30;
  return std::make_shared<const GammaOverlay>(
      GammaOverlay{std::move(snapshot), settings, std::nullopt});
}

// The seeded chart with four ranges; its frame inputs carry the gamma overlay.
const ChartSnapshotPtr& SnapshotWithRanges() {
  static const ChartSnapshotPtr snapshot = [] {
    auto copy = std::make_shared<vc::core::ChartSnapshot>(*Snapshot());
    copy->RangeProfiles = FourRanges(copy->Candles);
    // InputsOf dereferences LastPrice, so a snapshot without one takes the last close.
    if (!copy->LastPrice) copy->LastPrice = copy->Candles[copy->Candles.Count() - 1].Close;
    return ChartSnapshotPtr(std::move(copy));
  }();
  return snapshot;
}

// Gamma travels in the frame inputs rather than the snapshot, so only case 3 sets it; the other
// cases get default inputs.
vc::render::FrameInputs InputsOf(int view_kind) {
  vc::render::FrameInputs inputs;
  if (view_kind == 3) inputs.Gamma = FullGamma(*SnapshotWithRanges()->LastPrice);
  return inputs;
}

// 0: about 60 columns with numbers; 1: the default view of a new chart; 2: the 60 columns with
// two oscillator panels and the overlays; 3: the 60 columns with ranges and gamma.
FootprintLayout LayoutOf(int view_kind) {
  ChartView view;
  if (view_kind != 1) {
    view.Zoom = ChartGeometry::ZoomToFit(kVisible, kWidth);
    view.NumbersMinZoom = vc::core::ZoomDetail::FootprintMinZoom;
  }
  std::optional<double> followed;
  // The plain snapshot serves all four cases, because the two copies change overlays, ranges and
  // last price but leave the candles alone. The final 2 is the number of oscillator panels and has
  // to match the RSI and MACD built in FiveIndicators.
  return ChartGeometry::Compute(Snapshot()->Candles, Snapshot()->Instrument->TickSize, kWidth,
                                kHeight, view, followed, view_kind == 2 ? 2 : 0)
      .value();
}

const vc::core::ChartSnapshot& SnapshotOf(int view_kind) {
  if (view_kind == 3) return *SnapshotWithRanges();
  return view_kind == 2 ? *SnapshotWithOverlays() : *Snapshot();
}

// Results kept for the summary in main, under keys such as "cold 0", "warm 3" and "replay QImage".
// The library may call a benchmark several times to settle its iteration count; each call
// overwrites the entry, so the last one is printed.
std::map<std::string, double> figures;
std::map<int, FootprintLayout> layouts;

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// The layout, snapshot and inputs are prepared ahead of the loop, so building the shared snapshots
// on first use never counts as drawing time.
void RenderFrames(benchmark::State& state, bool cold) {
  const int view_kind = static_cast<int>(state.range(0));
  const FootprintLayout layout = LayoutOf(view_kind);
  layouts[view_kind] = layout;
  FootprintRenderer renderer;
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  const vc::core::ChartSnapshot& snapshot = SnapshotOf(view_kind);
  const vc::render::FrameInputs inputs = InputsOf(view_kind);
  // One untimed frame fills the column cache, so the first timed warm frame already replays it.
  if (!cold) renderer.Render(painter, snapshot, layout, inputs);
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    // Clearing happens before the clock starts, so ms_per_frame leaves it out, while the library's
    // own time per iteration includes it.
    if (cold) renderer.ClearCache();
    const auto start = std::chrono::steady_clock::now();
    renderer.Render(painter, snapshot, layout, inputs);
    total += Milliseconds(start);
    ++frames;
  }
  const double per_frame = total / static_cast<double>(frames);
  state.counters["ms_per_frame"] = per_frame;
  figures[(cold ? "cold " : "warm ") + std::to_string(view_kind)] = per_frame;
}

void BM_ColdFrame(benchmark::State& state) { RenderFrames(state, true); }
void BM_WarmFrame(benchmark::State& state) { RenderFrames(state, false); }

// Replays the visible closed columns of the 60-column view from each kind of recording.
void BM_ColumnPictureKinds(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const FootprintLayout layout = LayoutOf(0);
  const auto& candles = Snapshot()->Candles;
  FootprintRenderer renderer;
  const vc::render::GlyphFont cell_font(vc::render::ChartFonts::Typeface(false),
                                        FootprintRenderer::CellFontSize(layout.RowHeight));
  struct Column {
    double X;
    double Y;
    QPicture Picture;
    QPixmap Pixmap;
    QImage Image;
  };
  std::vector<Column> columns;
  // EndIndex is exclusive, and the last candle of the chart is left out because it is not closed
  // yet.
  for (int32_t i = layout.StartIndex; i < layout.EndIndex && i < candles.Count() - 1; ++i) {
    const auto& candle = candles[i];
    const int32_t high = vc::core::PriceMath::PriceToTicks(candle.High, layout.TickSize);
    const int32_t low = vc::core::PriceMath::PriceToTicks(candle.Low, layout.TickSize);
    // Both end ticks have a row, hence the + 1. The casts drop fractions, and the 2 extra pixels
    // make up for that: a width of 30.7 gives 32.
    const QSize size(static_cast<int>(layout.ColumnWidth) + 2,
                     static_cast<int>((high - low + 1) * layout.RowHeight) + 2);
    Column column;
    // The recordings are drawn from a left edge of 0, and this position places them in the frame
    // on replay.
    column.X = layout.ColumnLeft(i);
    column.Y = layout.TicksToTop(high);
    column.Pixmap = QPixmap(size);
    column.Image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    {
      // Each painter lives in its own block so that it has finished before the column is moved
      // into the vector.
      QPainter recorder(&column.Picture);
      renderer.DrawCandleColumn(recorder, candle, 0, layout, cell_font, high);
    }
    // A new pixmap or image has undefined contents, so each is cleared before anything is drawn on
    // it.
    column.Pixmap.fill(Qt::transparent);
    {
      QPainter recorder(&column.Pixmap);
      renderer.DrawCandleColumn(recorder, candle, 0, layout, cell_font, high);
    }
    column.Image.fill(Qt::transparent);
    {
      QPainter recorder(&column.Image);
      renderer.DrawCandleColumn(recorder, candle, 0, layout, cell_font, high);
    }
    columns.push_back(std::move(column));
  }
  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&frame);
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const Column& column : columns) {
      const QPointF at(column.X, column.Y);
      // All three recordings exist whatever the kind; only the drawing of the chosen one is timed.
      if (kind == 0) painter.drawPicture(at, column.Picture);
      if (kind == 1) painter.drawPixmap(at, column.Pixmap);
      if (kind == 2) painter.drawImage(at, column.Image);
    }
    total += Milliseconds(start);
    ++frames;
  }
  // Indexed by the benchmark argument, so the order must match the three tests above and the
  // registered arguments must stay within 0 to 2.
  static const char* const names[] = {"QPicture", "QPixmap", "QImage"};
  figures[std::string("replay ") + names[kind]] = total / static_cast<double>(frames);
  figures["replay columns"] = static_cast<double>(columns.size());
}

// The arguments are the view kinds listed at LayoutOf.
BENCHMARK(BM_ColdFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WarmFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ColumnPictureKinds)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PrintView(int view_kind, const char* title) {
  // A view whose benchmarks were filtered out on the command line has no layout and prints
  // nothing.
  if (!layouts.count(view_kind)) return;
  const FootprintLayout& layout = layouts[view_kind];
  std::printf("  %s: %d columns, %.1f px wide, rows %.1f px, numbers %s\n", title,
              layout.VisibleCount(), layout.ColumnWidth, layout.RowHeight,
              layout.ShowNumbers ? "on" : "off");
  for (const char* temperature : {"cold", "warm"}) {
    // Must be spelled as RenderFrames stores it. Looking it up with count first keeps a missing
    // figure from being inserted and printed as zero.
    const std::string key = std::string(temperature) + " " + std::to_string(view_kind);
    if (figures.count(key)) std::printf("    %s %8.2f ms per frame\n", temperature, figures[key]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is constructed, so the default has
  // to be set before that. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QPixmap and fonts need a living application object, so it is created before any benchmark
  // runs.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nFootprint frame %dx%d, seeded ES M5 (goal: warm under 8 ms, cold under 40 ms)\n",
              kWidth, kHeight);
  PrintView(0, "60 columns");
  PrintView(1, "default view");
  PrintView(2, "60 columns, 2 oscillator panels, 5 indicators' overlays");
  PrintView(3, "60 columns, 4 range profiles, full gamma overlay");
  // Present only if the replay benchmark ran, so a filtered run leaves this section out.
  if (figures.count("replay columns")) {
    std::printf("Replaying %.0f closed columns of the 60-column view\n", figures["replay columns"]);
    for (const char* kind : {"QPicture", "QPixmap", "QImage"}) {
      const std::string key = std::string("replay ") + kind;
      if (figures.count(key)) std::printf("  %-8s %8.2f ms per frame\n", kind, figures[key]);
    }
  }
  return 0;
}
