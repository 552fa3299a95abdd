/*
 * Runs the application's measurement mode for real: five chart windows for one second, then an
 * exit by itself that leaves a report. A window factory given to the application records what each
 * window was built with before building it. The checks on the windows come before the event loop
 * runs, those on the report and the recorded frames after it has ended.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <string>
#include <vector>

#include "VelmorinCharts.App/diagnostics/RenderStats.h"
#include "app/App.h"
#include "core/marketdata/Instrument.h"
#include "core/util/DataFolder.h"
#include "core/util/OfflineSwitch.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// Differs from the 0 of a normal end, so a hang shows up as a wrong exit code.
constexpr int kTimedOut = 99;

// Runs the event loop until the application ends it; kTimedOut after a minute.
int RunUntilExit() {
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(kTimedOut); });
  limit.start(60000);
  return QCoreApplication::exec();
}

class AppMeasurementTest : public ::testing::Test {
 protected:
  // Every measurement window is a main window, which downloads public data.
  void SetUp() override { qputenv(core::OfflineSwitch::Variable, "1"); }
  void TearDown() override {
    qunsetenv(core::OfflineSwitch::Variable);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  test::TempDataFolder data_;
};

TEST_F(AppMeasurementTest, FiveWindowsCycleThroughTheSymbolsAndStepDownTheScreen) {
  std::vector<ChartWindowInputs> given;
  App app([&](ChartWindowInputs inputs) {
    // The inputs are moved into the window at the end, so the fields under test are copied out
    // first.
    ChartWindowInputs copy;
    copy.Symbol = inputs.Symbol;
    copy.SimulatedSeed = inputs.SimulatedSeed;
    copy.FrameTimes = inputs.FrameTimes;
    copy.Ibkr = inputs.Ibkr;
    copy.TickStore = inputs.TickStore;
    copy.DrawingsPath = inputs.DrawingsPath;
    copy.IsMain = inputs.IsMain;
    copy.Measurement = inputs.Measurement;
    given.push_back(std::move(copy));
    return new ChartWindow(std::move(inputs));
  });
  const std::string report =
      QDir(QString::fromStdString(data_.Root())).filePath("informe.txt").toStdString();
  app.StartMeasurement(5, 1, report);

  ASSERT_EQ(app.OpenWindows().size(), 5u);
  EXPECT_EQ(app.MainWindow(), app.OpenWindows().front());
  // The four symbols start over at the fifth window, which shows ES again.
  const char* symbols[] = {"ES", "GC", "CL", "NQ", "ES"};
  for (int i = 0; i < 5; ++i) {
    const ChartWindow* window = app.OpenWindows()[static_cast<size_t>(i)];
    const ChartWindowInputs& inputs = given[static_cast<size_t>(i)];
    EXPECT_EQ(inputs.Symbol, symbols[i]);
    EXPECT_EQ(inputs.SimulatedSeed, i);
    EXPECT_TRUE(inputs.IsMain);
    EXPECT_TRUE(inputs.Measurement);
    EXPECT_NE(inputs.FrameTimes, nullptr);
    // All windows record into one shared object, so the report covers them together.
    EXPECT_EQ(inputs.FrameTimes, given[0].FrameTimes);
    EXPECT_EQ(inputs.Ibkr, nullptr);
    EXPECT_EQ(inputs.TickStore, nullptr);
    EXPECT_FALSE(inputs.DrawingsPath);
    // Window 4, for example, sits at (240, 160).
    EXPECT_EQ(window->pos(), QPoint(60 * i, 40 * i));
    EXPECT_EQ(window->size(), QSize(900, 600));
    EXPECT_TRUE(window->isVisible());
  }

  EXPECT_EQ(RunUntilExit(), 0);
  QFile file(QString::fromStdString(report));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
  // Splitting keeps empty pieces, so a line break at the end of the report would count as a fifth,
  // empty piece.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], "ventanas=5 segundos=1");
  EXPECT_TRUE(lines[1].startsWith("retraso hilo UI: ")) << lines[1].toStdString();
  // The charts of the windows recorded their frames, warm-up included.
  EXPECT_FALSE(given[0].FrameTimes->Samples().empty());
  // Neither the windows nor the application wrote a user file.
  EXPECT_FALSE(QDir(QString::fromStdString(data_.DataFolder())).exists());
}

}  // namespace
}  // namespace vc::app
