// The texts around and on the charts of a window stay whole and apart at the window's sizes:
// buttons, chips and labels as wide as their texts, buttons never on one another, the legend
// clear of the price axis and of the HUD's trend box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PublicationHold.h"
#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/dialogs/ElidedLabel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/chart/ChartGeometry.h"
#include "core/trading/Order.h"
#include "core/trading/TradingSnapshot.h"
#include "render/FootprintRenderer.h"

namespace vc::app {
namespace {

constexpr int kWaitMs = 30000;

std::string NameOf(const QWidget* widget, const QString& text) {
  return std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

// Every visible button, label and selector under `root` whose text is cut: narrower than it
// asks to be.
std::vector<std::string> CutTexts(const QWidget* root) {
  std::vector<std::string> cut;
  for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    if (button->width() < button->sizeHint().width()) {
      cut.push_back(NameOf(button, button->text()) + " " + std::to_string(button->width()) + " < " +
                    std::to_string(button->sizeHint().width()));
    }
  }
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    // An elided label shortens on purpose; a wrapping one grows downwards.
    if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() ||
        qobject_cast<const ElidedLabel*>(label) != nullptr) {
      continue;
    }
    if (label->width() < label->sizeHint().width()) {
      cut.push_back(NameOf(label, label->text()) + " " + std::to_string(label->width()) + " < " +
                    std::to_string(label->sizeHint().width()));
    }
  }
  for (const QComboBox* combo : root->findChildren<QComboBox*>()) {
    if (!combo->isVisible()) continue;
    // Its text, and room for the arrow beside it.
    const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText()) + 24;
    if (combo->width() < needed) {
      cut.push_back(NameOf(combo, combo->currentText()) + " " + std::to_string(combo->width()) +
                    " < " + std::to_string(needed));
    }
  }
  return cut;
}

// Every visible button under `root` drawn over a sibling button or past the edge of its parent.
std::vector<std::string> HiddenButtons(const QWidget* root) {
  std::vector<std::string> hidden;
  for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    const std::string name =
        NameOf(button, button->text().isEmpty() ? button->toolTip() : button->text());
    if (!button->parentWidget()->rect().contains(button->geometry())) {
      hidden.push_back(name + " past the edge of its parent");
    }
    for (const QObject* child : button->parentWidget()->children()) {
      const auto* other = qobject_cast<const QAbstractButton*>(child);
      if (other == nullptr || other == button || !other->isVisible()) continue;
      if (other->geometry().intersects(button->geometry())) hidden.push_back(name + " overlaps");
    }
  }
  return hidden;
}

class ChartWindowTextsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A window as the program builds it, with its trading panels and strategies, but no left panel.
  // Resizes the window and waits until the charts have drawn their candles at this size.
  static void Settle(ChartWindow& window, const QSize& size) {
    window.resize(size);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (const ChartControl* chart : window.AllCharts()) {
            if (!chart->Layout() || chart->Layout()->Width != chart->width()) return false;
          }
          return true;
        },
        kWaitMs));
    QTest::qWait(50);
  }

  ChartWindow& Open() {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    inputs.Ibkr = &ibkr_;
    auto* window = new ChartWindow(std::move(inputs));
    windows_.emplace_back(window);
    return *window;
  }

  IbkrConnection ibkr_{std::nullopt};
  std::vector<QPointer<ChartWindow>> windows_;
};

// The window's first size, and narrower windows in which the side panes come down to their
// least width.
const QSize kSizes[] = {{1100, 700}, {900, 620}, {760, 560}};

TEST_F(ChartWindowTextsTest, ButtonsChipsAndLabelsOfTheChartsAreAsWideAsTheirTexts) {
  ChartWindow& window = Open();
  window.show();
  for (const QSize& size : kSizes) {
    ASSERT_NO_FATAL_FAILURE(Settle(window, size));
    EXPECT_EQ(CutTexts(window.Area()), std::vector<std::string>{})
        << size.width() << " x " << size.height();
  }
}

// The drawing toolbars of short side panes included: their buttons are never stacked on one
// another.
TEST_F(ChartWindowTextsTest, NoButtonOfTheWindowIsDrawnOverAnother) {
  ChartWindow& window = Open();
  window.show();
  for (const QSize& size : kSizes) {
    ASSERT_NO_FATAL_FAILURE(Settle(window, size));
    EXPECT_EQ(HiddenButtons(&window), std::vector<std::string>{})
        << size.width() << " x " << size.height();
  }
}

TEST_F(ChartWindowTextsTest, EachLegendStaysLeftOfThePriceAxisAndTheTrendBoxGoesBelowIt) {
  ChartWindow& window = Open();
  const std::vector<ChartControl*> charts = window.AllCharts();
  std::vector<std::vector<render::FootprintRenderer::DrawnText>> texts(charts.size());
  for (size_t i = 0; i < charts.size(); ++i) charts[i]->Renderer().RecordTextsInto(&texts[i]);
  std::vector<IndicatorLegend*> legends = window.AllLegends();
  ASSERT_EQ(legends.size(), charts.size());
  window.show();
  for (const QSize& size : kSizes) {
    window.resize(size);
    for (bool expanded : {false, true}) {
      for (IndicatorLegend* legend : legends) {
        if (legend->Collapsed() == expanded) legend->ToggleCollapsed();
      }
      for (size_t i = 0; i < charts.size(); ++i) {
        const std::string at = std::to_string(size.width()) + " x " +
                               std::to_string(size.height()) + (expanded ? " expanded" : "") +
                               ", chart " + std::to_string(i);
        const QRect legend = legends[i]->geometry();
        // The frame drawn once the legend has its size at this window size.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              charts[i]->repaint();
              const core::FootprintLayout* layout =
                  charts[i]->Layout() ? &*charts[i]->Layout() : nullptr;
              return layout && layout->Width == charts[i]->width() &&
                     legends[i]->geometry() == legend && !texts[i].empty();
            },
            kWaitMs))
            << at;
        const double axis = charts[i]->width() - core::ChartGeometry::PriceAxisWidth;
        // An expanded legend needs some 130 px for its rows' buttons: in a narrower price area
        // it is as narrow as they let it be.
        if (!expanded || axis >= 150) {
          EXPECT_LE(legend.right() + 1, axis) << at;
        } else {
          EXPECT_EQ(legend.width(), legends[i]->layout()->minimumSize().width()) << at;
        }
        for (const render::FootprintRenderer::DrawnText& text : texts[i]) {
          if (!text.Text.startsWith(u"Trend")) continue;
          EXPECT_FALSE(text.Box.intersects(QRectF(legend))) << at;
        }
      }
    }
  }
  for (ChartControl* chart : charts) chart->Renderer().RecordTextsInto(nullptr);
}

// A position's and its orders' labels rank above the legend: where they would lie under it, the
// legend of each chart moves down past them.
TEST_F(ChartWindowTextsTest, EachLegendMovesDownPastTheTradingLabelsOfItsChart) {
  ChartWindow& window = Open();
  const std::vector<ChartControl*> charts = window.AllCharts();
  std::vector<std::vector<render::FootprintRenderer::DrawnText>> texts(charts.size());
  for (size_t i = 0; i < charts.size(); ++i) charts[i]->Renderer().RecordTextsInto(&texts[i]);
  const std::vector<IndicatorLegend*> legends = window.AllLegends();
  ASSERT_EQ(legends.size(), charts.size());
  window.show();
  window.resize(1100, 700);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const ChartControl* chart : charts) {
          if (!chart->Layout() || chart->Layout()->Width != chart->width()) return false;
        }
        return true;
      },
      kWaitMs));
  // The labels of a trading line drawn in the last frame of chart i.
  const auto labels_of = [&](size_t i) {
    std::vector<QRectF> boxes;
    for (const render::FootprintRenderer::DrawnText& text : texts[i]) {
      if (text.Text.startsWith(u"Posici\u00f3n") || text.Text.startsWith(u"Sell")) {
        boxes.push_back(text.Box);
      }
    }
    return boxes;
  };
  // The charts' candles stay as they are, so that the labels stay where they are put.
  std::vector<std::unique_ptr<PublicationHold>> holds;
  for (ChartControl* chart : charts) {
    holds.push_back(std::make_unique<PublicationHold>(*chart->Engine()));
    ASSERT_TRUE(holds.back()->WaitUntilHeld(kWaitMs));
  }
  std::vector<QRect> corners;
  for (size_t i = 0; i < charts.size(); ++i) {
    // A long position whose label lies across the middle of the legend, its stop just below.
    charts[i]->repaint();
    const core::FootprintLayout layout = *charts[i]->Layout();
    const QRect legend = legends[i]->geometry();
    corners.push_back(legend);
    const auto ticks = static_cast<int32_t>(
        layout.HighestTicks -
        std::lround((legend.center().y() - layout.RowHeight / 2) / layout.RowHeight));
    const double price = ticks * layout.TickSize;
    core::TradingSnapshot snapshot;
    snapshot.PositionQuantity = 1;
    snapshot.AveragePrice = price;
    snapshot.Orders = std::make_shared<const std::vector<core::Order>>(std::vector<core::Order>{
        core::Order(11, core::Side::Sell, core::OrderKind::Stop, price - layout.TickSize, 1)});
    charts[i]->SetTradingState(snapshot);
  }
  bool any_under_a_legend = false;
  for (size_t i = 0; i < charts.size(); ++i) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels_of(i).size() == 2; }, kWaitMs)) << i;
    for (const QRectF& label : labels_of(i)) {
      any_under_a_legend = any_under_a_legend || label.intersects(QRectF(corners[i]));
    }
    // The legend moves once the frame has shown where the labels stand.
    const auto clear = [&] {
      for (const QRectF& label : labels_of(i)) {
        if (label.intersects(QRectF(legends[i]->geometry()))) return false;
      }
      return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(clear, 5000))
        << "chart " << i << ": legend at y " << legends[i]->y() << ", height "
        << legends[i]->height();
  }
  EXPECT_TRUE(any_under_a_legend) << "the labels must start under a legend to test anything";
  for (ChartControl* chart : charts) chart->Renderer().RecordTextsInto(nullptr);
}

}  // namespace
}  // namespace vc::app
