// What one publication of the option chain costs the window's table: 41 strikes of 13 cells,
// redrawn twice a second. The painted table formats the state's texts and paints them; the
// baseline rebuilds the same grid as one label per cell, as a table of widgets would.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cstdio>

#include "VelmorinCharts.App/options/OptionChainCells.h"
#include "VelmorinCharts.App/options/OptionChainTable.h"
#include "core/options/OptionChainState.h"

namespace {

using vc::app::OptionChainTable;
using vc::app::OptionChainCells::Cells;

constexpr int kStrikesEachSide = 20;
constexpr int kWidth = 900;

vc::core::OptionChainState Chain(int revision) {
  vc::core::OptionChainState state;
  state.Underlying.emplace();
  state.Underlying->Symbol = "ES";
  state.UnderlyingPrice = 5003.25 + revision * 0.25;
  state.AtTheMoney = 5000;
  for (int i = -kStrikesEachSide; i <= kStrikesEachSide; ++i) {
    const double strike = 5000 + 5 * i;
    const double shift = revision * 0.05;
    vc::core::ChainQuoteView quote{.Bid = 20.5 - i * 0.4 + shift,
                                   .Ask = 20.75 - i * 0.4 + shift,
                                   .Last = 20.6,
                                   .Volume = 1200.0 + i,
                                   .OpenInterest = 35000.0 + 10 * i,
                                   .ImpliedVolatility = 0.182,
                                   .Delta = 0.5 - i * 0.02};
    state.Rows.push_back({strike, quote, quote});
  }
  return state;
}

// Takes the state and paints the whole table once, as the next frame after a publication does.
void BM_PaintedTablePublication(benchmark::State& state) {
  OptionChainTable table;
  table.resize(kWidth, 10);
  table.SetLegSign([](double strike, bool is_call) { return strike == 5000 && is_call ? 1 : 0; });
  table.SetState(Chain(0));
  QImage image(kWidth, table.sizeHint().height(), QImage::Format_ARGB32_Premultiplied);
  int revision = 0;
  for (auto _ : state) {
    table.SetState(Chain(++revision % 2));
    QPainter painter(&image);
    table.Render(painter, kWidth);
  }
}
BENCHMARK(BM_PaintedTablePublication)->Unit(benchmark::kMillisecond);

// The part of it that formats the state's texts.
void BM_TableTexts(benchmark::State& state) {
  OptionChainTable table;
  int revision = 0;
  for (auto _ : state) table.SetState(Chain(++revision % 2));
}
BENCHMARK(BM_TableTexts)->Unit(benchmark::kMillisecond);

// The same publication as a grid of labels rebuilt from scratch, then painted.
void BM_RebuiltLabelGridPublication(benchmark::State& state) {
  QWidget host;
  host.resize(kWidth, 1200);
  auto* layout = new QVBoxLayout(&host);
  QImage image(kWidth, 1200, QImage::Format_ARGB32_Premultiplied);
  int revision = 0;
  for (auto _ : state) {
    const vc::core::OptionChainState chain = Chain(++revision % 2);
    auto* grid_host = new QWidget;
    auto* grid = new QGridLayout(grid_host);
    int row = 0;
    for (const vc::core::ChainRow& strike : chain.Rows) {
      const auto call = Cells(strike.Call);
      const auto put = Cells(strike.Put);
      for (int column = 0; column < 6; ++column) {
        grid->addWidget(new QLabel(call[static_cast<size_t>(column)]), row, column);
        grid->addWidget(new QLabel(put[static_cast<size_t>(column)]), row, 12 - column);
      }
      grid->addWidget(new QLabel(QString::number(strike.Strike)), row, 6);
      ++row;
    }
    layout->addWidget(grid_host);
    host.render(&image);
    delete grid_host;
  }
}
BENCHMARK(BM_RebuiltLabelGridPublication)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nOption chain publication: %d strikes x 13 cells, %d px wide (goal: a few ms)\n",
              2 * kStrikesEachSide + 1, kWidth);
  return 0;
}
