/*
 * Checks the chart window's menu and what its entries set off: styles and preferences that reach
 * the charts, signals for the application, and dialogs opened over the window. The view menu is
 * filled when it is about to show, so the helpers emit that signal before they read or trigger an
 * entry. Saved values are read back through a new store on the same file. The last test sends one
 * changed set of preferences through SavePreferences and looks at each place that should follow
 * it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/dialogs/HotkeysDialog.h"
#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"
#include "VelmorinCharts.App/dialogs/PreferencesDialog.h"
#include "VelmorinCharts.App/indicators/IndicatorCard.h"
#include "VelmorinCharts.App/indicators/IndicatorCatalogDialog.h"
#include "VelmorinCharts.App/replay/ReplayWindow.h"
#include "VelmorinCharts.App/shell/AboutDialog.h"
#include "VelmorinCharts.App/updates/UpdateController.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/HideAmountsButton.h"
#include "VelmorinCharts.App/window/WindowMenu.h"
#include "WindowNoticesHarness.h"
#include "core/app/UpdatePlatforms.h"
#include "core/app/UpdateSourceSelection.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/marketdata/Money.h"
#include "core/settings/PreferencesStore.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "render/FootprintRenderer.h"
#include "support/FakeTradingSession.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// Leaves the separators out but keeps each text whole, with its "&", its tab and key, and its
// check mark.
QStringList Texts(const QWidget* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts.push_back(action->text());
  }
  return texts;
}

// One text, so that a failure prints the entries readably.
std::string Joined(const QStringList& texts) { return texts.join(u" | ").toStdString(); }

// The view menu as it is built when the user opens it.
QStringList OpenedView(const WindowMenu* menu) {
  emit menu->ViewMenu()->aboutToShow();
  return Texts(menu->ViewMenu());
}

// Finds an entry by its label, whatever follows it: a space before a check mark or a tab before a
// key. "Footprint" finds "Footprint   ✓", and "Panel de operativa" finds the entry that ends in a
// tab and T. The first match wins, and null means there is none.
QAction* Entry(const QMenu* menu, const QString& label) {
  for (QAction* action : menu->actions()) {
    const QString text = action->text();
    if (text == label || text.startsWith(label + u' ') || text.startsWith(label + u'\t')) {
      return action;
    }
  }
  return nullptr;
}

// Opens the view menu and triggers its entry.
void TriggerView(const WindowMenu* menu, const QString& label) {
  // The menu has to be filled before the lookup, because its entries and check marks are those of
  // the latest opening.
  emit menu->ViewMenu()->aboutToShow();
  QAction* action = Entry(menu->ViewMenu(), label);
  // On a missing entry this returns from the helper before the null action is used; the calling
  // test goes on.
  ASSERT_NE(action, nullptr) << label.toStdString();
  action->trigger();
}

class ChartWindowMenuTest : public testing::Test {
 protected:
  void TearDown() override {
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Fills in ES only when the test gave no symbol, but sets the simulated seed whatever the inputs
  // held. The window is kept for TearDown to delete.
  ChartWindow* Open(ChartWindowInputs inputs = {}) {
    if (inputs.Symbol.empty()) inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    auto* window = new ChartWindow(std::move(inputs));
    windows_.emplace_back(window);
    return window;
  }

  // Gives the window a preferences store on a known path, so that a test can open a second store
  // there and read what was saved.
  ChartWindowInputs WithPreferences() {
    ChartWindowInputs inputs;
    inputs.PreferencesStore.emplace(preferences_path_);
    return inputs;
  }

  test::TempDataFolder folder_;
  const std::string preferences_path_ = core::DataFile("preferences.json");
  std::vector<QPointer<ChartWindow>> windows_;
};

TEST_F(ChartWindowMenuTest, TheMenuSitsAboveTheWindowAndOffersOnlyWhatTheWindowHas) {
  ChartWindow* window = Open();
  WindowMenu* menu = window->Menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(window->layout()->menuBar(), nullptr);
  // The layout's menu bar may be a container around the menu, so the test asks for an ancestor and
  // not for the menu itself.
  EXPECT_TRUE(window->layout()->menuBar()->isAncestorOf(menu));
  EXPECT_EQ(Joined(Texts(menu)), Joined({"&Archivo", "&Ver", "&Configuración", "A&yuda"}));
  EXPECT_EQ(Joined(Texts(menu->FileMenu())),
            Joined({"Nueva ventana\tCtrl+N", "Guardar workspace", "Exportar ajustes…",
                    "Importar ajustes…", "Cerrar todo (órdenes y posición)", "Cerrar ventana"}));
  // Shown as text only: the window's key handling owns the keys.
  for (const QAction* action : menu->FileMenu()->actions()) {
    EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
  }
  EXPECT_FALSE(Entry(menu->FileMenu(), "Nueva ventana")->icon().isNull());
  // "Conexiones…" is absent because this window was given no connections dialog, and the help menu
  // has no update entry because it was given no updater.
  EXPECT_EQ(Joined(Texts(menu->SettingsMenu())),
            Joined({"Catálogo de indicadores…", "Preferencias…", "Atajos de teclado…"}));
  EXPECT_EQ(Joined(Texts(menu->HelpMenu())), "Acerca de…");

  // Until its first opening the view menu holds a single placeholder; the next check opens it and
  // finds the real entries in its place.
  EXPECT_EQ(Joined(Texts(menu->ViewMenu())), "…");
  // The two option entries are missing as well, since the window has no IBKR connection.
  EXPECT_EQ(Joined(OpenedView(menu)),
            Joined({"Panel de operativa\tT", "Eventos macro en el gráfico   ✓",
                    "Números de contrato en el footprint   ✓", "Footprint   ✓", "Estilo: velas   ✓",
                    "Estilo: línea", "Estilo: Heikin Ashi", "POC en las velas", "Diario de trades…",
                    "Replay de estrategias…", "Replay en el gráfico…",
                    "Comparación gamma Ruvuro…", "Restablecer vista\tHome", "Pantalla completa\tF11"}));
}

TEST_F(ChartWindowMenuTest, TheStyleCheckMarkMovesToTheChosenStyleOnTheNextOpening) {
  ChartWindow* window = Open();
  TriggerView(window->Menu(), "Estilo: línea");
  EXPECT_EQ(window->Style(), core::ChartStyle::Line);
  for (ChartControl* chart : window->AllCharts()) {
    EXPECT_EQ(chart->Renderer().Style.load(), core::ChartStyle::Line);
  }
  const QStringList view = OpenedView(window->Menu());
  // contains() on a string list compares whole entries, so finding the bare text proves that the
  // check mark has left this style.
  EXPECT_TRUE(view.contains("Estilo: velas"));
  EXPECT_TRUE(view.contains("Estilo: línea   ✓"));
  TriggerView(window->Menu(), "Footprint");
  EXPECT_FALSE(window->FootprintMode());
  EXPECT_TRUE(OpenedView(window->Menu()).contains("Footprint"));
}

TEST_F(ChartWindowMenuTest, ContractNumbersInvertWhatTheMainChartShowsNotTheStoredValue) {
  ChartWindow* window = Open(WithPreferences());
  ASSERT_TRUE(window->Preferences().ShowContractNumbers);
  window->Chart()->SetShowContractNumbers(false);  // the chart differs from the preference
  // The chart now shows false while the stored value is true. Inverting the chart gives true,
  // which is saved; inverting the stored value would have saved false. The second trigger then
  // takes both to false.
  TriggerView(window->Menu(), "Números de contrato en el footprint");
  EXPECT_TRUE(window->Chart()->View().ShowContractNumbers);
  EXPECT_TRUE(core::PreferencesStore(preferences_path_).Load().ShowContractNumbers);

  TriggerView(window->Menu(), "Números de contrato en el footprint");
  EXPECT_FALSE(core::PreferencesStore(preferences_path_).Load().ShowContractNumbers);
  for (ChartControl* chart : window->AllCharts()) {
    EXPECT_FALSE(chart->View().ShowContractNumbers);
  }
  EXPECT_TRUE(OpenedView(window->Menu()).contains("Números de contrato en el footprint"));

  // The mark starts off, so a single trigger must turn it on, in the file as well as in the
  // chart's renderer.
  TriggerView(window->Menu(), "POC en las velas");
  EXPECT_TRUE(core::PreferencesStore(preferences_path_).Load().ShowCandlePointOfControl);
  EXPECT_TRUE(window->Chart()->Renderer().ShowCandlePointOfControl.load());
}

TEST_F(ChartWindowMenuTest, EntriesRaiseTheWindowsRequests) {
  ChartWindow* window = Open();
  // The spies stand where the application would be: the window only asks, and opening or saving is
  // left to whoever is connected.
  QSignalSpy new_window(window, &ChartWindow::NewWindowRequested);
  QSignalSpy gamma(window, &ChartWindow::GammaComparisonWindowRequested);
  QSignalSpy workspace(window, &ChartWindow::WorkspaceSaveRequested);
  QSignalSpy diary(window, &ChartWindow::DiaryWindowRequested);
  Entry(window->Menu()->FileMenu(), "Nueva ventana")->trigger();
  ASSERT_EQ(new_window.count(), 1);
  EXPECT_EQ(new_window.at(0).at(0).value<std::string>(), "ES");
  TriggerView(window->Menu(), "Comparación gamma Ruvuro…");
  EXPECT_EQ(gamma.count(), 1);
  TriggerView(window->Menu(), "Diario de trades…");
  EXPECT_EQ(diary.count(), 1);
  Entry(window->Menu()->FileMenu(), "Guardar workspace")->trigger();
  EXPECT_EQ(workspace.count(), 1);
  EXPECT_EQ(window->NoticeText(), "Workspace guardado");
}

// The application opens the windows and keeps them (the start-up tests).
TEST_F(ChartWindowMenuTest, EachStrategyReplayChoiceAsksTheApplicationForAWindow) {
  ChartWindow* window = Open();
  QSignalSpy asked(window, &ChartWindow::StrategyReplayRequested);
  TriggerView(window->Menu(), "Replay de estrategias…");
  TriggerView(window->Menu(), "Replay de estrategias…");
  EXPECT_EQ(asked.count(), 2);
  // Looks through the windows of the whole application, since a replay window need not be a child
  // of the chart window.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<ReplayWindow*>(widget), nullptr) << "opened by the chart window itself";
  }
}

TEST_F(ChartWindowMenuTest, AWindowWithIbkrOffersTheGreeksAndTheOptionChainAfterThePointOfControl) {
  IbkrConnection ibkr(std::nullopt);
  ChartWindowInputs inputs;
  inputs.Ibkr = &ibkr;
  // TearDown would delete the window only after the local connection is gone, so the test deletes
  // it itself at its end; the fixture's pointer then turns null.
  QPointer<ChartWindow> window = Open(std::move(inputs));
  QSignalSpy greeks(window.data(), &ChartWindow::GreeksWindowRequested);
  QSignalSpy asked(window.data(), &ChartWindow::OptionChainWindowRequested);
  const QStringList view = OpenedView(window->Menu());
  const qsizetype entry = view.indexOf("Cadena de opciones…");
  // More than 1, because the entries at entry - 1 and entry - 2 are read next. This also catches
  // the -1 of a missing entry.
  ASSERT_GT(entry, 1) << Joined(view);
  EXPECT_EQ(view[entry - 2], "POC en las velas");
  EXPECT_EQ(view[entry - 1], "Griegas de opciones…");
  EXPECT_EQ(view[entry + 1], "Diario de trades…");
  TriggerView(window->Menu(), "Griegas de opciones…");
  EXPECT_EQ(greeks.count(), 1);
  TriggerView(window->Menu(), "Cadena de opciones…");
  EXPECT_EQ(asked.count(), 1);
  // Still 1: the option chain entry raised its own signal and not the one for the Greeks.
  EXPECT_EQ(greeks.count(), 1);
  // Before the connection it watches.
  delete window.data();
}

TEST_F(ChartWindowMenuTest, ConnectionsOpenTheGivenDialogModallyOverTheWindow) {
  QPointer<QDialog> opened;
  ChartWindowInputs inputs;
  // The callback only builds the dialog over the owner it is handed. Showing it and making it
  // modal is the window's part, and that is what the checks below look at.
  inputs.OpenConnectionsDialog = [&opened](QWidget* owner) {
    opened = new QDialog(owner);
    return opened.data();
  };
  ChartWindow* window = Open(std::move(inputs));
  window->show();
  QAction* entry = Entry(window->Menu()->SettingsMenu(), "Conexiones…");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->parentWidget(), window);
  EXPECT_TRUE(opened->isVisible());
  EXPECT_TRUE(opened->isModal());
  // Closed by the test, so that no modal dialog is left open when the window is deleted.
  opened->reject();
}

TEST_F(ChartWindowMenuTest, AnIndicatorAddedFromTheCatalogEntryIsSavedAndShown) {
  const std::string path = core::DataFile("indicators.json");
  ChartWindowInputs inputs;
  inputs.IndicatorsPath = path;
  ChartWindow* window = Open(std::move(inputs));
  Entry(window->Menu()->SettingsMenu(), "Catálogo de indicadores…")->trigger();
  // trigger() has returned with the dialog still open, which lets the test find it as a child of
  // the window and work it from here. A blocking exec() would never get this far.
  QPointer<IndicatorCatalogDialog> dialog = window->findChild<IndicatorCatalogDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  IndicatorCard* crt = nullptr;
  for (IndicatorCard* card : dialog->Cards()) {
    if (card->Entry().Key == "crt") crt = card;
  }
  ASSERT_NE(crt, nullptr);
  crt->AddButton()->click();
  EXPECT_TRUE(core::ActiveIndicators::Load(path).Contains("crt"));
  EXPECT_TRUE(window->Legend()->Indicators().Contains("crt"));
  dialog->CloseButton()->click();
}

TEST_F(ChartWindowMenuTest, AcceptedPreferencesAreSavedAndTheDialogClearsTheHistoryCache) {
  ChartWindow* window = Open(WithPreferences());
  window->show();
  Entry(window->Menu()->SettingsMenu(), "Preferencias…")->trigger();
  QPointer<PreferencesDialog> dialog = window->findChild<PreferencesDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  ASSERT_NE(dialog->Widgets().Cache, nullptr);
  // Clearing takes effect from the button itself: the notice is there although the dialog has not
  // been accepted yet.
  dialog->Widgets().Cache->ConfirmButton()->click();
  EXPECT_EQ(window->NoticeText(),
            "Caché de histórico borrada: se vuelve a descargar en la próxima conexión.");
  dialog->Widgets().AutoZoomCandles->SetValue(60);
  QTest::mouseClick(dialog->Widgets().Accept, Qt::LeftButton);
  // The accepted values may reach the chart only after more events have run, so the test waits for
  // them before it reads the file.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->Chart()->MaxCandlesToFit() == 60; }, 30000));
  EXPECT_EQ(core::PreferencesStore(preferences_path_).Load().AutoZoomCandles, 60);
}

TEST_F(ChartWindowMenuTest, TheHotkeysAndAboutEntriesOpenTheirDialogsOverTheWindow) {
  ChartWindow* window = Open();
  window->show();
  Entry(window->Menu()->SettingsMenu(), "Atajos de teclado…")->trigger();
  QPointer<HotkeysDialog> hotkeys = window->findChild<HotkeysDialog*>();
  ASSERT_NE(hotkeys, nullptr);
  EXPECT_TRUE(hotkeys->isVisible() && hotkeys->isModal());
  // Each dialog is closed before the next entry is triggered, so two modal dialogs never stand
  // over the window at once.
  hotkeys->reject();
  Entry(window->Menu()->HelpMenu(), "Acerca de…")->trigger();
  QPointer<AboutDialog> about = window->findChild<AboutDialog*>();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible() && about->isModal());
  about->reject();
}

TEST_F(ChartWindowMenuTest, TheUpdaterChecksFromTheMenuAndFollowsTheSavedChannel) {
  // The manifest's answer stalls after its headers until the server goes, so the check is still
  // reading when the test looks at its first notice.
  std::optional<test::LocalHttpServer> server(std::in_place);
  // The path is made of the base address /u, the platform's folder, the channel the controller
  // starts on and the manifest's name. HoldAfter = 0 keeps back the whole body.
  server->Answer("/u/" + std::string(core::UpdatePlatforms::CurrentFolder) + "/stable/latest.json",
                 {.Body = "{}", .HoldAfter = 0});
  // Needed only while the controller is built, as it is unset right after, so it does not carry
  // over to other tests.
  qputenv(core::UpdateSourceSelection::UrlVariable, QByteArray::fromStdString(server->Url("/u")));
  // An empty folder leaves the choice to the update server.
  UpdateController updates(
      core::DataFolder(), [] { return std::vector<ChartWindow*>{}; },
      [] { return core::CompletedFuture(false); }, std::string(), "stable");
  qunsetenv(core::UpdateSourceSelection::UrlVariable);
  ChartWindowInputs inputs = WithPreferences();
  inputs.Updates = &updates;
  ChartWindow* window = Open(std::move(inputs));
  window->show();
  EXPECT_EQ(Joined(Texts(window->Menu()->HelpMenu())),
            Joined({"Buscar actualizaciones…", "Acerca de…"}));
  Entry(window->Menu()->HelpMenu(), "Buscar actualizaciones…")->trigger();
  // The request has reached the server and its answer is held, so the check is sure to be under
  // way when the notice and Busy() are read.
  ASSERT_TRUE(server->WaitForRequests(1));
  EXPECT_EQ(window->NoticeText(), "Buscando actualizaciones…");
  EXPECT_TRUE(updates.Busy());
  server.reset();  // the stalled answer ends cut short
  ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.Busy(); }, 30000));
  // An answer cut short counts as an update source that is not available, and the user gets the
  // source's own message for that.
  EXPECT_EQ(window->NoticeText(), QString::fromStdString(updates.Source().UnavailableMessage()));

  Entry(window->Menu()->SettingsMenu(), "Preferencias…")->trigger();
  QPointer<PreferencesDialog> dialog = window->findChild<PreferencesDialog*>();
  ASSERT_NE(dialog, nullptr);
  QComboBox* channel = dialog->Widgets().UpdateChannel;
  ASSERT_NE(channel, nullptr);
  channel->setCurrentIndex(1);  // "Beta - experimental"
  QTest::mouseClick(dialog->Widgets().Accept, Qt::LeftButton);
  // The controller was built on "stable", so reading "beta" here proves that the accepted choice
  // was passed on to it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return updates.Channel() == "beta"; }, 30000));
}

TEST_F(ChartWindowMenuTest, AnUnchangedBracketSwitchWritesNothing) {
  ChartWindow* window = Open(WithPreferences());
  const bool current = window->Preferences().BracketEnabled;
  window->SaveBracketEnabled(current);
  // Nothing else has been saved so far, so a file here could only come from the call that changed
  // nothing.
  EXPECT_FALSE(core::FileExists(preferences_path_));
  window->SaveBracketEnabled(!current);
  EXPECT_EQ(core::PreferencesStore(preferences_path_).Load().BracketEnabled, !current);
}

TEST_F(ChartWindowMenuTest, CacheSizesCountAMissingDatabaseAsEmpty) {
  std::filesystem::create_directories(core::DataFolder());
  // 1500 letters are no database, so the result shows that the size is taken from the file without
  // opening it. With no tick file, TickBytes comes out as 0.
  core::WriteFileAtomically(core::DataFile("history.sqlite"), std::string(1500, 'x'));
  EXPECT_EQ(ChartWindow::CacheSizes(), (HistoryCacheSizes{.HistoryBytes = 1500, .TickBytes = 0}));
  EXPECT_EQ(ChartWindow::SizeOf(core::DataFile("nothing.sqlite")), 0);
}

TEST_F(ChartWindowMenuTest, ClearingTheHistoryCacheSaysWhetherItWorked) {
  ChartWindow* window = Open();
  window->ClearHistoryCache();
  EXPECT_EQ(window->NoticeText(),
            "Caché de histórico borrada: se vuelve a descargar en la próxima conexión.");

  // A new window starts without the first one's notice, so the text read below belongs to this
  // attempt.
  ChartWindow* other = Open();
  // A folder where the database should be: it cannot be opened, whoever runs the test.
  const std::string history = core::DataFile("history.sqlite");
  // The first clearing may have left a file with this name, and it has to go before a folder can
  // take its place.
  std::filesystem::remove(history);
  std::filesystem::create_directories(history);
  other->ClearHistoryCache();
  EXPECT_TRUE(other->NoticeText().startsWith("No se pudo borrar la caché de histórico: "))
      << other->NoticeText().toStdString();
}

TEST_F(ChartWindowMenuTest, ThePrivacyButtonFlipsTheSwitchAndFollowsIt) {
  ChartWindow* window = Open();
  auto* button = window->findChild<HideAmountsButton*>();
  ASSERT_NE(button, nullptr);
  // The switch belongs to the whole process, so the test makes sure it starts off and leaves it
  // off for the tests that follow.
  ASSERT_FALSE(core::Money::Hidden());
  EXPECT_EQ(button->toolTip(), "Ocultar importes");
  button->click();
  EXPECT_TRUE(core::Money::Hidden());
  EXPECT_TRUE(button->ShowsHidden());
  EXPECT_EQ(button->toolTip(), "Mostrar importes");
  AmountPrivacy::Set(false);  // from elsewhere
  EXPECT_FALSE(button->ShowsHidden());
  EXPECT_EQ(button->toolTip(), "Ocultar importes");
}

// Takes Open() and Panel() from the shared harness in place of the fixture above, because the test
// needs a trading panel on a fake session.
class ChartWindowPreferencesFanOutTest : public WindowNoticesHarness {};

TEST_F(ChartWindowPreferencesFanOutTest, SavedPreferencesReachEverySettingsButtonWindowAndPanel) {
  ChartWindow& window = Open();
  TradingPanel* panel =
      Panel(std::make_shared<test::FakeTradingSession>("U1", core::Instruments::Get("ES")));
  window.AttachTradingPanel(panel);

  // A copy of the current values, so that only the fields set here differ. The two switches are
  // inverted, not set, so they change whatever their defaults are.
  core::Preferences changed = window.Preferences();
  changed.NumbersMinZoom = 0.7;
  changed.NumbersMinZoomTopPane = 1.1;
  changed.NumbersMinZoomBottomPane = 0.5;
  changed.LowerTimeframeWidth = 420;
  changed.LowerTimeframeHeight = 260;
  changed.LowerTimeframeWindow = !changed.LowerTimeframeWindow;
  changed.RepaintIntervalMs = 120;
  changed.BracketEnabled = !changed.BracketEnabled;
  // Read before the save, as the check below wants it to have gone up.
  const int generation = window.LowerWindowGeneration();
  window.SavePreferences(changed);

  // An empty box counts as 0 here, so the comparison fails without reading a missing value.
  EXPECT_DOUBLE_EQ(window.SettingsButton()->ZoomBox()->Value().value_or(0), 0.7);
  EXPECT_EQ(window.SettingsButton()->LowerTimeframeCheck()->isChecked(),
            changed.LowerTimeframeWindow);
  EXPECT_EQ(window.SettingsButton()->WidthBox()->Value(), 420);
  EXPECT_EQ(window.SettingsButton()->HeightBox()->Value(), 260);
  // Panes()[0] is the top pane and Panes()[1] the bottom one. The three zooms, 0.7, 1.1 and 0.5,
  // all differ, so a value sent to the wrong place would show.
  EXPECT_DOUBLE_EQ(window.Panes()[0]->SettingsButton()->ZoomBox()->Value().value_or(0), 1.1);
  EXPECT_DOUBLE_EQ(window.Panes()[1]->SettingsButton()->ZoomBox()->Value().value_or(0), 0.5);
  EXPECT_EQ(window.LowerWindow()->size(), QSize(420, 260));
  EXPECT_GT(window.LowerWindowGeneration(), generation);
  // The stored number is in milliseconds, and the lower window's engine takes it as its publishing
  // interval.
  EXPECT_EQ(window.LowerWindow()->Engine()->PublishInterval(), std::chrono::milliseconds(120));
  // The attached panel must follow the saved switch too, though nobody touched the panel's own.
  EXPECT_EQ(panel->Controls().BracketSwitch->isChecked(), changed.BracketEnabled);
}

}  // namespace
}  // namespace vc::app
