// The labels of a frame stay whole and apart at every chart size: where two of them would meet,
// the one that ranks higher keeps its place and the other moves or shortens.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/ChartGeometry.h"
#include "core/chart/TradingLineGeometry.h"
#include "core/chart/TradingOverlay.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/marketdata/PriceMath.h"
#include "render/FootprintRenderer.h"
#include "support/SeededChart.h"

namespace vc::render {
namespace {

using DrawnTexts = std::vector<FootprintRenderer::DrawnText>;

// Where an indicator legend covers the chart: 8 px from the left, 24 px from the top.
const core::ChartRect kLegend{8, 24, 252, 26};

// The seeded chart with its HUD rows as at any time of day (no session warning).
const core::ChartSnapshotPtr& TextsSnapshot() {
  static const core::ChartSnapshotPtr snapshot = [] {
    auto copy = std::make_shared<core::ChartSnapshot>(*test::SeededEsSnapshot(60));
    if (copy->Hud) copy->Hud->SessionWarning = false;
    return core::ChartSnapshotPtr(std::move(copy));
  }();
  return snapshot;
}

struct TextsFrame {
  core::FootprintLayout Layout;
  DrawnTexts Texts;
};

// One frame of the seeded chart, `width` x `height` at the zoom, with its labels recorded.
TextsFrame DrawTextsFrame(int width, int height, double zoom, const FrameInputs& inputs) {
  core::ChartView view;
  view.Zoom = zoom;
  std::optional<double> followed;
  const std::optional<core::FootprintLayout> layout =
      core::ChartGeometry::Compute(TextsSnapshot()->Candles, TextsSnapshot()->Instrument->TickSize,
                                   width, height, view, followed, 0);
  EXPECT_TRUE(layout.has_value());
  TextsFrame frame{layout.value_or(core::FootprintLayout{}), {}};
  FootprintRenderer renderer;
  // 100 s before the forming candle closes.
  const double open = TextsSnapshot()->Candles[TextsSnapshot()->Candles.Count() - 1].OpenTime;
  renderer.SetClock([open] { return open + 200; });
  renderer.RecordTextsInto(&frame.Texts);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  renderer.Render(painter, *TextsSnapshot(), frame.Layout, inputs);
  return frame;
}

// A row's price a number of ticks away from the last price.
double PriceNearLast(int ticks) {
  const double tick = TextsSnapshot()->Instrument->TickSize;
  return core::PriceMath::SnapToTick(*TextsSnapshot()->LastPrice + ticks * tick, tick);
}

core::TradingLine TextsLine(double price, std::string label, std::optional<int32_t> order) {
  core::TradingLine line;
  line.Price = price;
  line.Label = std::move(label);
  line.Color = "#2f81f7";
  line.Closable = true;
  line.CancelOrderId = order;
  return line;
}

// The position at the last price with a stop one tick and a target two ticks away, so that
// their labels would lie on one another.
std::shared_ptr<const core::TradingOverlay> CrowdedLines() {
  core::TradingLine position = TextsLine(PriceNearLast(0), "Posici\u00f3n", {});
  position.Badge = "+1  PnL +$12.50 (+1 t)";
  core::TradingLine stop = TextsLine(PriceNearLast(-1), "Sell stop 1 @ 6699.75", 11);
  stop.Badge = "Riesgo -$12.50 (-1 t)";
  core::TradingLine target = TextsLine(PriceNearLast(2), "Sell limit 1 @ 6700.50", 12);
  target.Badge = "Objetivo +$25.00 (+2 t)";
  return std::make_shared<const core::TradingOverlay>(
      core::TradingOverlay{std::make_shared<const std::vector<core::TradingLine>>(
          std::vector<core::TradingLine>{position, stop, target})});
}

FrameInputs EverythingOn() {
  FrameInputs inputs;
  inputs.BarTimer = std::make_shared<const core::BarTimerSettings>();
  inputs.TradingLines = CrowdedLines();
  inputs.CoveredAreas = {kLegend};
  return inputs;
}

QRectF RectOf(const core::ChartRect& rect) {
  return QRectF(rect.Left, rect.Top, rect.Width, rect.Height);
}

std::string Describe(const FootprintRenderer::DrawnText& text) {
  const QRectF& box = text.Box;
  return "\"" + text.Text.toStdString() + "\" at (" + std::to_string(box.left()) + ", " +
         std::to_string(box.top()) + ") - (" + std::to_string(box.right()) + ", " +
         std::to_string(box.bottom()) + ")";
}

// Two boxes share more than their edges.
bool Overlap(const QRectF& a, const QRectF& b) {
  return a.adjusted(0.5, 0.5, -0.5, -0.5).intersects(b.adjusted(0.5, 0.5, -0.5, -0.5));
}

std::vector<std::string> OverlappingPairs(const DrawnTexts& texts) {
  std::vector<std::string> pairs;
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = i + 1; j < texts.size(); ++j) {
      if (Overlap(texts[i].Box, texts[j].Box)) {
        pairs.push_back(Describe(texts[i]) + " and " + Describe(texts[j]));
      }
    }
  }
  return pairs;
}

const FootprintRenderer::DrawnText* Find(const DrawnTexts& texts,
                                         const std::function<bool(const QString&)>& which) {
  const auto found =
      std::find_if(texts.begin(), texts.end(),
                   [&](const FootprintRenderer::DrawnText& t) { return which(t.Text); });
  return found == texts.end() ? nullptr : &*found;
}

struct Size {
  int Width;
  int Height;
  double Zoom;
};

// Side panes' charts from narrow to wide at the zoom of a new side pane, and main charts at the
// zoom of a new one.
constexpr Size kSizes[] = {
    {200, 300, 0.35}, {260, 300, 0.35}, {420, 330, 0.35}, {500, 560, 1.2}, {960, 540, 1.2},
};

TEST(FrameTextsTest, NoTwoLabelsOfAFrameOverlapAndPriceLabelsStayWhole) {
  for (const Size& size : kSizes) {
    const TextsFrame frame = DrawTextsFrame(size.Width, size.Height, size.Zoom, EverythingOn());
    const std::string at = std::to_string(size.Width) + " x " + std::to_string(size.Height);
    EXPECT_EQ(OverlappingPairs(frame.Texts), std::vector<std::string>{}) << at;
    for (const FootprintRenderer::DrawnText& text : frame.Texts) {
      // Nothing is cut at the chart's sides, and a price label not at the bottom of its area.
      EXPECT_GE(text.Box.left(), -0.5) << at << " " << Describe(text);
      EXPECT_LE(text.Box.right(), frame.Layout.Width + 0.5) << at << " " << Describe(text);
      if (text.Box.left() >= frame.Layout.AxisLeft && text.Box.top() < frame.Layout.PlotHeight) {
        EXPECT_LE(text.Box.bottom(), frame.Layout.PlotHeight + 0.5) << at << " " << Describe(text);
      }
    }
  }
}

TEST(FrameTextsTest, TheHudShortensItsHeaderBeforeTheAxisAndMovesItsBoxOffTheLegend) {
  FrameInputs with_legend;
  with_legend.CoveredAreas = {kLegend};
  for (const Size& size : kSizes) {
    const TextsFrame frame = DrawTextsFrame(size.Width, size.Height, size.Zoom, with_legend);
    const std::string at = std::to_string(size.Width) + " x " + std::to_string(size.Height);
    const FootprintRenderer::DrawnText* header =
        Find(frame.Texts, [](const QString& text) { return text.startsWith(u"ES M5 "); });
    ASSERT_NE(header, nullptr) << at;
    EXPECT_LE(header->Box.right(), frame.Layout.AxisLeft) << at << " " << Describe(*header);
    // Whole fields only: the open time, then each value with its letter.
    EXPECT_FALSE(header->Text.endsWith(u' ')) << at;
    const FootprintRenderer::DrawnText* box =
        Find(frame.Texts, [](const QString& text) { return text.startsWith(u"Trend"); });
    if (box == nullptr) continue;  // no room left for it
    EXPECT_FALSE(Overlap(box->Box, RectOf(kLegend))) << at << " " << Describe(*box);
    EXPECT_LE(box->Box.bottom(), frame.Layout.PlotHeight) << at << " " << Describe(*box);
  }
  // An opened legend reaches far down a wide chart: the box goes below it.
  FrameInputs inputs;
  inputs.CoveredAreas = {{8, 24, 700, 150}};
  const TextsFrame frame = DrawTextsFrame(960, 540, 1.2, inputs);
  const FootprintRenderer::DrawnText* box =
      Find(frame.Texts, [](const QString& text) { return text.startsWith(u"Trend"); });
  ASSERT_NE(box, nullptr);
  EXPECT_GE(box->Box.top(), 174) << Describe(*box);
}

TEST(FrameTextsTest, TheCountdownLeavesTheVolumeBarsToTheCandles) {
  for (const Size& size : kSizes) {
    const TextsFrame frame = DrawTextsFrame(size.Width, size.Height, size.Zoom, EverythingOn());
    const std::string at = std::to_string(size.Width) + " x " + std::to_string(size.Height);
    const FootprintRenderer::DrawnText* countdown =
        Find(frame.Texts, [](const QString& text) { return text == u"01:40"; });
    ASSERT_NE(countdown, nullptr) << at;
    const core::FootprintLayout& layout = frame.Layout;
    const core::CandleList& candles = TextsSnapshot()->Candles;
    double highest = 0;
    for (int32_t i = layout.StartIndex; i < layout.EndIndex; ++i) {
      highest = std::max(highest, candles[i].ShownVolume());
    }
    for (int32_t i = layout.StartIndex; i < layout.EndIndex; ++i) {
      const double height = candles[i].ShownVolume() * (layout.VolumeHeight - 6) / highest;
      const double width = layout.ColumnWidth * 0.7;
      const double bottom = layout.VolumeTop() + layout.VolumeHeight - 2;
      const QRectF bar(layout.ColumnLeft(i) + (layout.ColumnWidth - width) / 2, bottom - height,
                       width, height);
      EXPECT_FALSE(Overlap(countdown->Box, bar))
          << at << " candle " << i << " " << Describe(*countdown);
    }
  }
}

TEST(FrameTextsTest, TheNumbersUnderACandleAreDrawnOnlyWhereTheyFitItsColumn) {
  const auto stats_of = [](const TextsFrame& frame) {
    DrawnTexts stats;
    const double band = frame.Layout.VolumeTop() + frame.Layout.VolumeHeight;
    for (const FootprintRenderer::DrawnText& text : frame.Texts) {
      if (text.Box.top() >= band && text.Box.bottom() <= band + 30) stats.push_back(text);
    }
    return stats;
  };
  // Narrow columns, down to the least zoom that still shows footprint cells: what is drawn fits
  // its column.
  for (const double zoom : {0.27, 0.3, 0.35}) {
    const TextsFrame narrow = DrawTextsFrame(420, 330, zoom, FrameInputs{});
    const std::string at = "zoom " + std::to_string(zoom);
    for (const FootprintRenderer::DrawnText& text : stats_of(narrow)) {
      EXPECT_LE(text.Box.width(), narrow.Layout.ColumnWidth) << at << " " << Describe(text);
    }
    EXPECT_EQ(OverlappingPairs(stats_of(narrow)), std::vector<std::string>{}) << at;
  }
  // Wide columns: every candle shows its delta and volume.
  const TextsFrame wide = DrawTextsFrame(960, 540, 1.2, FrameInputs{});
  EXPECT_EQ(stats_of(wide).size(), static_cast<size_t>(wide.Layout.VisibleCount()));
}

TEST(FrameTextsTest, AnOrdersLabelStandsBesideThePositionsLabelInsteadOfOnIt) {
  const TextsFrame frame = DrawTextsFrame(960, 540, 1.2, EverythingOn());
  const FootprintRenderer::DrawnText* position =
      Find(frame.Texts, [](const QString& text) { return text.startsWith(u"Posici\u00f3n"); });
  const FootprintRenderer::DrawnText* stop =
      Find(frame.Texts, [](const QString& text) { return text.startsWith(u"Sell stop"); });
  ASSERT_NE(position, nullptr);
  ASSERT_NE(stop, nullptr);
  // The position keeps its place at the axis.
  EXPECT_NEAR(position->Box.right(), frame.Layout.AxisLeft - core::TradingLineGeometry::Gap, 0.01);
  EXPECT_FALSE(Overlap(stop->Box, position->Box)) << Describe(*stop);
}

}  // namespace
}  // namespace vc::render
