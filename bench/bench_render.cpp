// Draws 1920x1080 footprint frames of a seeded simulated ES five-minute chart (seed 3, 900
// trades per candle) the way the chart control and the PNG mode do, and prints milliseconds per
// frame: cold (no recorded column yet) and warm (every closed column replayed from the cache).
// The main case shows about 60 columns with numbers; a second one the default zoom. A last
// measurement replays the same closed columns as QPicture, QPixmap and QImage recordings, the
// figures behind the renderer's choice of picture type.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/ChartGeometry.h"
#include "core/chart/ZoomDetail.h"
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
constexpr int kCandles = 200;
constexpr int kVisible = 60;

const ChartSnapshotPtr& Snapshot() {
  static const ChartSnapshotPtr snapshot = vc::test::SeededEsSnapshot(kCandles);
  return snapshot;
}

// 0: about 60 columns with numbers; 1: the default view of a new chart.
FootprintLayout LayoutOf(int view_kind) {
  ChartView view;
  if (view_kind == 0) {
    view.Zoom = ChartGeometry::ZoomToFit(kVisible, kWidth);
    view.NumbersMinZoom = vc::core::ZoomDetail::FootprintMinZoom;
  }
  std::optional<double> followed;
  return ChartGeometry::Compute(Snapshot()->Candles, Snapshot()->Instrument->TickSize, kWidth,
                                kHeight, view, followed, 0)
      .value();
}

std::map<std::string, double> figures;
std::map<int, FootprintLayout> layouts;

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

void RenderFrames(benchmark::State& state, bool cold) {
  const int view_kind = static_cast<int>(state.range(0));
  const FootprintLayout layout = LayoutOf(view_kind);
  layouts[view_kind] = layout;
  FootprintRenderer renderer;
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  if (!cold) renderer.Render(painter, *Snapshot(), layout);
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (cold) renderer.ClearCache();
    const auto start = std::chrono::steady_clock::now();
    renderer.Render(painter, *Snapshot(), layout);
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
  for (int32_t i = layout.StartIndex; i < layout.EndIndex && i < candles.Count() - 1; ++i) {
    const auto& candle = candles[i];
    const int32_t high = vc::core::PriceMath::PriceToTicks(candle.High, layout.TickSize);
    const int32_t low = vc::core::PriceMath::PriceToTicks(candle.Low, layout.TickSize);
    const QSize size(static_cast<int>(layout.ColumnWidth) + 2,
                     static_cast<int>((high - low + 1) * layout.RowHeight) + 2);
    Column column;
    column.X = layout.ColumnLeft(i);
    column.Y = layout.TicksToTop(high);
    column.Pixmap = QPixmap(size);
    column.Image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    {
      QPainter recorder(&column.Picture);
      renderer.DrawCandleColumn(recorder, candle, 0, layout, cell_font, high);
    }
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
      if (kind == 0) painter.drawPicture(at, column.Picture);
      if (kind == 1) painter.drawPixmap(at, column.Pixmap);
      if (kind == 2) painter.drawImage(at, column.Image);
    }
    total += Milliseconds(start);
    ++frames;
  }
  static const char* const names[] = {"QPicture", "QPixmap", "QImage"};
  figures[std::string("replay ") + names[kind]] = total / static_cast<double>(frames);
  figures["replay columns"] = static_cast<double>(columns.size());
}

BENCHMARK(BM_ColdFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WarmFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnPictureKinds)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PrintView(int view_kind, const char* title) {
  if (!layouts.count(view_kind)) return;
  const FootprintLayout& layout = layouts[view_kind];
  std::printf("  %s: %d columns, %.1f px wide, rows %.1f px, numbers %s\n", title,
              layout.VisibleCount(), layout.ColumnWidth, layout.RowHeight,
              layout.ShowNumbers ? "on" : "off");
  for (const char* temperature : {"cold", "warm"}) {
    const std::string key = std::string(temperature) + " " + std::to_string(view_kind);
    if (figures.count(key)) std::printf("    %s %8.2f ms per frame\n", temperature, figures[key]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nFootprint frame %dx%d, seeded ES M5 (goal: warm under 8 ms, cold under 40 ms)\n",
              kWidth, kHeight);
  PrintView(0, "60 columns");
  PrintView(1, "default view");
  if (figures.count("replay columns")) {
    std::printf("Replaying %.0f closed columns of the 60-column view\n", figures["replay columns"]);
    for (const char* kind : {"QPicture", "QPixmap", "QImage"}) {
      const std::string key = std::string("replay ") + kind;
      if (figures.count(key)) std::printf("  %-8s %8.2f ms per frame\n", kind, figures[key]);
    }
  }
  return 0;
}
