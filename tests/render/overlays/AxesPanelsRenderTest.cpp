#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/indicators/BarTimerSettings.h"
#include "core/indicators/Overlay.h"
#include "core/marketdata/PriceMath.h"
#include "render/ChartFonts.h"
#include "render/GlyphFont.h"
#include "render/overlays/OverlayCanvas.h"

namespace vc::render {
namespace {

using test::InkIn;
using test::IsBackground;
using test::OnBackground;
using test::OverlayCanvas;
using test::PixelsNear;
using test::RowOf;
using vc::test::CoveredPixels;

// A label as the chart draws it: a glyph run of the regular typeface at the pixel size.
void DrawText(QPainter& painter, double x, double y, const QString& text, const QColor& color,
              int size = 11, TextAlign align = TextAlign::Left) {
  painter.setPen(color);
  GlyphFont(ChartFonts::Typeface(false), size).Draw(painter, x, y, text, align);
}

// The part of the image inside the rectangle, for comparing what two drawings left there.
QImage Crop(const QImage& image, const QRect& rect) { return image.copy(rect); }

core::OverlayPtr OverlayWith(std::vector<core::PanelBar> bars,
                             std::vector<core::OscillatorPanel> panels = {}) {
  return std::make_shared<const core::Overlay>(
      core::Overlay({}, {}, {}, {}, std::move(bars), std::move(panels)));
}

TEST(PriceAxisRenderTest, LabelsStandAboutTwentyEightPixelsApart) {
  struct Case {
    double row_height;
    int32_t step;
  };
  for (const Case c : {Case{7, 4}, Case{10, 3}, Case{11.2, 2}, Case{56, 1}}) {
    OverlayCanvas canvas;
    canvas.Layout.RowHeight = c.row_height;
    canvas.Layout.LowestTicks = canvas.Layout.HighestTicks - 12;
    const QImage image =
        canvas.Draw([&](QPainter& p) { canvas.Renderer.DrawPriceAxis(p, canvas.Layout, 2); });
    for (int32_t k = 0; k < 12; ++k) {
      const int32_t t = canvas.Layout.HighestTicks - k;
      const double top = canvas.Layout.TicksToTop(t);
      const double middle = top + c.row_height / 2;
      if (middle > canvas.Layout.PlotHeight - 10) break;
      const bool labelled = k % c.step == 0;
      // The grid marks the bottom edge of a labelled row; its price stands in the axis.
      EXPECT_EQ(image.pixel(100, RowOf(top + c.row_height)) == ChartPalette::Grid, labelled)
          << "row " << c.row_height << " px, row " << k;
      // The digits reach about 4 px above and below the middle of their row. A label that
      // would stand under the currency at the top of the axis is left out.
      const QRect axis_row =
          CoveredPixels(canvas.Layout.AxisLeft, middle - 1, canvas.Layout.Width, middle + 1);
      const bool under_currency = middle < 12;
      if (!under_currency && middle < 30) continue;  // the currency's edge: either way
      EXPECT_EQ(PixelsNear(image, axis_row, ChartPalette::MutedText, 60) > 0,
                labelled && !under_currency)
          << "row " << c.row_height << " px, row " << k;
    }
  }
}

TEST(PriceAxisRenderTest, PricesHaveTheDecimalsOfTheInstrumentsTick) {
  struct Case {
    double tick_size;
    int32_t ticks;
    const char* text;
  };
  for (const Case c :
       {Case{0.25, 21729, "5432.25"}, Case{0.005, 1086451, "5432.255"}, Case{0.25, -4, "-1.00"}}) {
    OverlayCanvas canvas;
    canvas.Layout.RowHeight = 56;
    canvas.Layout.TickSize = c.tick_size;
    canvas.Layout.HighestTicks = c.ticks;
    canvas.Layout.LowestTicks = c.ticks;
    const int decimals = core::PriceMath::DecimalsOf(c.tick_size);
    const QImage image = canvas.Draw(
        [&](QPainter& p) { canvas.Renderer.DrawPriceAxis(p, canvas.Layout, decimals); });
    // Centred in the 56 px row.
    const GlyphFont font(ChartFonts::Typeface(false), 11);
    const QImage expected = canvas.Draw([&](QPainter& p) {
      DrawText(p, canvas.Layout.AxisLeft + 6, 28 + (font.Ascent() - font.Descent()) / 2,
               QString(c.text), ChartPalette::Color(ChartPalette::MutedText));
    });
    const QRect axis(400, 0, 78, 56);
    EXPECT_GT(InkIn(image, axis), 20) << c.text;
    EXPECT_EQ(Crop(image, axis), Crop(expected, axis)) << c.text;
  }
}

TEST(PriceAxisRenderTest, QuoteAndLastPriceLinesCrossThePriceAreaFaintly) {
  OverlayCanvas canvas;
  canvas.Snapshot.Bid = canvas.PriceAt(5);
  canvas.Snapshot.Ask = canvas.PriceAt(6);
  canvas.Snapshot.LastPrice = canvas.PriceAt(10);
  const QImage image = canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawQuoteLines(p, canvas.Snapshot, canvas.Layout);
    canvas.Renderer.DrawLastPriceLine(p, canvas.Snapshot, canvas.Layout);
  });
  struct Case {
    int rows;
    QRgb color;
  };
  for (const Case c :
       {Case{5, ChartPalette::WithAlpha(ChartPalette::Up, 110).rgba()},
        Case{6, ChartPalette::WithAlpha(ChartPalette::Down, 110).rgba()},
        Case{10, ChartPalette::WithAlpha(ChartPalette::PointOfControl, 140).rgba()}}) {
    const int y = RowOf(c.rows * 10 + 5);
    EXPECT_TRUE(test::Near(image.pixel(0, y), OnBackground(c.color))) << c.rows;
    EXPECT_TRUE(test::Near(image.pixel(399, y), OnBackground(c.color))) << c.rows;
    EXPECT_TRUE(IsBackground(image.pixel(400, y))) << c.rows;
    EXPECT_TRUE(IsBackground(image.pixel(200, y + 1))) << c.rows;
  }
  // Without quotes nothing is drawn.
  OverlayCanvas quiet;
  const QImage none = quiet.Draw([&](QPainter& p) {
    quiet.Renderer.DrawQuoteLines(p, quiet.Snapshot, quiet.Layout);
    quiet.Renderer.DrawLastPriceLine(p, quiet.Snapshot, quiet.Layout);
  });
  EXPECT_EQ(InkIn(none, none.rect()), 0);
}

// A visible candle with its volumes set as a history bar or a footprint would have them.
void SetVolumes(OverlayCanvas& canvas, int32_t index, double bar_volume, double total,
                double delta) {
  auto& candle = const_cast<core::FrozenCandle&>(canvas.Snapshot.Candles[index]);
  candle.BarVolume = bar_volume;
  candle.TotalVolume = total;
  candle.Delta = delta;
}

TEST(VolumePanelRenderTest, BarsAreColouredByDeltaAndGreyWithoutTradeDetail) {
  OverlayCanvas canvas;
  SetVolumes(canvas, 2, 0, 200, 15);  // buyers: up
  SetVolumes(canvas, 3, 0, 100, -5);  // sellers: down
  SetVolumes(canvas, 4, 200, 0, 0);   // a history bar without detail: grey
  const QImage image = canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawVolumePanel(p, canvas.Snapshot.Candles, canvas.Layout);
  });
  const double floor = 300 + 80 - 2;
  struct Case {
    int32_t index;
    QRgb color;
    double height;
  };
  for (const Case c : {Case{2, ChartPalette::Up, 74}, Case{3, ChartPalette::Down, 37},
                       Case{4, ChartPalette::VolumeWithoutDetail, 74}}) {
    const double left = canvas.Layout.ColumnLeft(c.index) + 6;  // 70 % of 40 px, centred
    const QRect bar = CoveredPixels(left, floor - c.height, left + 28, floor);
    const QRgb expected = OnBackground(ChartPalette::WithAlpha(c.color, 190).rgba());
    EXPECT_EQ(vc::test::CountPixels(image, bar, [&](QRgb p) { return test::Near(p, expected); }),
              bar.width() * bar.height())
        << c.index;
    EXPECT_TRUE(IsBackground(image.pixel(bar.left() - 1, bar.center().y()))) << c.index;
    EXPECT_TRUE(IsBackground(image.pixel(bar.center().x(), bar.top() - 1))) << c.index;
    EXPECT_TRUE(IsBackground(image.pixel(bar.center().x(), bar.bottom() + 1))) << c.index;
  }
  EXPECT_EQ(image.pixel(470, 300), ChartPalette::Grid);  // the separator spans the axis too
}

TEST(VolumePanelRenderTest, PanelBarsHangFromTheMiddleOfThePanel) {
  OverlayCanvas canvas;
  canvas.Snapshot.Overlays.push_back(
      {"delta", OverlayWith({{OverlayCanvas::OpenOf(3), -1, "#ff2ea67a", false},
                             {OverlayCanvas::OpenOf(5), 1, "#ffd6584f", true},
                             {OverlayCanvas::OpenOf(0), 1, "#ffd6584f", false}})});
  const QImage image = canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawIndicatorPanelBars(p, canvas.Snapshot, canvas.Layout);
  });
  const double baseline = 340;
  const int down_x = static_cast<int>(canvas.Layout.ColumnLeft(3) + 20);
  // -1 runs from the baseline to 3 px above the panel's bottom (380), outlined there in the
  // dark outline colour.
  EXPECT_EQ(image.pixel(down_x, 360), 0xFF2EA67Au);
  EXPECT_EQ(image.pixel(down_x, 376), 0xFF2EA67Au);
  EXPECT_TRUE(test::Near(image.pixel(down_x, 377), OnBackground(ChartPalette::PanelBarOutline)));
  // +1 rises as far above it, with the white outline of an emphasised bar.
  const int up_x = static_cast<int>(canvas.Layout.ColumnLeft(5) + 20);
  EXPECT_EQ(image.pixel(up_x, 320), 0xFFD6584Fu);
  EXPECT_TRUE(
      test::Near(image.pixel(up_x, RowOf(303)),
                 vc::test::Blend(ChartPalette::WithAlpha(0xFFFFFFFF, 210).rgba(), 0xFFD6584F)));
  EXPECT_TRUE(IsBackground(image.pixel(up_x, RowOf(303) - 1)));
  // The baseline is drawn once, across the price area only; candle 0 is not visible.
  EXPECT_TRUE(
      test::Near(image.pixel(10, RowOf(baseline)),
                 OnBackground(ChartPalette::WithAlpha(ChartPalette::MutedText, 90).rgba())));
  EXPECT_TRUE(IsBackground(image.pixel(420, RowOf(baseline))));
  EXPECT_EQ(PixelsNear(image, QRect(0, 301, 2, 79), 0xFFD6584F, 10), 0);
}

// An RSI-like panel with a line from 20 to 56.78 and a MACD-like one of positive histogram bars
// and a line, each 100 px tall above the volume panel.
struct PanelCase {
  OverlayCanvas Canvas;
  QImage Image;

  PanelCase() {
    Canvas.AddOscillatorPanels(2, 100);
    core::OscillatorPanel rsi{"RSI 14", 0.0, 100.0, {30, 50, 70}, {}};
    core::PanelSeries rsi_line{"RSI", "#ffa371f7", {}, 1.5, false, ""};
    core::OscillatorPanel macd{"MACD", std::nullopt, std::nullopt, {}, {}};
    core::PanelSeries histogram{"Hist", "#ff2ea67a", {}, 1, true, "#ffd6584f"};
    core::PanelSeries signal{"Signal", "#ff58a6ff", {}, 1.5, false, ""};
    for (int32_t i = 0; i < OverlayCanvas::Candles; ++i) {
      rsi_line.Points.push_back({OverlayCanvas::OpenOf(i), i == 11 ? 56.78 : 20.0 + i});
      histogram.Points.push_back({OverlayCanvas::OpenOf(i), 1.0 + i});
      signal.Points.push_back({OverlayCanvas::OpenOf(i), 3.14159});
    }
    rsi.Series.push_back(rsi_line);
    macd.Series = {histogram, signal};
    Canvas.Snapshot.Overlays.push_back({"rsi", OverlayWith({}, {rsi})});
    Canvas.Snapshot.Overlays.push_back({"macd", OverlayWith({}, {macd})});
    Image = Canvas.Draw([&](QPainter& p) {
      Canvas.Renderer.DrawOscillatorPanels(p, Canvas.Snapshot, Canvas.Layout);
    });
  }
  // Y of a value in the panel from `top` over the range.
  static double Y(double top, double value, double min, double max) {
    return top + 96 - (value - min) / (max - min) * 82;
  }
};

// What the last-value text of a series looks like, drawn alone.
QImage ValueText(OverlayCanvas& canvas, double top, const char* text, const char* color) {
  return canvas.Draw([&](QPainter& p) {
    DrawText(p, canvas.Layout.AxisLeft + 6, top + 11, QString(text),
             canvas.Renderer.ColorOf(color));
  });
}

TEST(OscillatorPanelRenderTest, ABoundedPanelDrawsItsMiddleGuideFainterAndOneDecimal) {
  PanelCase c;
  const double top = 300;
  const int x = 10;  // left of the first visible column's centre: no line there
  const QRgb faint = OnBackground(ChartPalette::WithAlpha(ChartPalette::MutedText, 90).rgba());
  const QRgb fainter = OnBackground(ChartPalette::WithAlpha(ChartPalette::MutedText, 50).rgba());
  EXPECT_TRUE(test::Near(c.Image.pixel(x, RowOf(PanelCase::Y(top, 30, 0, 100))), faint));
  EXPECT_TRUE(test::Near(c.Image.pixel(x, RowOf(PanelCase::Y(top, 70, 0, 100))), faint));
  EXPECT_TRUE(test::Near(c.Image.pixel(x, RowOf(PanelCase::Y(top, 50, 0, 100))), fainter));
  EXPECT_TRUE(
      test::Near(c.Image.pixel(x, RowOf(top)),
                 OnBackground(ChartPalette::WithAlpha(ChartPalette::MutedText, 110).rgba())));
  // The line passes through the centre of a visible column at its value.
  const QPoint on_line(static_cast<int>(c.Canvas.Layout.ColumnLeft(4) + 20),
                       static_cast<int>(PanelCase::Y(top, 24, 0, 100)));
  EXPECT_LT(vc::test::ColorDistance(c.Image.pixel(on_line), 0xFFA371F7), 60);

  const QRect value(400, static_cast<int>(top) + 1, 78, 14);
  EXPECT_EQ(Crop(c.Image, value), Crop(ValueText(c.Canvas, top, "56.8", "#ffa371f7"), value));
}

TEST(OscillatorPanelRenderTest, AnUnboundedHistogramPanelKeepsZeroInRangeAndTwoDecimals) {
  PanelCase c;
  const double top = 400;
  // Values 3 … 12 are visible: the range runs from 0, so the bars stand on the band's bottom.
  const double zero = PanelCase::Y(top, 0, 0, 12);
  const int x = static_cast<int>(c.Canvas.Layout.ColumnLeft(11) + 20);
  EXPECT_EQ(c.Image.pixel(x, static_cast<int>(zero) - 1), 0xFF2EA67Au);
  EXPECT_EQ(c.Image.pixel(x, static_cast<int>(PanelCase::Y(top, 12, 0, 12)) + 1), 0xFF2EA67Au);
  EXPECT_TRUE(IsBackground(c.Image.pixel(x, static_cast<int>(zero) + 1)));
  const int gap = static_cast<int>(c.Canvas.Layout.ColumnLeft(11) + 5);  // 60 % of the column
  EXPECT_TRUE(IsBackground(c.Image.pixel(gap, static_cast<int>(zero) - 1)));

  const QRect value(400, static_cast<int>(top) + 1, 78, 14);
  EXPECT_EQ(Crop(c.Image, value), Crop(ValueText(c.Canvas, top, "3.14", "#ff58a6ff"), value));
  // Titles in muted text at the top left of each panel.
  EXPECT_GT(PixelsNear(c.Image, QRect(6, 301, 60, 12), ChartPalette::MutedText, 30), 5);
  EXPECT_GT(PixelsNear(c.Image, QRect(6, 401, 60, 12), ChartPalette::MutedText, 30), 5);
}

TEST(OscillatorPanelRenderTest, NegativeHistogramValuesTakeTheNegativeColour) {
  OverlayCanvas canvas;
  canvas.AddOscillatorPanels(1, 100);
  core::OscillatorPanel panel{"Delta", std::nullopt, std::nullopt, {}, {}};
  core::PanelSeries bars{"Hist", "#ff2ea67a", {}, 1, true, "#ffd6584f"};
  bars.Points = {{OverlayCanvas::OpenOf(4), -2}, {OverlayCanvas::OpenOf(5), 2}};
  panel.Series.push_back(bars);
  canvas.Snapshot.Overlays.push_back({"delta", OverlayWith({}, {panel})});
  const QImage image = canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawOscillatorPanels(p, canvas.Snapshot, canvas.Layout);
  });
  const double zero = PanelCase::Y(300, 0, -2, 2);
  EXPECT_EQ(
      image.pixel(static_cast<int>(canvas.Layout.ColumnLeft(4) + 20), static_cast<int>(zero) + 5),
      0xFFD6584Fu);
  EXPECT_EQ(
      image.pixel(static_cast<int>(canvas.Layout.ColumnLeft(5) + 20), static_cast<int>(zero) - 5),
      0xFF2EA67Au);
}

TEST(SummariesRenderTest, BarStatisticsFollowTheColumnPitch) {
  struct Line {
    const char* text;
    int font_size;
    double below;
  };
  struct Case {
    double pitch;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {120, {{"\u0394 +12  V 340", 11, 0}}},
      {60, {{"\u0394 +12", 11, 0}, {"V 340", 11, 11}}},
      {30, {{"+12", 9, 0}, {"340", 9, 11}}},
  };
  for (const Case& c : cases) {
    OverlayCanvas canvas;
    const QImage image = canvas.Draw([&](QPainter& p) {
      p.setPen(ChartPalette::Color(ChartPalette::Up));
      canvas.Renderer.DrawBarStats(p, 12, 340, c.pitch, c.pitch - 2, 200, 400);
    });
    const QImage expected = canvas.Draw([&](QPainter& p) {
      for (const Line& line : c.lines) {
        DrawText(p, 200, 400 + line.below, QString::fromUtf8(line.text),
                 ChartPalette::Color(ChartPalette::Up), line.font_size, TextAlign::Center);
      }
    });
    EXPECT_GT(InkIn(image, image.rect()), 30) << c.pitch;
    EXPECT_EQ(image, expected) << c.pitch;
  }
}

TEST(SummariesRenderTest, TimeLabelsStayOnTheSameCandlesWhileScrolling) {
  OverlayCanvas canvas;
  canvas.Layout.ColumnPitch = 20;  // a label every third candle: 0, 3, 6, 9
  canvas.Layout.ColumnWidth = 20;
  const QImage image = canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawSummaries(p, canvas.Snapshot.Candles, canvas.Layout);
  });
  for (int32_t i = canvas.Layout.StartIndex; i < canvas.Layout.EndIndex; ++i) {
    const double cx = canvas.Layout.ColumnLeft(i) + 10;
    const QRect label = CoveredPixels(cx - 4, 380 + 51 - 8, cx + 4, 380 + 51);
    EXPECT_EQ(InkIn(image, label) > 0, i % 3 == 0) << i;
  }
  // Without bar statistics in the layout the delta and volume are not drawn.
  EXPECT_EQ(InkIn(image, QRect(0, 381, 400, 20)), 0);
}

// The timer box of the bar timer on a chart whose newest candle opened at `open`, at `now`.
struct TimerCase {
  OverlayCanvas Canvas;
  core::BarTimerSettings Settings;
  QImage Image;
  QRect Box;  // the pixels inside the box's border

  TimerCase(const core::Timeframe& timeframe, double seconds_left, bool no_live_data) {
    Canvas.Snapshot.Timeframe = &timeframe;
    Canvas.Snapshot.Candles = vc::test::MakeFlatCandles(
        OverlayCanvas::Candles, OverlayCanvas::FirstOpen, timeframe.Seconds, 1005);
    const double open = OverlayCanvas::FirstOpen + 11 * timeframe.Seconds;
    Canvas.Renderer.SetClock([=, &timeframe] { return open + timeframe.Seconds - seconds_left; });
    Image = Canvas.Draw([&](QPainter& p) {
      Canvas.Renderer.DrawBarTimer(p, Canvas.Snapshot, Canvas.Layout, Settings, no_live_data);
    });
  }
  // The box's edges on its middle row: its first pixel right of the price area, and the first
  // background pixel after it.
  int LeftEdge() const {
    const int y = 340;
    for (int x = 400; x < Image.width(); ++x) {
      if (!IsBackground(Image.pixel(x, y))) return x;
    }
    return -1;
  }
  int RightEdge() const {
    for (int x = LeftEdge(); x >= 0 && x < Image.width(); ++x) {
      if (IsBackground(Image.pixel(x, 340))) return x;
    }
    return Image.width();
  }
};

// The box's width in the price axis' column (x 403 to 475): its text in "Consolas" bold at 34 %
// of the 80 px panel, at most 18 px, + 26, with less room around a longer text and a smaller
// font for a text that would leave less than 8.
double TimerWidth(const char* text) {
  const double measured = GlyphFont(ChartFonts::MonoTypeface(true), 18).Measure(QString(text));
  return std::min(72.0, measured + 26);
}

TEST(BarTimerRenderTest, CountsDownInTheTextColourAndWarnsNearTheClose) {
  struct Case {
    const core::Timeframe* timeframe;
    double seconds_left;
    bool no_live_data;
    const char* text;
    bool warning;
    bool progress;
  };
  const Case cases[] = {
      {&core::Timeframes::M5, 40, false, "00:40", false, true},
      {&core::Timeframes::M5, 9, false, "00:09", true, true},
      {&core::Timeframes::D1, 3 * 3600, false, "3:00:00", false, true},
      {&core::Timeframes::M5, 40, true, "--:--", false, false},
  };
  const QRgb text_color = 0xFFE6EDF3;
  const QRgb warning_color = 0xFFF0883E;
  const QRgb progress_color = 0xFF2F81F7;
  for (const Case& c : cases) {
    const TimerCase timer(*c.timeframe, c.seconds_left, c.no_live_data);
    const QImage& image = timer.Image;
    // In the price axis' column beside the volume panel, centred in it, as wide as its text
    // allows: the volume bars of the price area stay uncovered.
    const double middle = (403 + 475) / 2.0;
    EXPECT_NEAR(timer.LeftEdge(), middle - TimerWidth(c.text) / 2, 1.5) << c.text;
    EXPECT_NEAR(timer.RightEdge(), middle + TimerWidth(c.text) / 2, 1.5) << c.text;
    EXPECT_TRUE(IsBackground(image.pixel(398, 340))) << c.text;
    EXPECT_TRUE(IsBackground(image.pixel(440, 300))) << c.text;
    const int right = timer.RightEdge();
    const QRect inside(timer.LeftEdge() + 3, 312, right - timer.LeftEdge() - 6, 50);
    const int warm = PixelsNear(image, inside, warning_color, 12);
    const int plain = PixelsNear(image, inside, text_color, 12);
    EXPECT_EQ(warm > 10, c.warning) << c.text;
    EXPECT_EQ(plain > 10, !c.warning) << c.text;
    // The border: warning colour when warning, else the grid colour.
    const int top_edge = [&] {
      for (int y = 300; y < 380; ++y) {
        if (!IsBackground(image.pixel(440, y))) return y;
      }
      return -1;
    }();
    ASSERT_GT(top_edge, 300) << c.text;
    // An edge between two pixel rows is shared by both: the nearer one counts.
    const QRgb border_color = c.warning ? warning_color : ChartPalette::Grid;
    const int border =
        std::min(vc::test::ColorDistance(image.pixel(440, top_edge), border_color),
                 vc::test::ColorDistance(image.pixel(440, top_edge + 1), border_color));
    EXPECT_LT(border, c.warning ? 70 : 12)
        << c.text << " " << vc::test::Hex(image.pixel(440, top_edge));
    // The progress bar fills the elapsed part of the candle over its track.
    const int bar_colour_pixels =
        PixelsNear(image, inside, c.warning ? warning_color : progress_color, 12);
    EXPECT_EQ(bar_colour_pixels > 0, c.progress || c.warning) << c.text;
    EXPECT_GT(PixelsNear(image, inside, ChartPalette::Grid, 2), 0) << c.text;
  }
}

TEST(BarTimerRenderTest, ABottomInsetPlacesTheBoxAboveTheControlsBottom) {
  OverlayCanvas canvas;
  core::BarTimerSettings settings;
  settings.BottomInset = 20;
  settings.ShowProgress = false;
  canvas.Renderer.SetClock([] { return OverlayCanvas::OpenOf(11) + 100; });
  const QImage image = canvas.Draw([&](QPainter& p) {
    canvas.Renderer.DrawBarTimer(p, canvas.Snapshot, canvas.Layout, settings, false);
  });
  int bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    if (!IsBackground(image.pixel(360, y))) bottom = y;
  }
  EXPECT_NEAR(bottom, canvas.Layout.Height - 20 - 1, 1);
  EXPECT_EQ(PixelsNear(image, image.rect(), 0xFF2F81F7, 12), 0);  // no progress bar
}

}  // namespace
}  // namespace vc::render
