#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/diagnostics/SnapshotRenderer.h"
#include "core/chart/ChartGeometry.h"
#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/OscillatorPanels.h"
#include "core/indicators/RangeProfile.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/PriceMath.h"
#include "core/marketdata/SimulatedTickSource.h"
#include "core/options/GammaSnapshot.h"
#include "core/options/GammaSnapshots.h"
#include "core/structure/CrtOverlay.h"
#include "core/trading/TradingLine.h"
#include "render/ChartPalette.h"
#include "render/RangeBoxes.h"
#include "support/PixelProbe.h"
#include "support/SeededChart.h"
#include "support/TimeZoneGuard.h"

namespace vc::app {
namespace {

using core::ChartSnapshotPtr;
using core::FootprintLayout;

// Points XDG_RUNTIME_DIR, and so the private temporary folder with the trace, at a folder of the
// test for the life of the object.
class RuntimeFolderGuard {
 public:
  RuntimeFolderGuard()
      : had_previous_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")),
        previous_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
  }
  ~RuntimeFolderGuard() {
    if (had_previous_) {
      qputenv("XDG_RUNTIME_DIR", previous_);
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
  }
  RuntimeFolderGuard(const RuntimeFolderGuard&) = delete;
  RuntimeFolderGuard& operator=(const RuntimeFolderGuard&) = delete;

 private:
  QTemporaryDir dir_;
  bool had_previous_;
  QByteArray previous_;
};

// One run of the mode into a folder of its own, at a fixed time, with times shown in UTC.
class RenderedRun {
 public:
  RenderedRun(int width, int height, double now) {
    const test::TimeZoneGuard utc("UTC");
    const RuntimeFolderGuard runtime;
    SnapshotRenderer::RenderSimulatedToPng(Path("chart.png"), width, height, [now] { return now; });
  }

  std::string Path(const std::string& name) const {
    return QDir(dir_.path()).filePath(QString::fromStdString(name)).toStdString();
  }
  QImage Image(const std::string& name) const {
    return QImage(QString::fromStdString(Path(name))).convertToFormat(QImage::Format_ARGB32);
  }
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

 private:
  QTemporaryDir dir_;
};

// The states the run puts its engine through, played again on an engine of the test: the
// snapshot with CRT on, the one with the range, and the number of oscillator panels of the
// indicators of the styled images.
struct Replica {
  ChartSnapshotPtr First;
  ChartSnapshotPtr Ranged;
  std::map<std::string, int> Panels;  // by file name
};

ChartSnapshotPtr Flush(core::ChartEngine& engine) {
  QFuture<ChartSnapshotPtr> flushed = engine.FlushAsync();
  flushed.waitForFinished();
  return flushed.result();
}

Replica Replay(double now) {
  const core::InstrumentPtr es = core::Instruments::Get("ES");
  core::ChartEngine engine(es, core::Timeframes::M5, 0, nullptr, [now] { return now; });
  core::SimulatedTickSource source(*es, SnapshotRenderer::Seed);
  engine.PostTicks(std::make_shared<const std::vector<core::Tick>>(
      source.InitialTicks(core::Timeframes::M5, SnapshotRenderer::SeededCandles, now,
                          SnapshotRenderer::TicksPerCandle)));
  core::ChartIndicators crt;
  crt.CrtEnabled = true;
  engine.SetIndicators(crt);
  Replica replica;
  replica.First = Flush(engine);
  engine.SetProfileRanges({core::RangeProfile::RangeBetween(
      SnapshotRenderer::CandleFromEnd(*replica.First, 7).OpenTime,
      SnapshotRenderer::CandleFromEnd(*replica.First, 3).OpenTime, 300)});
  replica.Ranged = Flush(engine);
  const std::map<std::string, std::vector<std::string_view>> styled = {
      {"chart-linea.png", {"psar"}},
      {"chart-heikin.png", {"atr_stop"}},
      {"chart-psar-atr.png", {"psar", "atr_stop", "adr"}},
      {"chart-osciladores.png", {"rsi", "stochastic", "macd"}},
  };
  for (const auto& [file, keys] : styled) {
    core::ChartIndicators state;
    for (const std::string_view key : keys) {
      state.Selections.push_back(core::IndicatorCatalog::DefaultSelection(key));
    }
    engine.SetIndicators(state);
    replica.Panels[file] =
        static_cast<int>(core::OscillatorPanels::Collect(Flush(engine)->Overlays).size());
  }
  return replica;
}

FootprintLayout LayoutOf(const core::ChartSnapshot& snapshot, int width, int height, double zoom,
                         int panels) {
  core::ChartView view;
  view.Zoom = zoom;
  std::optional<double> followed;
  return core::ChartGeometry::Compute(snapshot.Candles, snapshot.Instrument->TickSize, width,
                                      height, view, followed, panels)
      .value();
}

TEST(SnapshotRendererTest, TwoRunsAtTheSameTimeWriteTheSameImagesAndTheFirstMatchesItsReference) {
  const RenderedRun first(700, 400, test::SeededNow);
  const RenderedRun second(700, 400, test::SeededNow);
  ASSERT_EQ(first.Files().size(), 15);
  ASSERT_EQ(first.Files(), second.Files());
  for (const QString& name : first.Files()) {
    EXPECT_EQ(first.Image(name.toStdString()), second.Image(name.toStdString()))
        << name.toStdString();
  }

  const QImage image = first.Image("chart.png");
  const QString reference = QStringLiteral(VC_TEST_DATA_DIR "/render/snapshot-chart.png");
  if (qEnvironmentVariableIsSet("VC_UPDATE_REFERENCE_IMAGES")) {
    ASSERT_TRUE(image.save(reference, "PNG", 0));  // the smallest file
  }
  const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(expected.isNull()) << "no reference image; run once with "
                                     "VC_UPDATE_REFERENCE_IMAGES=1 and review the picture";
  ASSERT_EQ(expected.size(), image.size());
  // Glyph edges may differ by a few levels between FreeType builds; shapes must not.
  int differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      differing += test::ColorDistance(image.pixel(x, y), expected.pixel(x, y)) > 24 ? 1 : 0;
    }
  }
  EXPECT_LE(differing, image.width() * image.height() / 500) << "pixels differ from the reference";
}

// Share of the pixels of the rectangles whose colour lies near the colour.
double ShareNear(const QImage& image, const std::vector<QRect>& rects, QRgb color, int distance) {
  int near = 0;
  int total = 0;
  for (const QRect& rect : rects) {
    near += test::CountPixels(
        image, rect, [&](QRgb pixel) { return test::ColorDistance(pixel, color) <= distance; });
    const QRect inside = rect.intersected(image.rect());
    total += inside.width() * inside.height();
  }
  return total == 0 ? 0 : static_cast<double>(near) / total;
}

// Share of the pixel columns from left to right that hold the colour within `band` rows of y.
double ColumnsNear(const QImage& image, double left, double right, double y, int band, QRgb color,
                   int distance) {
  int columns = 0;
  int hits = 0;
  for (int x = std::max(0, static_cast<int>(left) + 1);
       x < std::min(image.width(), static_cast<int>(right)); ++x) {
    columns += 1;
    const QRect column(x, static_cast<int>(y) - band, 1, 2 * band + 1);
    hits += ShareNear(image, {column}, color, distance) > 0 ? 1 : 0;
  }
  return columns == 0 ? 0 : static_cast<double>(hits) / columns;
}

TEST(SnapshotRendererTest, TheRangeProfileStaysFromItsImageOnAndCrtSetupsShowOnlyWhileCrtIsOn) {
  // At this time the seeded chart has CRT setups 36 to 38 candles back; the images are wide
  // enough to show them at every zoom, and as low as the probes allow, since encoding the PNG
  // files takes most of a run.
  constexpr int kWidth = 5500;
  constexpr int kHeight = 400;
  const double now = test::SeededNow + 210;
  const Replica replica = Replay(now);
  ASSERT_FALSE(replica.First->CrtResults.empty());
  ASSERT_EQ(replica.Ranged->Ranges().size(), 1u);
  const RenderedRun run(kWidth, kHeight, now);

  struct Case {
    std::string file;
    double zoom;
    bool crt;
    bool range;
  };
  const Case cases[] = {
      {"chart.png", 1.2, true, false},
      {"chart-velas-poc.png", 0.6, true, false},
      {"chart-facilidad.png", 1.2, false, false},
      {"chart-rango.png", 1.2, true, true},
      {"chart-linea.png", 0.6, false, true},
      {"chart-heikin.png", 0.6, false, true},
      {"chart-psar-atr.png", 0.6, false, true},
      {"chart-osciladores.png", 0.6, false, true},
  };
  for (const Case& c : cases) {
    const QImage image = run.Image(c.file);
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight)) << c.file;
    const auto panels = replica.Panels.find(c.file);
    const FootprintLayout layout = LayoutOf(*replica.Ranged, kWidth, kHeight, c.zoom,
                                            panels == replica.Panels.end() ? 0 : panels->second);

    // The range's point of control: a pure red line across its box, with its label. The VWAP
    // and the HUD may cross it; nothing else on the chart is pure red.
    const core::OverlayProjection projection(replica.Ranged->Candles, layout, 300);
    const core::RangeProfileResult& range = replica.Ranged->Ranges()[0].Result;
    const render::RangeRect box = render::RangeBox(range, projection, layout);
    const double poc_y = layout.TicksToTop(range.Profile.PocTicks) + layout.RowHeight / 2;
    const double red = ColumnsNear(image, box.Left, box.Right, poc_y, 3,
                                   render::ChartPalette::RangePointOfControl, 40);
    if (c.range) {
      EXPECT_GT(red, 0.2) << c.file;
    } else {
      EXPECT_LT(red, 0.02) << c.file;
    }

    // The stop and target lines of the setups, drawn over whatever lies below them.
    const std::vector<core::CrtBox> boxes = core::CrtOverlay::Layout(
        replica.First->CrtResults, replica.First->Candles, layout, nullptr);
    ASSERT_FALSE(boxes.empty()) << c.file;
    std::vector<QRect> stops;
    std::vector<QRect> targets;
    for (const core::CrtBox& crt : boxes) {
      stops.push_back(
          test::CoveredPixels(crt.SweepLeft, crt.StopY - 0.5, crt.Right, crt.StopY + 0.5));
      targets.push_back(
          test::CoveredPixels(crt.SweepLeft, crt.TargetY - 0.5, crt.Right, crt.TargetY + 0.5));
    }
    const double stop_share = ShareNear(image, stops, render::ChartPalette::Down, 40);
    const double target_share = ShareNear(image, targets, render::ChartPalette::Up, 40);
    if (c.crt) {
      EXPECT_GT(stop_share, 0.8) << c.file;
      EXPECT_GT(target_share, 0.8) << c.file;
    } else {
      EXPECT_LT(stop_share, 0.2) << c.file;
      EXPECT_LT(target_share, 0.2) << c.file;
    }
  }
}

TEST(SnapshotRendererTest, SyntheticOperationsCenterOnTheLastPriceOrElseTheLastClose) {
  const ChartSnapshotPtr seeded = test::SeededEsSnapshot(SnapshotRenderer::SeededCandles);
  const double last_close = seeded->Candles[seeded->Candles.Count() - 1].Close;
  struct Case {
    std::optional<double> last_price;
    double expected_p;
  };
  for (const Case& c : {Case{6000.0, 6000.0}, Case{std::nullopt, last_close}}) {
    auto snapshot = std::make_shared<core::ChartSnapshot>(*seeded);
    snapshot->LastPrice = c.last_price;
    const SnapshotOperations operations = SnapshotRenderer::SyntheticOperations(*snapshot);
    std::vector<double> prices;
    for (const core::TradingLine& line : *operations.TradingLines->Lines) {
      prices.push_back(line.Price);
    }
    const double p = c.expected_p;
    EXPECT_EQ(prices, (std::vector<double>{p - 6, p - 12, p - 18, p + 4}));
    ASSERT_EQ(operations.Drawings.Drawings->size(), 4u);
    EXPECT_EQ((*operations.Drawings.Drawings)[1]->Points->at(0).Price, p + 20);
    EXPECT_EQ(operations.MacroEvents->size(), 2u);
  }
}

TEST(SnapshotRendererTest, SyntheticGammaCentresItsChainOnThePriceLessTheBasis) {
  // On 2025-01-15 15:00 UTC the March contract expires in 0.178 years: the fair-value basis at
  // 3.55 % is about 43.5 points, so the chain is centred on the strike nearest P - 43.5.
  const ChartSnapshotPtr seeded = test::SeededEsSnapshot(SnapshotRenderer::SeededCandles);
  struct Case {
    double price;
    double spot;
  };
  for (const Case& c : {Case{6862.5, 6820}, Case{6887.5, 6845}, Case{6880, 6835}}) {
    auto snapshot = std::make_shared<core::ChartSnapshot>(*seeded);
    snapshot->LastPrice = c.price;
    const core::GammaOverlay gamma = SnapshotRenderer::SyntheticGamma(*snapshot, test::SeededNow);
    ASSERT_NE(gamma.Snapshot, nullptr);
    EXPECT_FALSE(gamma.Error.has_value());
    const core::OptionChain& chain = gamma.Snapshot->Chain;
    EXPECT_EQ(chain.Spot, c.spot) << c.price;
    ASSERT_EQ(chain.Contracts.size(), 50u);
    EXPECT_EQ(chain.Contracts.front().Strike, c.spot - 60);
    EXPECT_EQ(chain.Contracts.back().Strike, c.spot + 60);
    // Three days later.
    EXPECT_EQ(
        chain.Contracts.front().Expiry,
        core::CalendarDate(std::chrono::year(2025), std::chrono::January, std::chrono::day(18)));
  }
}

TEST(SnapshotRendererTest, TheGammaImageShowsBothWallsZeroGammaAndTheStrikeProfileInTheChart) {
  // The image as the mode draws it, 1400 x 800 at the footprint zoom, once a week over a quarter:
  // the basis falls from 43.5 points towards the March expiry, then jumps to about 63 for June.
  for (int day = 0; day < 91; day += 7) {
    const double now = test::SeededNow + day * 86'400.0;
    SCOPED_TRACE(now);
    const ChartSnapshotPtr snapshot = test::SeededEsSnapshot(SnapshotRenderer::SeededCandles, now);
    const FootprintLayout layout = LayoutOf(*snapshot, 1400, 800, 1.2, 0);
    const core::GammaOverlay gamma = SnapshotRenderer::SyntheticGamma(*snapshot, now);
    ASSERT_NE(gamma.Snapshot, nullptr);
    const core::GammaSnapshot& levels = *gamma.Snapshot;
    const double basis = core::GammaSnapshots::ResolveBasis(gamma.Settings, levels.Underlying,
                                                            levels.Levels.Spot, now)
                             .Points;
    const auto in_chart = [&](double index_level) {
      const double price = core::GammaSnapshots::RoundToStep(index_level + basis, layout.TickSize);
      const int32_t ticks = core::PriceMath::PriceToTicks(price, layout.TickSize);
      return ticks >= layout.LowestTicks && ticks <= layout.HighestTicks;
    };

    std::vector<std::string> shown;
    for (const core::GammaLine& line : core::GammaSnapshots::Lines(levels, gamma.Settings)) {
      if (in_chart(line.IndexLevel)) shown.push_back(line.Label);
    }
    for (const char* label : {"Call Wall", "Put Wall", "Zero Gamma"}) {
      EXPECT_TRUE(std::ranges::any_of(
          shown, [&](const std::string& text) { return text.find(label) != std::string::npos; }))
          << label << " not among the lines in the chart: " << testing::PrintToString(shown);
    }

    ASSERT_TRUE(gamma.Settings.ShowStrikeProfile);
    ASSERT_EQ(gamma.Settings.StrikeProfileExpiry, core::GammaLevelsSettings::AllExpiriesProfile);
    int bars = 0;
    for (const core::StrikeExposure& strike : levels.Levels.Strikes) {
      bars += in_chart(strike.Strike) && strike.NetGex() != 0 ? 1 : 0;
    }
    EXPECT_GE(bars, 3) << "strike profile bars in the chart";
  }
}

TEST(SnapshotRendererTest, TheStemDropsOnlyTheFileNamesExtension) {
  EXPECT_EQ(SnapshotRenderer::Stem("/tmp/salida/chart.png"), "/tmp/salida/chart");
  EXPECT_EQ(SnapshotRenderer::Stem("/tmp/salida.v2/chart"), "/tmp/salida.v2/chart");
  EXPECT_EQ(SnapshotRenderer::Stem("chart.tar.png"), "chart.tar");
}

}  // namespace
}  // namespace vc::app
