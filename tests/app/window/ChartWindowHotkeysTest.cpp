/*
 * Checks that the charts of a window take their cancel key from the hotkey store the window was
 * given, both for a binding made before it opens and for one changed later. Presses go straight to
 * each chart, and the drawing tool still chosen there, or gone, shows whether the press cancelled.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/settings/HotkeyStore.h"

namespace vc::app {
namespace {

bool SendKey(QWidget& target, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  // A new QKeyEvent starts out accepted; cleared first, it comes back accepted when a handler took
  // the press.
  event.ignore();
  QApplication::sendEvent(&target, &event);
  return event.isAccepted();
}

TEST(ChartWindowHotkeysTest, AKeyBoundInTheStoreReachesEveryChart) {
  core::HotkeyStore hotkeys(std::nullopt);
  ASSERT_EQ(hotkeys.SetSequence("cancel_drawing", "F9"), "");
  ChartWindowInputs inputs;
  inputs.Symbol = "ES";
  inputs.SimulatedSeed = 7;
  inputs.Hotkeys = &hotkeys;
  QPointer<ChartWindow> window = new ChartWindow(std::move(inputs));

  const std::vector<ChartControl*> charts = window->AllCharts();
  ASSERT_GE(charts.size(), 2u);
  for (ChartControl* chart : charts) {
    chart->SetTool(core::DrawingKind::TrendLine);
    // Escape is free now: the charts no longer cancel with it.
    EXPECT_FALSE(SendKey(*chart, Qt::Key_Escape));
    EXPECT_TRUE(chart->Tool().has_value());
    EXPECT_TRUE(SendKey(*chart, Qt::Key_F9));
    EXPECT_FALSE(chart->Tool().has_value());
  }
  // A binding changed later applies at once.
  ASSERT_EQ(hotkeys.SetSequence("cancel_drawing", "Esc"), "");
  window->Chart()->SetTool(core::DrawingKind::TrendLine);
  EXPECT_TRUE(SendKey(*window->Chart(), Qt::Key_Escape));
  EXPECT_FALSE(window->Chart()->Tool().has_value());

  // The window holds a pointer to the local store, so it goes while the store still exists.
  delete window.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vc::app
