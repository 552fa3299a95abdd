/*
 * Checks the bar at the foot of a chart window: its place in the layout, the order of its texts,
 * the hint that follows the chart's active tool, and the broker states. The window gets both
 * broker connections and a factory for the connections dialog, all built over the same store_.
 * That shared store is what lets a connection saved after the window opened bring up the Rithmic
 * text.
 */
#include <gtest/gtest.h>

#include <QLayout>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/connections/ConnectionsDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/trading/NoCopyGroups.h"
#include "core/settings/ConnectionStore.h"

namespace vc::app {
namespace {

// The hint shown while no tool is active, compared whole so that a change of wording is noticed.
const QString kDefaultHint = QStringLiteral(
    "Rueda: zoom horizontal · Rueda o arrastre sobre el eje de precios: zoom vertical · "
    "Arrastrar: mover · Doble clic: restablecer vista · Botón central: medir distancia");

class ChartWindowStatusBarTest : public ::testing::Test {
 protected:
  // The window refers to members of this fixture, so it has to be gone before they are destroyed.
  ~ChartWindowStatusBarTest() override {
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow& Open() {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    inputs.Ibkr = &ibkr_;
    inputs.Rithmic = &rithmic_;
    inputs.Destinations = &destinations_;
    // The window calls this when the bar's button is clicked. The lambda captures the fixture,
    // which outlives the window, and hands over a dialog whose parent is the given owner.
    inputs.OpenConnectionsDialog = [this](QWidget* owner) -> QDialog* {
      return new ConnectionsDialog(store_, ibkr_, rithmic_, owner);
    };
    window_ = new ChartWindow(std::move(inputs));
    return *window_;
  }

  // dir_ comes first because store_ keeps its file inside it.
  QTemporaryDir dir_;
  core::ConnectionStore store_{dir_.filePath("connections.json").toStdString()};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{store_, groups_};
  IbkrConnection ibkr_{std::nullopt};
  RithmicConnection rithmic_;
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowStatusBarTest, TheBarSitsAtTheBottomWithTheFeedStatusFirst) {
  ChartWindow& window = Open();
  IbkrStatusBar* bar = window.StatusBar();
  ASSERT_NE(bar, nullptr);
  QLayout* root = window.layout();
  // The bar must be the last item of the window's outer layout, whatever lies above it.
  EXPECT_EQ(root->itemAt(root->count() - 1)->widget(), bar);
  EXPECT_EQ(window.FeedStatusText()->parentWidget(), bar);
  // Positions mean something only after the layout has run, so the window is shown before the two
  // x values are compared.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_LT(window.FeedStatusText()->x(), bar->IbkrText()->x()) << "the feed status comes first";
  EXPECT_EQ(bar->IbkrText()->text(), QStringLiteral("IBKR · desconectado"));
  EXPECT_TRUE(bar->RithmicText()->isHidden()) << "no Rithmic entry is saved";
  EXPECT_EQ(bar->HintText(), kDefaultHint);

  window.Chart()->SetMeasureTool(true);
  EXPECT_EQ(bar->HintText(), QStringLiteral("Medir: arrastra sobre el gráfico · Esc cancela"));
  window.Chart()->SetMeasureTool(false);
  EXPECT_EQ(bar->HintText(), kDefaultHint);
  // Measuring has been switched off by now, and the default hint was checked in between, so this
  // text comes from the profile tool alone.
  window.Chart()->SetVolumeProfileTool(true);
  EXPECT_EQ(bar->HintText(), QStringLiteral("Perfil de volumen: clic en la vela de inicio y clic "
                                            "en la de final · Esc cancela"));
  // Here one tool replaces another without a stop in between. Just the end of the hint is
  // compared, as the part before the colon depends on the kind of drawing.
  window.Chart()->SetTool(core::DrawingKind::TrendLine);
  EXPECT_TRUE(
      bar->HintText().endsWith(QStringLiteral(": clic para colocar los puntos · Esc cancela")));

  bar->ConnectionsButton()->click();
  auto* dialog = window.findChild<ConnectionsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  dialog->close();
}

TEST_F(ChartWindowStatusBarTest, ASavedRithmicEntryBringsTheRithmicState) {
  ChartWindow& window = Open();
  EXPECT_TRUE(window.StatusBar()->RithmicText()->isHidden());
  store_.Add({.Name = "R",
              .Kind = core::ConnectionKind::Rithmic,
              .RithmicUrl = "wss://gw.example:443",
              .RithmicSystem = "S",
              .RithmicUser = "U",
              .Password = "p"});
  // The store's change reaches the bar through the event loop, so the text is awaited. Without a
  // connection attempt its state reads as disconnected.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.StatusBar()->RithmicText()->isHidden(); }));
  EXPECT_EQ(window.StatusBar()->RithmicText()->text(), QStringLiteral("Rithmic · desconectado"));
}

}  // namespace
}  // namespace vc::app
