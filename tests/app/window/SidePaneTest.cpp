/*
 * Drives SidePane through its widgets and signals, and checks what then reaches its chart, its
 * legend and the files it was given. The base fixture owns the panes and disposes their engines
 * before destroying them. The gamma and trading fixtures repeat that in their own destructors,
 * because the members their panes use are gone by the time the base destructor runs. Tests emit
 * the signals of the legend or the chart directly in place of mouse work, and wait with
 * RunEventsUntil where an answer may need the event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/HistoryDaysDialog.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/window/SidePane.h"
#include "core/drawings/DrawingStore.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/options/CboeDownloads.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "core/util/OfflineSwitch.h"
#include "support/CboeChains.h"
#include "support/FakeBrokerPorts.h"
#include "support/FutureWait.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

std::string InFolder(const std::string& folder, const std::string& name) {
  return QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name)).toStdString();
}

// Hidden files are listed too, so a leftover with a hidden name would also break a comparison with
// the expected files.
QStringList FilesIn(const std::string& folder) {
  return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
}

// A closed dialog can stay among the top-level widgets until its deletion, so only a visible one
// counts. Without that check the second round of a test could pick up the dialog of the first.
// Null when no question is open.
HistoryDaysDialog* OpenDaysDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<HistoryDaysDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

class SidePaneTest : public ::testing::Test {
 protected:
  // Disposes the engines first, then destroys the panes, then runs the deletions they left queued,
  // so these do not spill into the next test. After a derived fixture has cleared panes_ itself,
  // the loop here has nothing to do.
  ~SidePaneTest() override {
    for (const std::unique_ptr<SidePane>& pane : panes_) pane->Engine()->Dispose();
    panes_.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Fills in ES when the inputs name no instrument. The panes are held by pointer, so a returned
  // reference stays good when a later Open makes the vector grow.
  SidePane& Open(SidePane::Inputs inputs) {
    if (!inputs.Instrument) inputs.Instrument = core::Instruments::Get("ES");
    panes_.push_back(std::make_unique<SidePane>(std::move(inputs)));
    return *panes_.back();
  }
  SidePane& Open() { return Open(SidePane::Inputs{}); }

  // The history depth each entry of the selector stands for; none for "Otro…".
  static std::vector<std::optional<int>> Entries(const SidePane& pane) {
    std::vector<std::optional<int>> entries;
    for (int i = 0; i < pane.HistorySelector()->count(); ++i) {
      // "Otro…" carries no item data. An invalid QVariant would convert to 0 and pass for a depth,
      // so validity is asked first.
      const QVariant days = pane.HistorySelector()->itemData(i);
      entries.push_back(days.isValid() ? std::optional(days.toInt()) : std::nullopt);
    }
    return entries;
  }
  // Gives 0 while "Otro…" is current, because its missing data converts to 0. A match with a
  // positive depth therefore also shows that a numbered entry is selected.
  static int SelectedDays(const SidePane& pane) {
    return pane.HistorySelector()->currentData().toInt();
  }
  // Relies on "Otro…" being the last entry, which the test of depths outside their range checks by
  // its text.
  static int OtherIndex(const SidePane& pane) { return pane.HistorySelector()->count() - 1; }

  // Declared before panes_, so it is destroyed after them: panes that were given files in the
  // folder go first.
  test::TempDataFolder folder_;
  std::vector<std::unique_ptr<SidePane>> panes_;
};

TEST_F(SidePaneTest, WithoutAnIndicatorsFileThePaneReadsTheFallbackOrTheDefaultsAndWritesNothing) {
  const std::string folder = folder_.DataFolder();
  QDir().mkpath(QString::fromStdString(folder));
  SidePane& bare = Open({.AveragePeriod = 200});
  EXPECT_EQ(bare.Indicators(), core::ActiveIndicators::SidePaneDefaults(200));
  EXPECT_EQ(bare.Legend()->Indicators(), bare.Indicators());

  const std::string fallback = InFolder(folder, "indicators-side1.json");
  // The fallback is saved without vwap, and its text is kept to compare with the file after the
  // pane's changes.
  core::ActiveIndicators::SidePaneDefaults(34).Remove("vwap").Save(fallback);
  const std::string written = core::ReadFileIfExists(fallback).value();
  SidePane& pane = Open({.FallbackIndicatorsFile = fallback});
  EXPECT_FALSE(pane.Indicators().Contains("vwap"));
  EXPECT_TRUE(pane.Indicators().Contains("ema"));

  emit pane.Legend()->AddRequested(u"vwap"_s);
  emit pane.Legend()->RemoveRequested(u"ema"_s);
  EXPECT_TRUE(pane.Indicators().Contains("vwap"));
  EXPECT_FALSE(pane.Indicators().Contains("ema"));
  // The pane has no file of its own, so the two changes above live in memory only: the fallback
  // keeps its exact text and no second file appears beside it.
  EXPECT_EQ(core::ReadFileIfExists(fallback), written);
  EXPECT_EQ(FilesIn(folder), QStringList{u"indicators-side1.json"_s});
}

TEST_F(SidePaneTest, ThePanesOwnIndicatorsFileKeepsEveryChangeAndFeedsTheChart) {
  const std::string file = InFolder(folder_.DataFolder(), "indicators-side2.json");
  SidePane& pane = Open({.IndicatorsFile = file});
  // The file does not exist yet and no average period was given, so the list starts from the
  // defaults for 34.
  EXPECT_EQ(pane.Indicators(), core::ActiveIndicators::SidePaneDefaults(34));
  EXPECT_NE(pane.Chart()->TimerSettings(), nullptr) << "the visible bar timer";

  emit pane.Legend()->VisibilityChanged(u"bar_timer"_s, false);
  // Hiding the timer takes its settings off the chart, unlike crt below, which keeps them.
  EXPECT_EQ(pane.Chart()->TimerSettings(), nullptr);
  emit pane.Legend()->AddRequested(u"crt"_s);
  ASSERT_TRUE(pane.Chart()->Crt().has_value());
  emit pane.Legend()->VisibilityChanged(u"crt"_s, false);
  EXPECT_TRUE(pane.Chart()->Crt().has_value()) << "a hidden crt still gives its settings";
  // The reloaded file must equal the list in memory, so the addition and both visibility changes
  // have been written by now, with no explicit save.
  EXPECT_EQ(core::ActiveIndicators::Load(file), pane.Indicators());

  // Refused while strong_ob is not in the list; the same call is accepted once the legend has
  // added it.
  EXPECT_FALSE(pane.ApplyStrongOb({}));
  emit pane.Legend()->AddRequested(u"strong_ob"_s);
  core::StrongObSettings settings;
  settings.BorderColor = "#ff112233";
  EXPECT_TRUE(pane.ApplyStrongOb(settings));
  EXPECT_EQ(core::ActiveIndicators::Load(file)
                .Find("strong_ob")
                ->Settings.As<core::StrongObSettings>()
                ->BorderColor,
            "#ff112233");
}

TEST_F(SidePaneTest, ADepthOutsideItsRangeTakesTheTimeframesDefault) {
  SidePane& pane = Open();
  QSignalSpy chosen(&pane, &SidePane::HistoryDaysChosen);
  struct Case {
    // A reference, because the test compares addresses with the pane's timeframe; a copy would
    // have an address of its own.
    const core::Timeframe& timeframe;
    int days;
    int shown;
  };
  // On M15 both 0, below the range, and 4000, above it, turn into 30. On H1 3650 is still
  // accepted, and on M5 7 is kept as given.
  const Case cases[] = {{core::Timeframes::M15, 0, 30},
                        {core::Timeframes::M15, 4000, 30},
                        {core::Timeframes::H1, 3650, 3650},
                        {core::Timeframes::M5, 7, 7}};
  for (const Case& c : cases) {
    pane.ShowHistoryDays(c.timeframe, c.days);
    EXPECT_EQ(&pane.Timeframe(), &c.timeframe) << c.days;
    EXPECT_EQ(pane.HistoryDays(), c.shown) << c.days;
    EXPECT_EQ(SelectedDays(pane), c.shown) << c.days;
    EXPECT_EQ(pane.HistorySelector()->itemText(OtherIndex(pane)), u"Otro…"_s);
  }
  // This is the list after the last case, M5 with 7 days: ascending, with the entry without data
  // at the end. Neither 30 nor 3650 is left over from the earlier cases.
  EXPECT_EQ(Entries(pane), (std::vector<std::optional<int>>{1, 2, 5, 7, 10, 20, std::nullopt}));
  EXPECT_EQ(chosen.count(), 0) << "refilling the selector chooses nothing";
}

TEST_F(SidePaneTest, OnlyAnotherEntryOrAnAcceptedQuestionAsksForAReload) {
  SidePane& pane = Open();
  pane.show();
  QSignalSpy chosen(&pane, &SidePane::HistoryDaysChosen);
  ASSERT_EQ(SelectedDays(pane), 10);
  const int current = pane.HistorySelector()->currentIndex();
  // Setting the index that is already current is no change for the combo box, so no reload may be
  // asked for.
  pane.HistorySelector()->setCurrentIndex(current);
  EXPECT_EQ(chosen.count(), 0);

  // The entry after 10 is 20. The signal is counted right away, so it has to come from within the
  // selection itself.
  pane.HistorySelector()->setCurrentIndex(current + 1);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 20);
  EXPECT_EQ(pane.HistoryDays(), 20);

  // Cancelled, the question leaves the depth and puts the previous entry back.
  pane.HistorySelector()->setCurrentIndex(OtherIndex(pane));
  ASSERT_TRUE(test::RunEventsUntil([] { return OpenDaysDialog() != nullptr; }));
  // The editor starts from the depth in force, 20, although the selector now stands on an entry
  // without a number.
  EXPECT_EQ(OpenDaysDialog()->Editor()->value(), 20);
  QTest::mouseClick(OpenDaysDialog()->CancelButton(), Qt::LeftButton);
  // SelectedDays gives 0 as long as "Otro…" is current, so reaching 20 shows that the previous
  // entry is back.
  ASSERT_TRUE(test::RunEventsUntil([&] { return SelectedDays(pane) == 20; }));
  EXPECT_EQ(pane.HistoryDays(), 20);
  EXPECT_EQ(chosen.count(), 0);

  // Accepted, it reloads even with the same number.
  for (const int answer : {45, 45}) {
    pane.HistorySelector()->setCurrentIndex(OtherIndex(pane));
    ASSERT_TRUE(test::RunEventsUntil([] { return OpenDaysDialog() != nullptr; }));
    OpenDaysDialog()->Editor()->setValue(answer);
    QTest::mouseClick(OpenDaysDialog()->LoadButton(), Qt::LeftButton);
    // takeFirst emptied the spy in the round before, so in the second round, with 45 already in
    // force, only a new signal can end this wait.
    ASSERT_TRUE(test::RunEventsUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), answer);
    EXPECT_EQ(pane.HistoryDays(), answer);
    // SelectedDays reads item data, so the selector must have an entry for 45 even though it is
    // not one of the usual depths.
    EXPECT_EQ(SelectedDays(pane), answer);
  }
}

TEST_F(SidePaneTest, AFailedDrawingsSaveShowsItsReportInTheTitle) {
  const std::string drawings = InFolder(folder_.DataFolder(), "drawings_pane_top.json");
  SidePane& pane = Open({.DrawingsFile = drawings});
  EXPECT_EQ(pane.Title()->text(), u"ES"_s);
  auto line = std::make_shared<core::Drawing>();
  line->Kind = core::DrawingKind::HorizontalLine;
  line->Points = core::MakePointList({{1700000000, 5000}});
  const core::DrawingList list =
      std::make_shared<const std::vector<core::DrawingPtr>>(std::vector<core::DrawingPtr>{line});
  {
    // The fault is tied to the drawings path and to this scope: the change inside it fails with
    // EACCES, and the one after the scope can write again.
    core::InjectedFileFault fault(core::FileOperation::Write, drawings, EACCES);
    pane.Chart()->ChangeDrawings(list);
  }
  // Only the fixed start of the report is compared; the detail after it is left open.
  EXPECT_TRUE(pane.Title()->text().startsWith(u"No se pudieron guardar los dibujos: "_s))
      << pane.Title()->text().toStdString();

  // The same list is handed over again and must now reach the file, so a failed save may not leave
  // the list counted as already stored.
  pane.Chart()->ChangeDrawings(list);
  ASSERT_NE(core::DrawingStore::Load(drawings).Find("ES"), nullptr);
  // Drawings are filed by symbol: the line stored under ES must not appear on the chart of NQ.
  pane.ShowSymbol(core::Instruments::Get("NQ"));
  EXPECT_TRUE(pane.Chart()->Drawings()->empty());
  EXPECT_EQ(pane.Symbol(), "NQ");
}

// Dereferences both lookups unchecked, so the list must hold ema with moving average settings.
bool ColoursByDirection(const core::ActiveIndicators& list) {
  return list.Find("ema")->Settings.As<core::MovingAverageSettings>()->ColorByDirection;
}

TEST_F(SidePaneTest, SettingsPreviewOnTheChartAndOnlyAnAcceptedDialogSaves) {
  const std::string file = InFolder(folder_.DataFolder(), "indicators-side1.json");
  SidePane& pane = Open({.IndicatorsFile = file});
  pane.show();
  EXPECT_EQ(pane.OpenSettings(u"nada"_s), nullptr);
  // Cancelling comes first. ColorByDirection starts on, and the click turns it off in the preview:
  // Cancel brings it back to true, accepting leaves it false, hence !accept. With this order the
  // missing file in the second round also proves that the cancelled dialog saved nothing.
  for (const bool accept : {false, true}) {
    QPointer<IndicatorSettingsDialog> dialog = pane.OpenSettings(u"ema"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), pane.window());
    auto* by_direction = qobject_cast<QCheckBox*>(dialog->EditorOf("ColorByDirection"));
    ASSERT_NE(by_direction, nullptr);
    by_direction->click();
    EXPECT_FALSE(ColoursByDirection(pane.Indicators())) << "previewed";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file))) << "not saved while open";
    QTest::mouseClick(accept ? dialog->AcceptButton() : dialog->CancelButton(), Qt::LeftButton);
    // The QPointer turns null once the dialog is deleted, so this waits for the end of its life
    // and not just for its closing.
    ASSERT_TRUE(test::RunEventsUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(ColoursByDirection(pane.Indicators()), !accept);
  }
  EXPECT_FALSE(ColoursByDirection(core::ActiveIndicators::Load(file)));
}

// A pane whose gamma services download from a local CBOE.
class SidePaneGammaTest : public SidePaneTest {
 protected:
  // The initialiser reads the variable before the body clears it; the destructor writes the kept
  // value back. It must be cleared before a pane is opened, so that the service may download from
  // the local server.
  SidePaneGammaTest() : offline_(qgetenv(core::OfflineSwitch::Variable)) {
    qunsetenv(core::OfflineSwitch::Variable);
    test::AnswerCboeChains(server_);
  }
  ~SidePaneGammaTest() override {
    // A load still running would fetch through the downloads below after they are gone.
    for (const std::unique_ptr<SidePane>& pane : panes_) {
      // A pane without gamma counts as finished at once.
      test::RunEventsUntil(
          [&] { return !pane->Gamma() || !pane->Gamma()->Service().IsDownloading(); });
      pane->Engine()->Dispose();
    }
    panes_.clear();
    qputenv(core::OfflineSwitch::Variable, offline_);
  }

  // The factory and its Fetch both capture the fixture, so no service may outlive it. The clock is
  // pinned to GammaMonday, so the result does not depend on the day the test runs.
  SidePane::GammaServiceFactory Services() {
    return [this] {
      return std::make_unique<core::GammaLevelsService>(core::GammaLevelsService::Seams{
          .Fetch = [this](const std::string& url) { return downloads_.SharedDownload(url); },
          .Now = [] { return test::GammaMonday(); },
          .CboeBaseUrl = server_.Url(test::kCboeChainPath)});
    };
  }

  const QByteArray offline_;
  test::LocalHttpServer server_;
  core::CboeDownloads downloads_;
};

TEST_F(SidePaneGammaTest, HidingTheGammaEntryClearsTheChartsLevels) {
  SidePane& pane = Open({.GammaServices = Services()});
  ASSERT_NE(pane.Gamma(), nullptr);
  // The factory alone gives the pane its gamma object; the timer rests as long as the entry has
  // not been added.
  EXPECT_FALSE(pane.Gamma()->Timer().isActive());

  emit pane.Legend()->AddRequested(u"gamma_levels"_s);
  // Tests the gamma object before reaching into it, and ends only when a snapshot is there, so the
  // clearing below has something to clear.
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return pane.Chart()->Gamma() && pane.Chart()->Gamma()->Snapshot; }));
  emit pane.Legend()->VisibilityChanged(u"gamma_levels"_s, false);
  EXPECT_EQ(pane.Chart()->Gamma(), nullptr);
  EXPECT_FALSE(pane.Gamma()->Timer().isActive());
}

// A pane trading through a panel over a paper session on MES.
class SidePaneTradingTest : public SidePaneTest {
 protected:
  // LegalGate keeps its acceptance in static state, so the fixture installs one over a file in the
  // temporary folder and the destructor takes it away again.
  SidePaneTradingTest() {
    LegalGate::SetAcceptance(
        std::make_shared<core::LegalAcceptance>(InFolder(folder_.Root(), "legal_acceptance.json")));
  }
  ~SidePaneTradingTest() override {
    // The panels live in the panes: both go before the acceptance does.
    for (const std::unique_ptr<SidePane>& pane : panes_) pane->Engine()->Dispose();
    panes_.clear();
    LegalGate::SetAcceptance(nullptr);
  }

  // The panel comes back without an owner: the caller hands it to AttachTrading, after which it is
  // a descendant of the pane and goes with it. The quote is fixed at 5000 bid and 5000.25 ask, so
  // a buy limit at 4990 or a sell limit at 5020 lies away from the market.
  TradingPanel* Panel() {
    auto* panel = new TradingPanel(core::BrokerPorts{&ibkr_, nullptr, nullptr}, [] {
      auto chart = std::make_shared<core::ChartSnapshot>();
      chart->LastPrice = chart->Bid = 5000;
      chart->Ask = 5000.25;
      return core::ChartSnapshotPtr(chart);
    });
    // Open() gives the pane ES while the panel trades MES, so the orders seen on the chart are
    // those of the panel's session.
    panel->SetInstrument(core::Instruments::Get("MES"));
    panel->InstallSession(session_, {.ContractLabel = "MES", .Symbol = "MES"});
    // Delivers what the installation may have queued before the test goes on.
    QCoreApplication::processEvents();
    return panel;
  }

  // Returns a copy, so an order taken from it stays as it was when the chart gets a newer list.
  std::vector<core::Order> ChartOrders(const SidePane& pane) const {
    return *pane.Chart()->Orders();
  }

  test::FakeIbkrConnection ibkr_;
  const std::shared_ptr<core::SimulatedTradingSession> session_ =
      std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 50);
};

TEST_F(SidePaneTradingTest, AnAttachedPanelSitsHiddenInTheChartArea) {
  SidePane& pane = Open();
  pane.show();
  EXPECT_EQ(pane.Trading(), nullptr);
  TradingPanel* panel = Panel();
  pane.AttachTrading(panel, {});
  EXPECT_EQ(pane.Trading(), panel);
  ASSERT_NE(pane.TradingHost(), nullptr);
  EXPECT_TRUE(pane.isAncestorOf(panel));
  EXPECT_TRUE(pane.TradingHost()->isHidden());
  // isVisible also needs every parent to be shown. The pane was shown at the start, so false here
  // comes from the hidden host.
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(pane.TradingHost()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(SidePaneTradingTest, TheChartsGesturesReachThePanelAndItsStateReachesTheChart) {
  SidePane& pane = Open();
  pane.show();
  TradingPanel* panel = Panel();
  std::vector<QString> rejections;
  pane.AttachTrading(panel, [&](const QString& text) { rejections.push_back(text); });
  // With the switch on, an entry order gets a plan for its target and stop, which the chart lists
  // under the entry's order id.
  panel->Controls().BracketSwitch->setChecked(true);
  ChartControl* chart = pane.Chart();

  emit chart->OrderRequested(core::Side::Buy, core::OrderKind::Limit, 4990.1);
  ASSERT_TRUE(test::RunEventsUntil([&] { return ChartOrders(pane).size() == 1; }));
  const core::Order entry = ChartOrders(pane)[0];
  // The MES tick is 0.25, and 4990.1 / 0.25 = 19960.4 lies between two ticks; the nearest, 19960,
  // is 4990.00.
  EXPECT_EQ(entry.Price, 4990.0);
  ASSERT_EQ(chart->Plans().count(entry.OrderId), 1u) << "the entry's planned bracket";

  // Changes to the plan are checked without a wait: they must be on the chart when the signal
  // returns.
  emit chart->PlanLegMoveRequested(entry.OrderId, u"TP"_s, 5012.5);
  EXPECT_EQ(chart->Plans().at(entry.OrderId).TargetPrice(), 5012.5);
  emit chart->PlanLegRemoveRequested(entry.OrderId, u"SL"_s);
  EXPECT_EQ(chart->Plans().at(entry.OrderId).StopPrice(), std::nullopt);

  emit chart->OrderMoveRequested(entry.OrderId, 4985);
  ASSERT_TRUE(test::RunEventsUntil([&] { return ChartOrders(pane).at(0).Price == 4985.0; }));
  emit chart->OrderCancelRequested(entry.OrderId);
  ASSERT_TRUE(test::RunEventsUntil([&] { return ChartOrders(pane).empty(); }));

  emit chart->OrderRequested(core::Side::Sell, core::OrderKind::Limit, 5020);
  ASSERT_TRUE(test::RunEventsUntil([&] { return ChartOrders(pane).size() == 1; }));
  // The buy was cancelled unfilled, so there is only a resting sell and no position; the request
  // must still remove that order.
  emit chart->ClosePositionRequested();
  ASSERT_TRUE(test::RunEventsUntil([&] { return ChartOrders(pane).empty(); }));
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<ConfirmDialog*>(widget), nullptr) << "closing from the chart never asks";
  }

  // A rejection raised by the panel comes out through the callback given to AttachTrading, with
  // its text unchanged.
  emit panel->ChartOrderRejected(u"Margen insuficiente"_s);
  EXPECT_EQ(rejections, std::vector<QString>{u"Margen insuficiente"_s});
}

}  // namespace
}  // namespace vc::app
