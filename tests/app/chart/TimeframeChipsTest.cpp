/*
 * Checks the row of timeframe buttons and its plus button. Show takes the chips, the current
 * timeframe and the addable ones, and rebuilds the row from them. Clicks and menu entries only
 * emit Chosen, RemoveRequested or AddRequested with a timeframe pointer; the tests record these
 * with signal spies and never see the row change by itself.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "VelmorinCharts.App/chart/TimeframeChips.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using core::Timeframes;

// Finds a menu only if it is a child of the button, and gives nullptr for a button without one.
QMenu* MenuOf(const QPushButton* button) { return button->findChild<QMenu*>(); }

// The timeframes a row's signal carried, in order.
std::vector<const core::Timeframe*> Carried(const QSignalSpy& spy) {
  // Pointers are collected rather than codes, so the comparisons below also check that the signal
  // carries the very object given to Show.
  std::vector<const core::Timeframe*> carried;
  for (const QList<QVariant>& call : spy) {
    carried.push_back(call.at(0).value<const core::Timeframe*>());
  }
  return carried;
}

// Selection shows only in the style sheet text, so the test looks for the selected background
// colour there.
bool LooksSelected(const QPushButton* chip) {
  return chip->styleSheet().contains(QLatin1String(TimeframeChips::SelectedBackground));
}

TEST(TimeframeChipsTest, OnlyChipsOtherThanTheCurrentOneCanBeRemoved) {
  TimeframeChips chips;
  QSignalSpy removed(&chips, &TimeframeChips::RemoveRequested);
  chips.Show({&Timeframes::M5}, Timeframes::M5, {&Timeframes::H1});
  ASSERT_EQ(chips.Chips().size(), 1u);
  EXPECT_EQ(MenuOf(chips.Chips()[0]), nullptr) << "the last chip left stays";
  EXPECT_EQ(chips.Chips()[0]->contextMenuPolicy(), Qt::DefaultContextMenu);

  chips.Show({&Timeframes::M1, &Timeframes::M5, &Timeframes::M15}, Timeframes::M5, {});
  ASSERT_EQ(chips.Chips().size(), 3u);
  EXPECT_EQ(MenuOf(chips.Chips()[1]), nullptr) << "the current chip stays";
  // Fetched after the second Show, because the chips of the first row are gone by then.
  QMenu* menu = MenuOf(chips.Chips()[2]);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), u"Quitar M15 de la barra"_s);
  // Triggering the action directly gives the same signal as picking the entry, without opening a
  // popup that would block the test.
  menu->actions()[0]->trigger();
  EXPECT_EQ(Carried(removed), std::vector<const core::Timeframe*>{&Timeframes::M15});
}

TEST(TimeframeChipsTest, ThePlusButtonOffersTheAddableTimeframesAndIsDisabledWithoutAny) {
  TimeframeChips chips;
  QSignalSpy added(&chips, &TimeframeChips::AddRequested);
  chips.Show({&Timeframes::M5, &Timeframes::M15}, Timeframes::M5, {});
  ASSERT_NE(chips.AddButton(), nullptr);
  // With nothing to add the button stays visible but disabled, so the row keeps its shape.
  EXPECT_FALSE(chips.AddButton()->isHidden());
  EXPECT_FALSE(chips.AddButton()->isEnabled());
  EXPECT_EQ(chips.AddButton()->toolTip(), u"Anadir otra temporalidad a esta barra"_s);

  chips.Show({&Timeframes::M5}, Timeframes::M5, {&Timeframes::H1, &Timeframes::W1});
  EXPECT_TRUE(chips.AddButton()->isEnabled());
  QMenu* menu = MenuOf(chips.AddButton());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), u"H1"_s);
  // The menu text for W1 differs from its name, yet the signal below must still carry W1 itself.
  EXPECT_EQ(menu->actions()[1]->text(), u"S1 (semanal)"_s);
  menu->actions()[1]->trigger();
  EXPECT_EQ(Carried(added), std::vector<const core::Timeframe*>{&Timeframes::W1});
}

TEST(TimeframeChipsTest, EveryChipClickChoosesItsTimeframeTheCurrentOneToo) {
  TimeframeChips chips;
  QSignalSpy chosen(&chips, &TimeframeChips::Chosen);
  chips.Show({&Timeframes::M1, &Timeframes::M5}, Timeframes::M5, {});
  // The current chip is clicked first: it emits like the others, so a listener must accept a
  // choice that changes nothing.
  QTest::mouseClick(chips.Chips()[1], Qt::LeftButton);
  QTest::mouseClick(chips.Chips()[0], Qt::LeftButton);
  EXPECT_EQ(Carried(chosen),
            (std::vector<const core::Timeframe*>{&Timeframes::M5, &Timeframes::M1}));
  EXPECT_EQ(chips.Chips()[1]->toolTip(), u"Temporalidad actual (M5)"_s);
  EXPECT_EQ(chips.Chips()[0]->toolTip(), u"Cambiar a M1"_s);
}

TEST(TimeframeChipsTest, ChipsWithTheCurrentCodeAreAllSelected) {
  // The twin has its own address, so a selection test by pointer would miss it; the code has to be
  // compared.
  const core::Timeframe twin = Timeframes::M5;  // another object with the same code
  TimeframeChips chips;
  chips.Show({&Timeframes::M5, &twin, &Timeframes::H1}, Timeframes::M5, {});
  ASSERT_EQ(chips.Chips().size(), 3u);
  EXPECT_TRUE(LooksSelected(chips.Chips()[0]));
  EXPECT_TRUE(LooksSelected(chips.Chips()[1]));
  EXPECT_FALSE(LooksSelected(chips.Chips()[2]));
  EXPECT_EQ(chips.Chips()[1]->toolTip(), u"Temporalidad actual (M5)"_s);
  // A rebuilt row drops the old chips.
  chips.Show({&Timeframes::H1}, Timeframes::M5, {});
  EXPECT_EQ(chips.Chips().size(), 1u);
  // H1 is not the current timeframe, so a row may have no selected chip at all.
  EXPECT_FALSE(LooksSelected(chips.Chips()[0]));
}

}  // namespace
}  // namespace vc::app
