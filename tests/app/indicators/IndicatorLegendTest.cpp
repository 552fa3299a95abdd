/*
 * Drives the indicator legend from outside: it hands over a list of active indicators, finds the
 * resulting widgets by object name, clicks them and compares texts and raised signals. The fixture
 * sets the list and the catalog supplier first and asks for a rebuild last. Indicator rows exist
 * only while the legend is expanded, so the row tests toggle it before reading them. The final
 * test does without the fixture and checks the legend's place and size on a parent widget.
 */
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include "VelmorinCharts.App/indicators/IndicatorLegend.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/indicators/MovingAverageSettings.h"
#include "support/StandInIndicators.h"

namespace vc::app {
namespace {

class IndicatorLegendTest : public testing::Test {
 protected:
  // The supplier keeps its own copy of the list, because callers pass temporaries and the add menu
  // may ask for its entries after Show has returned.
  void Show(const core::ActiveIndicators& list) {
    legend_.SetIndicators(list);
    legend_.SetCatalogItems([list] {
      std::vector<IndicatorLegend::CatalogItem> items;
      for (const core::IndicatorPtr& indicator : list.Catalog()) {
        items.push_back({QString::fromUtf8(indicator->Key().data(), indicator->Key().size()),
                         QString::fromUtf8(indicator->Title().data(), indicator->Title().size()),
                         list.CanAdd(indicator->Key())});
      }
      return items;
    });
    legend_.Rebuild();
  }

  static QString Caption(QWidget* row) {
    return row->findChild<QLabel*>(QStringLiteral("caption"))->text();
  }
  // A caption without an effect is painted fully opaque and therefore counts as 1.0, so callers
  // need not care which way the legend draws a visible row.
  static double CaptionOpacity(QWidget* row) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(
        row->findChild<QLabel*>(QStringLiteral("caption"))->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
  }
  static QPushButton* Button(QWidget* row, const char* name) {
    return row->findChild<QPushButton*>(QString::fromLatin1(name));
  }

  // Gives three instances: sma with period 21, a hidden vwap, and a second sma whose id becomes
  // sma#2. Settings and visibility are addressed by id, so the period of 21 stays with the first
  // sma and the second shows 50.
  core::ActiveIndicators Sample() const {
    core::MovingAverageSettings average;
    average.Period = 21;
    return core::ActiveIndicators(test::StandInCatalog(), {})
        .Add("sma")
        .SetSettings("sma", core::IndicatorSettings::Of(average))
        .Add("vwap")
        .Add("sma")
        .SetVisible("vwap", false);
  }

  IndicatorLegend legend_;
};

TEST_F(IndicatorLegendTest, CollapsedShowsOnlyTheTopLineAndExpandedOneRowPerInstance) {
  Show(Sample());
  EXPECT_TRUE(legend_.Collapsed());
  EXPECT_EQ(legend_.HeaderToggle()->text(), QStringLiteral("▸"));
  EXPECT_TRUE(legend_.Rows().empty());

  legend_.ToggleCollapsed();
  EXPECT_EQ(legend_.HeaderToggle()->text(), QStringLiteral("▾"));
  const std::vector<QWidget*> rows = legend_.Rows();
  // Stops the test here on a wrong count, since the lines below index the rows directly.
  ASSERT_EQ(rows.size(), 3u);
  // A moving average describes its period; an indicator without a description shows its title
  // alone.
  EXPECT_EQ(Caption(rows[0]), QStringLiteral("SMA (21)"));
  EXPECT_EQ(Caption(rows[1]), QStringLiteral("VWAP"));
  EXPECT_EQ(Caption(rows[2]), QStringLiteral("SMA (50)"));
  EXPECT_EQ(Button(rows[0], "visibility")->text(), QStringLiteral("◉"));
  EXPECT_EQ(Button(rows[0], "visibility")->toolTip(), QStringLiteral("Ocultar"));
  EXPECT_EQ(CaptionOpacity(rows[0]), 1.0);
  // The glyph shows the present state, while the tooltip names what a click would do: the hidden
  // vwap offers "Mostrar".
  EXPECT_EQ(Button(rows[1], "visibility")->text(), QStringLiteral("○"));
  EXPECT_EQ(Button(rows[1], "visibility")->toolTip(), QStringLiteral("Mostrar"));
  EXPECT_EQ(CaptionOpacity(rows[1]), 0.5);
  EXPECT_EQ(Button(rows[1], "settings")->toolTip(), QStringLiteral("Ajustes"));
  EXPECT_EQ(Button(rows[1], "remove")->toolTip(), QStringLiteral("Quitar"));

  legend_.ToggleCollapsed();
  EXPECT_TRUE(legend_.Rows().empty());
}

TEST_F(IndicatorLegendTest, EachRowButtonRaisesItsSignalWithTheInstanceId) {
  Show(Sample());
  legend_.ToggleCollapsed();
  // The spies are attached after the expansion, so they record the clicks alone.
  QSignalSpy visibility(&legend_, &IndicatorLegend::VisibilityChanged);
  QSignalSpy settings(&legend_, &IndicatorLegend::SettingsRequested);
  QSignalSpy removed(&legend_, &IndicatorLegend::RemoveRequested);
  const std::vector<QWidget*> rows = legend_.Rows();
  Button(rows[1], "visibility")->click();
  Button(rows[2], "visibility")->click();
  Button(rows[2], "settings")->click();
  Button(rows[0], "remove")->click();
  ASSERT_EQ(visibility.count(), 2);
  // The signal carries the wanted state, not the current one: hidden vwap asks for true, visible
  // sma#2 asks for false.
  EXPECT_EQ(visibility[0], (QVariantList{QStringLiteral("vwap"), true}));
  EXPECT_EQ(visibility[1], (QVariantList{QStringLiteral("sma#2"), false}));
  ASSERT_EQ(settings.count(), 1);
  EXPECT_EQ(settings[0][0].toString(), QStringLiteral("sma#2"));
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed[0][0].toString(), QStringLiteral("sma"));
}

TEST_F(IndicatorLegendTest, TheAddMenuListsTheCatalogAndDisablesWhatCannotBeAdded) {
  // With crt already active its entry must be disabled, whereas ema is not in the list and stays
  // available.
  Show(Sample().Add("crt"));
  QSignalSpy added(&legend_, &IndicatorLegend::AddRequested);
  legend_.AddButton()->click();
  ASSERT_NE(legend_.AddMenu(), nullptr);
  const QList<QAction*> actions = legend_.AddMenu()->actions();
  // The count and the positions 0 and 18 tie this test to the content and order of the catalog; a
  // new indicator there shifts them.
  ASSERT_EQ(actions.size(), 32);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("CRT (Candle Range Theory)"));
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_EQ(actions[18]->text(), QStringLiteral("EMA"));
  EXPECT_TRUE(actions[18]->isEnabled());
  actions[18]->trigger();
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added[0][0].toString(), QStringLiteral("ema"));
  // The click above opened the menu, so it is closed again to leave no popup behind for later
  // tests.
  legend_.AddMenu()->close();
}

TEST_F(IndicatorLegendTest, TheChipsShowTheirStateAndRaiseTheirSignals) {
  Show(Sample());
  // The legend is not shown in this test, so isVisible would be false for any chip; isHidden
  // reports only whether the chip itself was hidden.
  EXPECT_TRUE(legend_.CrossTradingChip()->isHidden());
  // An empty text keeps the chip hidden even when the state is active.
  legend_.ShowCrossTrading(QString(), true);
  EXPECT_TRUE(legend_.CrossTradingChip()->isHidden());
  legend_.ShowCrossTrading(QStringLiteral("MES"), true);
  EXPECT_FALSE(legend_.CrossTradingChip()->isHidden());
  EXPECT_EQ(legend_.CrossTradingChip()->text(), QStringLiteral("MES"));
  EXPECT_TRUE(legend_.CrossTradingChip()->styleSheet().contains("#f2cc60"));
  EXPECT_TRUE(legend_.CrossTradingChip()->toolTip().startsWith("Cross-trading activo"));
  legend_.ShowCrossTrading(QStringLiteral("MES"), false);
  EXPECT_TRUE(legend_.CrossTradingChip()->styleSheet().contains("#7d8590"));

  EXPECT_TRUE(legend_.AutoChip()->styleSheet().contains("#7d8590"));
  EXPECT_TRUE(legend_.AutoChip()->toolTip().startsWith("Auto apagado"));
  legend_.ShowAutoZoom(true);
  EXPECT_TRUE(legend_.AutoChip()->styleSheet().contains("#f2cc60"));

  QSignalSpy cross(&legend_, &IndicatorLegend::CrossTradingToggleRequested);
  QSignalSpy zoom(&legend_, &IndicatorLegend::AutoZoomToggleRequested);
  legend_.CrossTradingChip()->click();
  legend_.AutoChip()->click();
  EXPECT_EQ(cross.count(), 1);
  EXPECT_EQ(zoom.count(), 1);
}

// Over a chart the legend stands in its corner, left of the price axis, and moves down past the
// trading labels it would cover.
TEST(IndicatorLegendOverChartTest, TheLegendKeepsClearOfThePriceAxisAndOfTradingLabels) {
  // The chart owns the legend as its parent and deletes it at the end of the test.
  QWidget chart;
  chart.resize(600, 400);
  auto* legend = new IndicatorLegend(&chart);
  legend->ShowCrossTrading(QStringLiteral("ES \u2192 MES"), false);
  chart.show();
  const QSize natural = legend->size();
  EXPECT_EQ(legend->pos(), QPoint(IndicatorLegend::Left, IndicatorLegend::Top));
  EXPECT_GE(natural.width(), legend->sizeHint().width());

  // A chart whose price area is narrower than the legend: its top line goes on over a second.
  chart.resize(IndicatorLegend::Left + natural.width() + 78 - 60, 400);
  // The price axis takes the last 78 pixels. The chart is 60 pixels too narrow for the one-line
  // legend beside it, so the legend has to shrink. QRect::right() is x + width - 1, hence the + 1.
  EXPECT_LE(legend->geometry().right() + 1, chart.width() - 78);
  EXPECT_GT(legend->height(), natural.height());
  for (QPushButton* button : legend->findChildren<QPushButton*>()) {
    // Wrapping must not squeeze a button below the width its text needs; hidden buttons are left
    // out, as the layout gives them no place.
    if (button->isVisible()) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
  }

  chart.resize(600, 400);
  const QRect label(200, 30, 250, 22);  // over the legend's right part
  // The label covers y 30 to 51, so the legend must start below 51 while keeping its x.
  legend->KeepClearOf({label});
  EXPECT_EQ(legend->x(), IndicatorLegend::Left);
  EXPECT_GT(legend->y(), label.bottom());
  // Each call replaces the former labels, so the legend returns to its corner once nothing covers
  // it.
  legend->KeepClearOf({QRect(300, 200, 250, 22)});  // the label has gone further down
  EXPECT_EQ(legend->pos(), QPoint(IndicatorLegend::Left, IndicatorLegend::Top));
}

}  // namespace
}  // namespace vc::app
