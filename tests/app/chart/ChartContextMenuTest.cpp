/*
 * Checks which entries the chart's context menu offers at a given pointer position and what
 * triggering them does. Most tests build the menu directly for a point, flatten it to a list of
 * strings and compare that with the expected order; the last one opens it through a real right
 * press. Chart state such as drawings, ranges, the tool and the strategies flag has to be set
 * before the menu is built, because the entries are read off the finished menu. Effects are
 * observed through signal spies or by reading the control back.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/chart/ChartContextMenu.h"
#include "app/chart/ChartInputHarness.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using test::ChartInputHarness;
using Entries = std::vector<std::string>;

// The entries of the menu in order: "-" for a separator, a disabled entry in brackets.
Entries EntriesOf(const QMenu& menu) {
  // A separator becomes "-" and a disabled entry "[Borrar]", so one vector comparison covers
  // order, grouping and enabled state together.
  Entries entries;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      entries.push_back("-");
    } else {
      const std::string text = action->text().toStdString();
      entries.push_back(action->isEnabled() ? text : '[' + text + ']');
    }
  }
  return entries;
}

// Compares the whole text, including the price and the ellipsis character, and returns nullptr
// when no entry matches. The menu keeps ownership of the action.
QAction* ActionNamed(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// The anchor sits on candle 10, but the tests point at candle 12: a horizontal line is hit at its
// price away from its anchor too.
core::DrawingPtr HorizontalLine(double price, bool locked) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = core::DrawingKind::HorizontalLine;
  drawing->Points = core::MakePointList({{ChartInputHarness::OpenOf(10), price}});
  drawing->Locked = locked;
  return drawing;
}

// The tail shared by the menus that are not about a drawing. Menus with more entries put theirs in
// front of it through Join.
const Entries kFixed = {"Recargar velas", "Refrescar velas visibles", "-", "Preferencias"};

Entries Join(Entries head, const Entries& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class ChartContextMenuTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs on a chart that is
  // not ready.
  void SetUp() override { ASSERT_TRUE(h_.Ready()); }
  Entries MenuAt(QPointF point) {
    // The caller owns the menu that Build returns. The entries are copied out as strings before it
    // is deleted.
    std::unique_ptr<QMenu> menu(ChartContextMenu::Build(h_.Control(), point));
    return EntriesOf(*menu);
  }
  // The expected prices use a decimal comma, as in "5006,25". Being declared before h_, the guard
  // is constructed first and destroyed last, so the harness lives entirely within it.
  vc::test::LocaleGuard spanish_{QLocale(QLocale::Spanish, QLocale::Spain)};
  ChartInputHarness h_;
};

TEST_F(ChartContextMenuTest, OffersOrdersAtTheClickedPriceAroundTheLastClose) {
  // Above the last close a buy has to be a stop and a sell a limit; below it the two kinds swap.
  // The prices also show the fixed two decimals: 5000.5 reads "5000,50".
  EXPECT_EQ(MenuAt(h_.At(10, 5006.25)),
            Join({"Buy Stop en 5006,25", "Sell Limit en 5006,25", "-"}, kFixed));
  EXPECT_EQ(MenuAt(h_.At(10, 5000.5)),
            Join({"Buy Limit en 5000,50", "Sell Stop en 5000,50", "-"}, kFixed));
  // At the last close itself neither side has a valid kind, and the axis is no place on a candle,
  // so both menus shrink to the fixed entries.
  EXPECT_EQ(MenuAt(h_.At(10, ChartInputHarness::LastClose)), Entries{kFixed});
  EXPECT_EQ(MenuAt(h_.OnAxis()), Entries{kFixed});
}

TEST_F(ChartContextMenuTest, AnOrderEntryRequestsThePriceOfTheClick) {
  QSignalSpy orders(&h_.Control(), &FootprintChartControl::OrderRequested);
  std::unique_ptr<QMenu> menu(ChartContextMenu::Build(h_.Control(), h_.At(10, 5006.25)));
  // Triggering emits the request synchronously, so the spy can be read on the next line without
  // running events.
  ActionNamed(*menu, QStringLiteral("Buy Stop en 5006,25"))->trigger();
  ASSERT_EQ(orders.count(), 1);
  EXPECT_EQ(orders.at(0).at(0).value<core::Side>(), core::Side::Buy);
  EXPECT_EQ(orders.at(0).at(1).value<core::OrderKind>(), core::OrderKind::Stop);
  EXPECT_DOUBLE_EQ(orders.at(0).at(2).toDouble(), 5006.25);
}

TEST_F(ChartContextMenuTest, ADrawingUnderThePointerGetsOnlyItsOwnEntries) {
  h_.Control().SetDrawings({HorizontalLine(5004, false), HorizontalLine(5006, true)});
  // Gives the menu something to leave out: no range entry may appear beside those of the drawing.
  h_.Control().SetProfileRanges({{ChartInputHarness::OpenOf(2), ChartInputHarness::OpenOf(5)}});
  EXPECT_EQ(MenuAt(h_.At(12, 5004)), (Entries{"Propiedades…", "Bloquear", "Borrar"}));
  // Building the menu also selects the drawing under the pointer, which is the one its entries act
  // on.
  EXPECT_EQ(h_.Control().SelectedDrawing(), h_.Control().Drawings()->front());
  // A locked drawing offers unlocking instead of locking, and its delete entry stays visible but
  // disabled.
  EXPECT_EQ(MenuAt(h_.At(12, 5006)), (Entries{"Propiedades…", "Desbloquear", "[Borrar]"}));
  EXPECT_EQ(h_.Control().SelectedDrawing(), h_.Control().Drawings()->back());

  std::unique_ptr<QMenu> menu(ChartContextMenu::Build(h_.Control(), h_.At(12, 5006)));
  ActionNamed(*menu, QStringLiteral("Desbloquear"))->trigger();
  EXPECT_FALSE(h_.Control().Drawings()->back()->Locked);
}

TEST_F(ChartContextMenuTest, ADrawingToolLeavesOnlyTheClearingAndFixedEntries) {
  h_.Control().SetDrawings({HorizontalLine(5004, false)});
  h_.Control().SetTool(core::DrawingKind::TrendLine);
  // The point lies on the drawing, yet with a tool active neither the drawing's own entries nor
  // the order entries appear.
  EXPECT_EQ(MenuAt(h_.At(12, 5004)), Join({"Borrar todos los dibujos", "-"}, kFixed));
}

TEST_F(ChartContextMenuTest, RangesAndStrategiesAddTheirEntries) {
  h_.Control().SetHasStrategies(true);
  h_.Control().SetProfileRanges({{ChartInputHarness::OpenOf(2), ChartInputHarness::OpenOf(5)}});
  // The engine computes range profiles asynchronously, so the test runs events until a snapshot
  // carries one, for at most five seconds.
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return !h_.Control().Engine()->Latest()->Ranges().empty(); }, 5000));
  const Entries tail = {"-", "Estrategias…", "-", "Recargar velas", "Refrescar velas visibles",
                        "-", "Preferencias"};
  EXPECT_EQ(MenuAt(h_.OnAxis()), Join({"Borrar todos los perfiles de volumen"}, tail));

  // Candle 3 lies within the range from candle 2 to candle 5, which adds the entry for deleting
  // this one range. On the axis just the entry for all ranges was there.
  const QPointF inside = h_.At(3, 5004);
  EXPECT_EQ(MenuAt(inside),
            Join({"Buy Stop en 5004,00", "Sell Limit en 5004,00", "-",
                  "Borrar este perfil de volumen", "Borrar todos los perfiles de volumen"},
                 tail));
  QSignalSpy ranges(&h_.Control(), &FootprintChartControl::ProfileRangesChanged);
  std::unique_ptr<QMenu> menu(ChartContextMenu::Build(h_.Control(), inside));
  ActionNamed(*menu, QStringLiteral("Borrar este perfil de volumen"))->trigger();
  EXPECT_TRUE(h_.Control().ProfileRanges().empty());
  EXPECT_EQ(ranges.count(), 1);

  QSignalSpy strategies(&h_.Control(), &FootprintChartControl::StrategiesRequested);
  QSignalSpy reload(&h_.Control(), &FootprintChartControl::ReloadRequested);
  // The new menu is built before reset deletes the old one. On the axis the strategies and reload
  // entries are still offered.
  menu.reset(ChartContextMenu::Build(h_.Control(), h_.OnAxis()));
  ActionNamed(*menu, QStringLiteral("Estrategias…"))->trigger();
  ActionNamed(*menu, QStringLiteral("Recargar velas"))->trigger();
  EXPECT_EQ(strategies.count(), 1);
  EXPECT_EQ(reload.count(), 1);
}

TEST_F(ChartContextMenuTest, ARightPressOpensTheMenuAtThePointer) {
  h_.Press(h_.OnAxis(), Qt::RightButton);
  h_.Release(h_.OnAxis());
  // The press has to open the menu without blocking, since these lines inspect it while it is
  // open.
  QWidget* popup = QApplication::activePopupWidget();
  auto* menu = qobject_cast<QMenu*>(popup);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(EntriesOf(*menu), kFixed);
  // Left open, it would remain the application's active popup after this test.
  menu->close();
}

}  // namespace
}  // namespace vc::app
