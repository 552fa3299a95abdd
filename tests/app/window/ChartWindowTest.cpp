/*
 * Builds real chart windows on the simulated feed and checks their life from construction to
 * closing: engines, panes, saved layouts, preferences, shield, geometry and the exit question.
 * Inputs and Layout prepare a window, Open builds it and remembers it for TearDown, and the test
 * shows it when it needs real geometry. Engine publications, exposure and the final deletion of a
 * window happen through the event loop, so they are awaited with a limit. Windows may delete
 * themselves on closing, which is why the fixture tracks them through QPointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/shell/ExitDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/ChartWindowFiles.h"
#include "core/settings/PreferencesStore.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "render/FootprintRenderer.h"
#include "support/LogFileReader.h"

namespace vc::app {
namespace {

// Limit in milliseconds for waits on engines and on closing windows; it is generous because a
// failure costs the whole time while a success ends at once.
constexpr int kWaitMs = 30000;

// Without a layout the window opens on ES with the window's own defaults. The fixed seed makes the
// simulated data repeatable.
ChartWindowInputs Inputs(std::optional<core::WindowLayout> layout = std::nullopt,
                         bool is_main = false) {
  ChartWindowInputs inputs;
  // The symbol is copied before the layout is moved two lines below; the other order would read a
  // moved-from string.
  inputs.Symbol = layout ? layout->Symbol : "ES";
  inputs.SimulatedSeed = 7;
  inputs.Layout = std::move(layout);
  inputs.IsMain = is_main;
  return inputs;
}

// A complete, ordinary layout that a test then changes in the fields it cares about. Its history
// depths and side timeframes stay at their defaults.
core::WindowLayout Layout(const std::string& symbol, const std::string& timeframe) {
  core::WindowLayout layout;
  layout.Symbol = symbol;
  layout.TimeframeCode = timeframe;
  layout.X = 40;
  layout.Y = 50;
  layout.Width = 900;
  layout.Height = 640;
  layout.LeftPanelVisible = true;
  return layout;
}

// Waits until the engine's latest snapshot has a revision above 0, at least one candle and a last
// price. Asking for the three together avoids accepting a snapshot made before the feed delivered
// anything.
bool Publishes(const core::ChartEngine& engine) {
  return QTest::qWaitFor(
      [&] {
        const core::ChartSnapshotPtr snapshot = engine.Latest();
        return snapshot->Revision > 0 && snapshot->Candles.Count() > 0 && snapshot->LastPrice;
      },
      kWaitMs);
}

// The main chart and then each side pane's chart show what the preferences ask of them.
void ExpectEveryChartFollows(const ChartWindow& window, const core::Preferences& preferences) {
  const std::vector<ChartControl*> charts = window.AllCharts();
  for (size_t i = 0; i < charts.size(); ++i) {
    // Chart 0 uses the main zoom and chart i uses that of side i - 1, so charts 1 and 2 map to
    // sides 0 and 1. Testing for 0 first also keeps the unsigned subtraction from wrapping.
    const double zoom =
        i == 0 ? preferences.NumbersMinZoom
               : preferences.NumbersMinZoomOfSide(static_cast<core::SidePaneSide>(i - 1));
    EXPECT_EQ(charts[i]->View().ShowContractNumbers, preferences.ShowContractNumbers) << i;
    EXPECT_DOUBLE_EQ(charts[i]->View().NumbersMinZoom, zoom) << i;
    EXPECT_EQ(charts[i]->Renderer().ShowCandlePointOfControl.load(),
              preferences.ShowCandlePointOfControl)
        << i;
    EXPECT_EQ(charts[i]->MaxCandlesToFit(), preferences.AutoZoomCandles) << i;
  }
}

// Returns null when no exit dialog is visible, which the tests also use to show that nobody asked.
// It searches all widgets, so the dialog is found whatever its parent.
ExitDialog* OpenExitDialog() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<ExitDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

// Compares whole label texts among all descendants, so a longer sentence that contains the text
// does not count.
bool ShowsText(const QWidget* widget, const QString& text) {
  for (const QLabel* label : widget->findChildren<QLabel*>()) {
    if (label->text() == text) return true;
  }
  return false;
}

class ChartWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A window that closed itself, or that a test deleted, has left a null pointer here, and
    // deleting null is harmless.
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The window is remembered but not shown. If the constructor throws, nothing is added to the
  // list.
  ChartWindow* Open(ChartWindowInputs inputs) {
    auto* window = new ChartWindow(std::move(inputs));
    windows_.emplace_back(window);
    return window;
  }

  std::vector<QPointer<ChartWindow>> windows_;
};

TEST_F(ChartWindowTest, AFreshWindowRunsTheSimulatedFeedThroughAllItsEngines) {
  ChartWindow* window = Open(Inputs());
  EXPECT_EQ(window->Instrument()->Symbol, "ES");
  // Addresses are compared: a timeframe is one shared object, so the window must refer to that
  // object and not to a copy.
  EXPECT_EQ(&window->Timeframe(), &core::Timeframes::M5);
  EXPECT_EQ(window->HistoryDays(), 10);
  EXPECT_EQ(window->size(), QSize(1100, 700));
  EXPECT_TRUE(window->FootprintMode());
  EXPECT_EQ(window->Style(), core::ChartStyle::Candles);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("VelmorinCharts · ES · Simulado"));
  EXPECT_TRUE(window->WindowTimer().isActive());
  EXPECT_EQ(window->WindowTimer().interval(), 500);

  // The side timeframes derive from the main one, the first for the top pane and the second for
  // the bottom pane.
  const auto [top, bottom] = core::SideTimeframes::For(core::Timeframes::M5);
  ASSERT_EQ(window->Panes().size(), 2u);
  EXPECT_EQ(&window->Panes()[0]->Timeframe(), top);
  EXPECT_EQ(&window->Panes()[1]->Timeframe(), bottom);

  ASSERT_TRUE(Publishes(*window->MainEngine()));
  for (const SidePane* pane : window->Panes()) {
    ASSERT_TRUE(Publishes(*pane->Engine()));
    // Each pane's engine builds its candles on the pane's own timeframe, not on the main chart's.
    EXPECT_EQ(pane->Engine()->Latest()->Timeframe, &pane->Timeframe());
  }
  EXPECT_EQ(window->MainEngine()->Latest()->Timeframe, &core::Timeframes::M5);
  EXPECT_EQ(window->Chart()->Engine(), window->MainEngine());
  for (const SidePane* pane : window->Panes()) {
    EXPECT_EQ(pane->Chart()->Engine(), pane->Engine());
  }
  // Shown, the chart lays out and draws the published candles.
  window->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Chart()->Layout().has_value(); }, kWaitMs));
  const QImage image = window->Chart()->grab().toImage();
  // Takes a pixel near the corner as the background and samples one pixel in four along both axes.
  // A 600 by 400 chart gives 150 × 100 = 15,000 samples, of which more than 100 must differ. The
  // bound is low on purpose: it tells a drawn chart from an empty one, not one drawing from
  // another.
  const QRgb background = image.pixel(2, 2);
  int differing = 0;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) differing += image.pixel(x, y) != background;
  }
  EXPECT_GT(differing, 100);
}

TEST_F(ChartWindowTest, HistoryDaysOutsideTheirRangeTakeTheTimeframesDefault) {
  struct Case {
    int saved;
    bool in_range;
  };
  // The accepted range is 1 to 3650 days, so the cases take both limits, the value just outside
  // each one, and a negative number.
  for (const Case c :
       {Case{0, false}, Case{3651, false}, Case{-5, false}, Case{3650, true}, Case{1, true}}) {
    core::WindowLayout layout = Layout("ES", "M5");
    layout.HistoryDays = c.saved;
    layout.SideHistoryDays = {c.saved, c.saved};
    ChartWindow* window = Open(Inputs(layout));
    // M5 falls back to 10 days, while each pane falls back to the default of its own timeframe.
    EXPECT_EQ(window->HistoryDays(), c.in_range ? c.saved : 10) << c.saved;
    for (const SidePane* pane : window->Panes()) {
      EXPECT_EQ(pane->HistoryDays(), c.in_range ? c.saved : pane->Timeframe().DefaultHistoryDays)
          << c.saved;
    }
    // The layout captured next holds the corrected depth: a saved 3651 is written back as 10, so
    // the bad value does not come round again.
    EXPECT_EQ(window->CaptureLayout().HistoryDays, window->HistoryDays());
    // Closes this round's window before the next opens, so that five windows with their engines do
    // not run together. TearDown then finds a null pointer.
    delete window;
  }
}

TEST_F(ChartWindowTest, ASavedSideTimeframeIsPinnedAndAnEmptyOneFollowsTheMainChart) {
  core::WindowLayout layout = Layout("NQ", "M15");
  // An empty code means that the pane follows the main chart; a code such as "H1" pins it.
  layout.SideTimeframes = {"", "H1"};
  ChartWindow* window = Open(Inputs(layout));
  EXPECT_EQ(&window->Timeframe(), &core::Timeframes::M15);
  EXPECT_FALSE(window->Group().IsSideTimeframeChosen(0));
  EXPECT_TRUE(window->Group().IsSideTimeframeChosen(1));
  EXPECT_EQ(&window->Panes()[0]->Timeframe(),
            core::SideTimeframes::For(core::Timeframes::M15).first);
  EXPECT_EQ(&window->Panes()[1]->Timeframe(), &core::Timeframes::H1);
  // Following and pinned stay apart when the main timeframe changes.
  EXPECT_EQ(&window->Group().SideTimeframe(1, core::Timeframes::M1), &core::Timeframes::H1);
  // Capture keeps the difference as well: the following pane is saved as an empty string and not
  // as the timeframe it happens to show.
  EXPECT_EQ(window->CaptureLayout().SideTimeframes, (std::vector<std::string>{"", "H1"}));
}

TEST_F(ChartWindowTest, ALayoutComesBackUnchangedFromCapture) {
  core::WindowLayout layout = Layout("CL", "H1");
  layout.HistoryDays = 30;
  layout.SideHistoryDays = {20, 60};
  layout.SideTimeframes = {"M15", ""};
  layout.LeftPanelVisible = false;
  layout.LeftPanelWidth = 420;
  // One entry per chart, main first and then the panes, with different numbers in each so that
  // swapped entries would fail the comparison.
  layout.ChartZooms = {{0.8, 1.2, false}, {1, 1, true}, {0.5, 2, true}};
  layout.ChartsSplit = 0.6;
  layout.SideSplit = 0.45;
  layout.FootprintMode = false;
  layout.Style = core::ChartStyle::HeikinAshi;
  ChartWindow* window = Open(Inputs(layout));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // The whole structure is compared, so a field that capture forgets, or that the window does not
  // apply, fails here when its value above differs from the default.
  EXPECT_EQ(window->CaptureLayout(), layout);
}

TEST_F(ChartWindowTest, TheMainChartHasItsShieldLowerTimeframeWindowAndSettingsButton) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath(QStringLiteral("preferences.json")).toStdString();
  core::Preferences preferences;
  preferences.NumbersMinZoom = 0.8;
  preferences.LowerTimeframeWidth = 400;
  preferences.LowerTimeframeHeight = 250;
  // The file is written before the window is built, because the window takes its preferences from
  // the store it is given at construction.
  core::PreferencesStore(path).Save(preferences);
  ChartWindowInputs inputs = Inputs();
  inputs.PreferencesStore.emplace(path);
  ChartWindow* window = Open(std::move(inputs));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  // The settings button offers the lower-timeframe window and shows the stored zoom.
  EXPECT_FALSE(window->SettingsButton()->LowerTimeframeSection()->isHidden());
  EXPECT_EQ(window->SettingsButton()->ZoomBox()->Value(), 0.8);

  // The lower-timeframe window: hidden, M1 for an M5 chart, at the preferred size, and kept at
  // its distance from the chart's bottom-right corner once shown.
  LowerTimeframeWindow* lower = window->LowerWindow();
  EXPECT_TRUE(lower->isHidden());
  // The engine already has a snapshot with its timeframe before any candle is published, so this
  // can be read without waiting.
  EXPECT_EQ(lower->Engine()->Latest()->Timeframe, &core::Timeframes::M1);
  EXPECT_EQ(lower->size(), QSize(400, 250));
  lower->show();
  // Taken after the window is shown, since the layout has not placed the chart before.
  const QRect chart = window->Chart()->geometry();
  // QRect::bottomRight lies one pixel inside the true corner, hence the added ones. The gap is 84
  // pixels to the right and 146 below: in a chart of 1000 by 700 at the origin, the lower window's
  // corner falls at (916, 554).
  EXPECT_EQ(lower->geometry().bottomRight() + QPoint(1 + 84, 1 + 146),
            chart.bottomRight() + QPoint(1, 1));

  // The shield lies over the whole chart, covers it at start-up and lifts when the main engine
  // publishes candles; the chart then has the keyboard.
  LoadingShield* shield = window->Shield();
  EXPECT_EQ(shield->geometry(), chart);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shield->isHidden(); }, kWaitMs));
  // Covers the chart a second time by hand, to show that later publications lift the shield too
  // and not just the first.
  shield->Cover(QStringLiteral("Generando datos simulados\u2026"), QStringLiteral("ES"),
                std::nullopt);
  EXPECT_FALSE(shield->isHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return shield->isHidden(); }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->Chart()->hasFocus(); }, kWaitMs));
}

TEST_F(ChartWindowTest, ThePreferencesAndTheLayoutReachEveryChart) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath(QStringLiteral("preferences.json")).toStdString();
  core::Preferences preferences;
  preferences.ShowContractNumbers = false;
  // The three zooms differ from one another, so a chart that took its neighbour's value would be
  // caught.
  preferences.NumbersMinZoom = 0.8;
  preferences.NumbersMinZoomTopPane = 1.1;
  preferences.NumbersMinZoomBottomPane = 0.3;
  preferences.ShowCandlePointOfControl = true;
  preferences.AutoZoomCandles = 120;
  core::PreferencesStore(path).Save(preferences);
  core::WindowLayout layout = Layout("ES", "M5");
  layout.FootprintMode = false;
  layout.Style = core::ChartStyle::Line;
  ChartWindowInputs inputs = Inputs(layout);
  inputs.PreferencesStore.emplace(path);
  ChartWindow* window = Open(std::move(inputs));

  const std::vector<ChartControl*> charts = window->AllCharts();
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_EQ(charts[0], window->Chart());
  ExpectEveryChartFollows(*window, preferences);
  for (ChartControl* chart : charts) {
    EXPECT_FALSE(chart->Renderer().FootprintMode.load());
    EXPECT_EQ(chart->Renderer().Style.load(), core::ChartStyle::Line);
  }

  // The chart pointers obtained before the change are used again after it: a new style is applied
  // to the existing charts, which are not rebuilt.
  window->SetChartStyle(core::ChartStyle::HeikinAshi);
  window->SetFootprintMode(true);
  for (ChartControl* chart : charts) {
    EXPECT_EQ(chart->Renderer().Style.load(), core::ChartStyle::HeikinAshi);
    EXPECT_TRUE(chart->Renderer().FootprintMode.load());
  }
  EXPECT_EQ(window->CaptureLayout().Style, core::ChartStyle::HeikinAshi);
  EXPECT_TRUE(window->CaptureLayout().FootprintMode);
}

TEST_F(ChartWindowTest, SavedPreferencesReachTheFileEveryChartAndEveryEngine) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath(QStringLiteral("preferences.json")).toStdString();
  ChartWindowInputs inputs = Inputs(Layout("ES", "M5"));
  inputs.PreferencesStore.emplace(path);
  ChartWindow* window = Open(std::move(inputs));

  // Starts from the window's current preferences, so the fields not named here keep their values
  // when the whole set is saved.
  core::Preferences changed = window->Preferences();
  changed.RepaintIntervalMs = 5;  // below the range: the window takes the lowest allowed
  changed.ShowContractNumbers = false;
  changed.NumbersMinZoom = 0.9;
  changed.NumbersMinZoomTopPane = 1.2;
  changed.NumbersMinZoomBottomPane = 0.4;
  changed.ShowCandlePointOfControl = true;
  changed.AutoZoomCandles = 80;
  window->SavePreferences(changed);

  // The interval is limited before it is stored, so both the file and the window hold 16 and not
  // the 5 that was asked for.
  EXPECT_EQ(core::PreferencesStore(path).Load(), window->Preferences());
  EXPECT_EQ(window->Preferences().RepaintIntervalMs, 16);
  // Plain pointers are enough here because the window keeps its engines for the rest of the test.
  std::vector<const core::ChartEngine*> engines{window->MainEngine().get()};
  for (const SidePane* pane : window->Panes()) engines.push_back(pane->Engine().get());
  for (const core::ChartEngine* engine : engines) {
    EXPECT_EQ(engine->PublishInterval(), std::chrono::milliseconds(16));
  }
  // This check does not look at the repaint interval, which is why changed can be passed although
  // it still says 5.
  ExpectEveryChartFollows(*window, changed);
}

TEST_F(ChartWindowTest, PreferencesThatCannotBeSavedStillApplyAndTheFailureIsLoggedAndShown) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string log = core::AppLog::Configure(folder.filePath("logs").toStdString());
  // A folder where the file should be: the save fails whoever runs the test.
  const QString path = folder.filePath(QStringLiteral("preferences.json"));
  ASSERT_TRUE(QDir().mkpath(path));
  ChartWindowInputs inputs = Inputs(Layout("ES", "M5"));
  inputs.PreferencesStore.emplace(path.toStdString());
  ChartWindow* window = Open(std::move(inputs));

  core::Preferences changed = window->Preferences();
  changed.RepaintIntervalMs = 250;
  changed.AutoZoomCandles = 90;
  window->SavePreferences(changed);
  // Ends logging before the file is read, so the count is made over a finished file.
  core::AppLog::Shutdown();

  // The new values apply although the save failed: the window does not depend on the file being
  // written.
  EXPECT_EQ(window->MainEngine()->PublishInterval(), std::chrono::milliseconds(250));
  EXPECT_EQ(window->Chart()->MaxCandlesToFit(), 90);
  const std::vector<std::string> lines = test::ReadLogLines(log);
  EXPECT_EQ(test::CountLinesWith(lines, "] No se pudieron guardar las preferencias: "), 1);
  const QString status = window->FeedStatusText()->text();
  EXPECT_TRUE(status.startsWith(u"No se pudieron guardar las preferencias: "))
      << status.toStdString();
  // The message names the path, so the user can tell which file is at fault.
  EXPECT_TRUE(status.contains(path)) << status.toStdString();
}

TEST_F(ChartWindowTest, CaptureKeepsAUsableSizeAndTheLastNormalPosition) {
  ChartWindow* window = Open(Inputs(Layout("ES", "M5")));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->move(120, 80);
  // Asks for less than the smallest size that capture saves. The platform or the layout may refuse
  // so small a window, so the expectation uses the size it really got: 250 by 200 is captured as
  // 300 by 300.
  window->resize(250, 200);
  QCoreApplication::processEvents();
  const QSize size = window->size();
  core::WindowLayout captured = window->CaptureLayout();
  EXPECT_EQ(captured.Width, std::max(300, size.width()));
  EXPECT_EQ(captured.Height, std::max(300, size.height()));
  EXPECT_EQ(captured.X, 120);
  EXPECT_EQ(captured.Y, 80);
  EXPECT_FALSE(captured.IsMaximized);

  window->showMaximized();
  QCoreApplication::processEvents();
  captured = window->CaptureLayout();
  EXPECT_TRUE(captured.IsMaximized);
  // The position saved for a maximized window is the one it had before, so it can later return to
  // its place.
  EXPECT_EQ(captured.X, 120);
  EXPECT_EQ(captured.Y, 80);

  window->ToggleFullScreen();
  QCoreApplication::processEvents();
  captured = window->CaptureLayout();
  // Full screen is not recorded as maximized, even though the window was maximized just before.
  EXPECT_FALSE(captured.IsMaximized);
  EXPECT_EQ(captured.X, 120);
  window->ToggleFullScreen();
  // Leaving full screen returns to the normal state and not to the maximized one it came from.
  EXPECT_EQ(window->windowState(), Qt::WindowNoState);

  window->showMinimized();
  QCoreApplication::processEvents();
  captured = window->CaptureLayout();
  // A minimized window's own position is of no use for reopening, so capture falls back to the
  // last normal one.
  EXPECT_EQ(captured.X, window->LastNormalPosition().x());
  EXPECT_EQ(captured.Y, window->LastNormalPosition().y());
  EXPECT_FALSE(captured.IsMaximized);
}

TEST_F(ChartWindowTest, APositionBelowTheParkingPlaceOpensCentred) {
  core::WindowLayout layout = Layout("ES", "M5");
  layout.X = -30000;
  layout.Y = 10;
  ChartWindow* window = Open(Inputs(layout));
  // The exact centre depends on the screen, so the test just requires that the saved position was
  // not used.
  EXPECT_GT(window->pos().x(), -29999);
  EXPECT_NE(window->pos(), QPoint(-30000, 10));
}

TEST_F(ChartWindowTest, TheWindowTakesTheApplicationsIconOrThePlatformsDefault) {
  const QIcon application_icon = QApplication::windowIcon();
  ASSERT_FALSE(application_icon.isNull());
  // Copies of a QIcon share their cache key, so equal keys mean that the window took the
  // application's icon itself.
  EXPECT_EQ(Open(Inputs())->windowIcon().cacheKey(), application_icon.cacheKey());
  // As after an icon that could not be read: nothing of the program's is set.
  QApplication::setWindowIcon(QIcon());
  EXPECT_TRUE(Open(Inputs())->windowIcon().isNull());
  // The icon belongs to the whole application, so it is put back for the tests that follow. The
  // check above is an EXPECT, so a failure there does not skip this line.
  QApplication::setWindowIcon(application_icon);
}

TEST_F(ChartWindowTest, ClosingStopsTheTimerTheFeedAndTheEngines) {
  ChartWindow* window = Open(Inputs());
  window->show();
  bool closed = false;
  QObject::connect(window, &ChartWindow::Closed, [&] { closed = true; });
  ASSERT_TRUE(Publishes(*window->MainEngine()));
  // These shared pointers keep the engines alive past the closing, so they can still be questioned
  // afterwards.
  const std::shared_ptr<core::ChartEngine> main = window->MainEngine();
  const std::shared_ptr<core::ChartEngine> side = window->Panes()[1]->Engine();
  const std::shared_ptr<core::ChartEngine> lower = window->LowerWindow()->Engine();
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(closed);
  EXPECT_FALSE(window->WindowTimer().isActive());
  // A stopped engine refuses new quotes with an exception instead of dropping them in silence. The
  // three calls cover the main chart, a pane and the lower-timeframe window.
  EXPECT_THROW(main->PostQuote(1, 2), core::ObjectDisposedError);
  EXPECT_THROW(side->PostQuote(1, 2), core::ObjectDisposedError);
  EXPECT_THROW(lower->PostQuote(1, 2), core::ObjectDisposedError);
  // The last publication stays readable after the engines stopped.
  EXPECT_GT(main->Latest()->Candles.Count(), 0);
}

TEST_F(ChartWindowTest, TheMainWindowAsksBeforeClosingAndClosesTheOthersWithIt) {
  ChartWindow* main = Open(Inputs(std::nullopt, true));
  ChartWindow* other = Open(Inputs(Layout("NQ", "M5")));
  // The main window asks this function for the others, both to count them in the question and to
  // close them.
  main->SetOtherWindows([other] { return std::vector<ChartWindow*>{other}; });
  main->show();
  other->show();
  int confirmed = 0;
  int discarded = 0;
  QObject::connect(main, &ChartWindow::MainCloseConfirmed, [&] { ++confirmed; });
  QObject::connect(main, &ChartWindow::MainCloseDiscarded, [&] { ++discarded; });

  // Cancel: everything stays open and nothing is announced.
  EXPECT_FALSE(main->close());
  ExitDialog* dialog = OpenExitDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(ShowsText(
      dialog, QStringLiteral("Se cerrarán también las otras 1 ventana(s) y la aplicación.")));
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(other->isVisible());
  EXPECT_FALSE(main->CloseConfirmed());
  EXPECT_EQ(confirmed + discarded, 0);

  // Exit without saving: only the discard is announced, and both windows close.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  main->close();
  dialog = OpenExitDialog();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->ExitWithoutSavingButton(), Qt::LeftButton);
  // Waits for both pointers to turn null, which means the windows were destroyed and not merely
  // hidden. From here on main and other must not be used.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !windows_[0] && !windows_[1]; }, kWaitMs));
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(discarded, 1);
}

TEST_F(ChartWindowTest, AloneTheMainWindowSaysOnlyThatTheApplicationCloses) {
  ChartWindow* main = Open(Inputs(std::nullopt, true));
  main->SetOtherWindows([] { return std::vector<ChartWindow*>{}; });
  main->show();
  int confirmed = 0;
  QObject::connect(main, &ChartWindow::MainCloseConfirmed, [&] { ++confirmed; });
  main->close();
  ExitDialog* dialog = OpenExitDialog();
  ASSERT_NE(dialog, nullptr);
  // With no other windows the sentence about them is left out entirely, instead of counting 0.
  EXPECT_TRUE(ShowsText(dialog, QStringLiteral("Se cerrará la aplicación.")));
  QTest::mouseClick(dialog->SaveAndExitButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !windows_[0]; }, kWaitMs));
  EXPECT_EQ(confirmed, 1);
}

TEST_F(ChartWindowTest, AFailureWhileCarryingOutTheExitAnswerIsLogged) {
  QTemporaryDir dir;
  const std::string log = core::AppLog::Configure(dir.filePath("logs").toStdString());
  ChartWindow* main = Open(Inputs(std::nullopt, true));
  main->SetOtherWindows([] { return std::vector<ChartWindow*>{}; });
  main->show();
  // Stands for a save that fails. The exception is thrown from a slot while the answer is being
  // carried out.
  QObject::connect(main, &ChartWindow::MainCloseConfirmed,
                   [] { throw std::runtime_error("guardado roto"); });
  main->close();
  ExitDialog* dialog = OpenExitDialog();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->SaveAndExitButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  core::AppLog::Shutdown();

  const std::vector<std::string> lines = test::ReadLogLines(log);
  // One heading and one line with the type and text of the exception: the failure is logged once,
  // and the test going on shows that it did not end the program.
  EXPECT_EQ(test::CountLinesWith(lines, "] Excepcion no capturada en hilo de la interfaz"), 1);
  EXPECT_EQ(test::CountLinesWith(lines, "std::runtime_error: guardado roto"), 1);
}

TEST_F(ChartWindowTest, ASecondaryWindowClosesWithoutAsking) {
  ChartWindow* window = Open(Inputs(Layout("GC", "M5")));
  window->show();
  EXPECT_TRUE(window->close());
  // A window that is not the main one closes straight away, so no question may be on screen.
  EXPECT_EQ(OpenExitDialog(), nullptr);
}

TEST_F(ChartWindowTest, WithoutTheApplicationsQuotesTheFavoritesLiveInThePrivateTemporaryFolder) {
  ChartWindow* plain = Open(Inputs());
  EXPECT_EQ(plain->Quotes(), nullptr) << "no IBKR connection, no quotes";
  EXPECT_EQ(plain->Favorites().Path(), ChartWindowFiles::FallbackFavoritesFile());

  // This connection and the shared service below are locals and are destroyed when the test body
  // ends, before TearDown runs. That is why the windows using them are deleted by hand at the end.
  auto ibkr = std::make_unique<IbkrConnection>(std::nullopt);
  ChartWindowInputs with_ibkr = Inputs();
  with_ibkr.Ibkr = ibkr.get();
  ChartWindow* own = Open(std::move(with_ibkr));
  ASSERT_NE(own->Quotes(), nullptr);
  // Addresses are compared: a window with a connection but no given service makes its own and uses
  // that service's favourites, not a second store on the same file.
  EXPECT_EQ(&own->Favorites(), &own->Quotes()->Favorites());
  EXPECT_EQ(own->Favorites().Path(), ChartWindowFiles::FallbackFavoritesFile());

  QuotesService shared(*ibkr, core::FavoritesStore("/nonexistent/favorites.json"));
  ChartWindowInputs given = Inputs();
  given.Ibkr = ibkr.get();
  given.Quotes = &shared;
  ChartWindow* sharing = Open(std::move(given));
  // A service that was handed in is used as it is, even though the window also has a connection
  // from which it could make one.
  EXPECT_EQ(sharing->Quotes(), &shared);
  EXPECT_EQ(&sharing->Favorites(), &shared.Favorites());
  // The services outlive the windows.
  delete own;
  delete sharing;
}

TEST_F(ChartWindowTest, AnUnknownSymbolFailsTheConstruction) {
  ChartWindowInputs inputs = Inputs();
  inputs.Symbol = "NOPE";
  // The window is a local here, not one from Open: the constructor throws, so there is no object
  // left to delete.
  EXPECT_THROW(ChartWindow window(std::move(inputs)), core::KeyNotFoundError);
}

}  // namespace
}  // namespace vc::app
