/*
 * Drives the update controller end to end through the Qt event loop, against a local HTTP server
 * that serves a manifest per channel and an installer per release. A test publishes a release,
 * starts a quiet or manual check, answers the dialog that appears, and then reads the outcome from
 * notices, log lines, server requests and the staged file. The fixture holds the state shared with
 * the controller: the list of open windows and the shutdown answer, both read through callbacks
 * when the controller asks. Checks finish asynchronously, so a test must run events until the
 * future ends or the controller is idle before it starts the next one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/updates/UpdateController.h"
#include "VelmorinCharts.App/updates/UpdateDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/app/AppVersion.h"
#include "core/app/SkippedVersionStore.h"
#include "core/app/UpdatePlatforms.h"
#include "core/trading/SessionFutures.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/util/AtomicFile.h"
#include "support/CapturedLog.h"
#include "support/FakeBrokerPorts.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"
#include "support/HeldAnswer.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

namespace fs = std::filesystem;

// Upper bound in milliseconds, not a fixed delay: the waits return as soon as their condition
// holds, so only a failing test spends the full 30 seconds.
constexpr int kUpdateWaitMs = 30000;

// Searches every widget of the application, because the controller hands out no pointer to its
// dialog. The visibility test leaves out a dialog that was closed but not yet destroyed. Returns
// null when no offer is on screen.
UpdateDialog* OfferedDialog() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<UpdateDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

// Counts the visible offers, since the search above stops at the first one and could not reveal a
// second dialog.
int OfferedDialogs() {
  int count = 0;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<UpdateDialog*>(widget); dialog && dialog->isVisible()) ++count;
  }
  return count;
}

// Keeps processing events while it waits, which lets a running check reach its offer. Returns null
// on timeout, so callers have to test the result before using it.
UpdateDialog* WaitForOffer() {
  UpdateDialog* dialog = nullptr;
  if (!QTest::qWaitFor([&] { return (dialog = OfferedDialog()) != nullptr; }, kUpdateWaitMs)) {
    return nullptr;
  }
  return dialog;
}

// Chooses in the open dialog and waits until it has gone.
void Choose(QPushButton* (UpdateDialog::*button)() const) {
  UpdateDialog* dialog = WaitForOffer();
  // A failed ASSERT leaves only this helper; the calling test records the failure but carries on
  // with its next line.
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick((dialog->*button)(), Qt::LeftButton);
  // Waiting for the dialog to vanish keeps a following WaitForOffer from picking up the one just
  // answered.
  ASSERT_TRUE(QTest::qWaitFor([] { return OfferedDialog() == nullptr; }, kUpdateWaitMs));
}

// Gives the digest as 64 lower-case hex digits, the form in which Publish writes it into the
// manifest.
std::string Sha256Hex(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// The members are declared so that the controller is built after, and destroyed before, the data
// folder, server and broker it may reach; the destructor also takes it down explicitly.
class UpdateControllerTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so the server already has its address. The
  // folder variable is cleared so that a value inherited from the environment cannot influence the
  // tests.
  UpdateControllerTest() {
    qputenv("KVX_UPDATES_URL", QByteArray::fromStdString(server_.Url("/u")));
    qunsetenv("KVX_UPDATES_FOLDER");
  }
  // Teardown order matters: an offer left by a failed test is rejected first, then the controller
  // goes while the windows it can list still exist, and the windows go while the broker their
  // panels point to is alive.
  ~UpdateControllerTest() override {
    if (UpdateDialog* dialog = OfferedDialog()) dialog->reject();
    controller_.reset();
    // A window that already destroyed itself has left a null QPointer, and deleting null does
    // nothing.
    for (const QPointer<ChartWindow>& window : windows_) delete window.data();
    // Runs pending deleteLater calls now, so that no widget of this test is found by the dialog
    // search of the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("KVX_UPDATES_URL");
  }

  // For the stable channel this yields /u/, the platform folder, then /stable/latest.json,
  // matching the /u base address set in the constructor.
  static std::string ManifestPath(const std::string& channel) {
    return "/u/" + std::string(core::UpdatePlatforms::CurrentFolder) + "/" + channel +
           "/latest.json";
  }

  // A release on the server: its manifest on the channel and its installer.
  void Publish(const std::string& version, const std::string& channel = "stable",
               const std::string& installer = "installer bytes",
               const std::string& name = "VelmorinCharts-Setup.exe", test::HttpAnswer answer = {}) {
    // The digest is computed from the same bytes served below, so the download verifies. Version
    // and name go into the JSON unescaped and must not contain quotes or backslashes; the
    // installer is only hashed and may hold anything.
    server_.Answer(ManifestPath(channel),
                   {.Body = R"({"version": ")" + version + R"(", "installer": ")" + name +
                            R"(", "sha256": ")" + Sha256Hex(installer) +
                            R"(", "notes": "Novedades de )" + version + R"("})"});
    // Only the body is overwritten, so a caller's chunk size or hold point survives. The release
    // path has no channel in it, so two channels publishing the same name share one file.
    answer.Body = installer;
    server_.Answer("/u/" + std::string(core::UpdatePlatforms::CurrentFolder) + "/releases/" + name,
                   answer);
  }

  // Calling this again replaces the controller, which invalidates the reference returned earlier.
  // The data folder stays the same, so a second call acts like a restart of the application.
  UpdateController& Controller(std::string channel = "stable") {
    // The callbacks capture the fixture and read its fields at call time, so windows opened or a
    // shutdown answer set after this point still count.
    controller_ = std::make_unique<UpdateController>(
        data_.DataFolder(), [this] { return open_; },
        [this] {
          ++shutdowns_;
          return shutdown_();
        },
        std::nullopt, channel);
    return *controller_;
  }

  // The window is recorded twice: in the guarded list for cleanup and in the raw list that the
  // controller sees.
  ChartWindow* Open() {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 3;
    auto* window = new ChartWindow(std::move(inputs));
    windows_.emplace_back(window);
    open_.push_back(window);
    window->show();
    return window;
  }

  // The panel is a child of the window and is deleted with it. It keeps a pointer to the fixture's
  // broker, which therefore has to outlive the window.
  void Trade(ChartWindow* window, std::shared_ptr<core::ITradingSession> session) {
    auto* panel = new TradingPanel(
        core::BrokerPorts{&broker_, nullptr, nullptr}, [] { return core::ChartSnapshotPtr(); },
        nullptr, window);
    panel->SetInstrument(core::Instruments::Get("ES"));
    panel->InstallSession(std::move(session), {.ContractLabel = "MES", .Symbol = "MES"});
    window->AttachTradingPanel(panel);
  }

  // Builds a session that counts as real exposure, unlike the simulated one, when the position is
  // not zero. It has no open orders, so a position of 0 leaves nothing that blocks an install.
  static std::shared_ptr<test::FakeTradingSession> RealHolding(int32_t position) {
    auto session = std::make_shared<test::FakeTradingSession>("U7", core::Instruments::Get("MES"));
    session->Publish({position, 5000.0, 0, std::make_shared<const std::vector<core::Order>>()});
    return session;
  }

  // Until the last check has ended, its offer included.
  static void Idle(const UpdateController& updates) {
    // A dialog that has closed does not yet mean the check has ended, and a check started while
    // the controller is busy is dropped. Tests call this before they start another.
    ASSERT_TRUE(test::RunEventsUntil([&] { return !updates.Busy(); }));
  }

  // Counts exact matches of the manifest path, so installer downloads and reads of another channel
  // do not add to the number.
  size_t ManifestReads(const std::string& channel = "stable") const {
    size_t reads = 0;
    for (const test::HttpRequestRecord& request : server_.Requests()) {
      if (request.Path == ManifestPath(channel)) ++reads;
    }
    return reads;
  }

  test::TempDataFolder data_;
  test::LocalHttpServer server_;
  test::FakeIbkrConnection broker_;
  std::unique_ptr<UpdateController> controller_;
  // Guarded pointers, because a window may be destroyed during a test, as happens when a shutdown
  // closes it.
  std::vector<QPointer<ChartWindow>> windows_;
  // What the controller is told is open. A test that closes a window must take it out of here,
  // since these pointers do not become null.
  std::vector<ChartWindow*> open_;
  // Refuses the shutdown by default, so an install goes no further unless a test supplies another
  // answer.
  std::function<QFuture<bool>()> shutdown_ = [] { return core::CompletedFuture(false); };
  int shutdowns_ = 0;
};

TEST_F(UpdateControllerTest, WithoutWindowsAQuietCheckOnlyLogsAndOffersOncePerRun) {
  test::CapturedLog log;
  Publish("999.0.0");
  UpdateController& updates = Controller();
  QFuture<void> first = updates.CheckQuietlyAsync();
  ASSERT_TRUE(test::RunEventsUntil([&] { return first.isFinished(); }));
  EXPECT_EQ(log.Count("Version nueva disponible: 999.0.0 (instalada " +
                      core::AppVersion::Current() + ")"),
            1);
  // Opened only after the first check ended. The controller now has a window to show an offer on,
  // so the absence of a dialog below comes from the version having been announced already.
  ChartWindow* window = Open();
  QFuture<void> again = updates.CheckQuietlyAsync();
  ASSERT_TRUE(test::RunEventsUntil([&] { return again.isFinished(); }));
  // The second quiet check does read the manifest again; only the log line and the offer are held
  // back.
  EXPECT_EQ(ManifestReads(), 2u);
  EXPECT_EQ(OfferedDialog(), nullptr) << "offered once already";
  EXPECT_EQ(log.Count("Version nueva disponible"), 1);

  // A manual check ignores the once-per-run limit and offers the same version again.
  updates.CheckManuallyAsync(window);
  UpdateDialog* dialog = WaitForOffer();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Notes()->toPlainText(), QStringLiteral("Novedades de 999.0.0"));
  EXPECT_TRUE(dialog->InstallButton()->isEnabled());
  Choose(&UpdateDialog::LaterButton);
}

TEST_F(UpdateControllerTest, ASkippedVersionIsOfferedAgainOnlyByHandOrWhenANewerOneComes) {
  Publish("999.0.0");
  ChartWindow* window = Open();
  Controller().CheckQuietlyAsync();
  Choose(&UpdateDialog::SkipButton);
  EXPECT_EQ(core::SkippedVersionStore(data_.DataFolder()).Read(), "999.0.0");

  // After a restart.
  UpdateController& updates = Controller();
  // This controller has no memory of the earlier offer, so only the version stored in the data
  // folder can keep the quiet check silent.
  QFuture<void> quiet = updates.CheckQuietlyAsync();
  ASSERT_TRUE(test::RunEventsUntil([&] { return quiet.isFinished(); }));
  EXPECT_EQ(OfferedDialog(), nullptr);
  updates.CheckManuallyAsync(window);
  Choose(&UpdateDialog::LaterButton);

  Publish("999.1.0");
  Idle(updates);
  updates.CheckQuietlyAsync();
  UpdateDialog* dialog = WaitForOffer();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->windowTitle() == QStringLiteral("Actualización disponible"));
  Choose(&UpdateDialog::LaterButton);
}

// Both channels carry the same version, so the second offer can only come from the change of
// channel.
TEST_F(UpdateControllerTest, ChangingTheChannelReadsItsManifestAndOffersItsVersionAgain) {
  Publish("999.0.0", "stable");
  Publish("999.0.0", "beta");
  Open();
  UpdateController& updates = Controller();
  updates.CheckQuietlyAsync();
  Choose(&UpdateDialog::LaterButton);
  Idle(updates);
  // The capital letter and the trailing space show that the name is normalised: "Beta " becomes
  // "beta", in the controller and in its source alike.
  updates.SetChannel("Beta ");
  EXPECT_EQ(updates.Channel(), "beta");
  EXPECT_EQ(updates.Source().Channel(), "beta");
  updates.CheckQuietlyAsync();
  Choose(&UpdateDialog::LaterButton);
  EXPECT_EQ(ManifestReads("beta"), 1u);
  EXPECT_EQ(ManifestReads("stable"), 1u);
}

TEST_F(UpdateControllerTest, AManualCheckDuringAQuietOneDoesNothingAtAll) {
  std::promise<void> release;
  // The answer is held until the promise is set, which keeps the quiet check in flight for as long
  // as the test needs.
  server_.Answer(ManifestPath("stable"),
                 test::HeldAnswer({.Status = 404}, release.get_future().share()));
  ChartWindow* window = Open();
  UpdateController& updates = Controller();
  QFuture<void> quiet = updates.CheckQuietlyAsync();
  EXPECT_TRUE(updates.Busy());
  // The future comes back already finished: the request is dropped, not queued behind the running
  // check.
  EXPECT_TRUE(updates.CheckManuallyAsync(window).isFinished());
  EXPECT_EQ(window->NoticeText(), QString());
  release.set_value();
  ASSERT_TRUE(test::RunEventsUntil([&] { return quiet.isFinished(); }));
  EXPECT_EQ(ManifestReads(), 1u);
  EXPECT_EQ(window->NoticeText(), QString()) << "a quiet check says nothing";
}

TEST_F(UpdateControllerTest, AManualCheckSaysWhatItFound) {
  std::promise<void> release;
  server_.Answer(ManifestPath("stable"),
                 test::HeldAnswer({.Status = 404}, release.get_future().share()));
  ChartWindow* window = Open();
  UpdateController& updates = Controller();
  QFuture<void> check = updates.CheckManuallyAsync(window);
  // The held answer guarantees that this interim notice is still showing when it is read.
  EXPECT_EQ(window->NoticeText(), QStringLiteral("Buscando actualizaciones…"));
  release.set_value();
  ASSERT_TRUE(test::RunEventsUntil([&] { return check.isFinished(); }));
  EXPECT_EQ(window->NoticeText(),
            QStringLiteral("No se pudo leer el servidor de actualizaciones. Comprueba la "
                           "conexión a internet."));

  const QString installed = QString::fromStdString(core::AppVersion::Current());
  // Publishing the installed version itself gives a manifest that reads correctly but holds
  // nothing newer.
  Publish(core::AppVersion::Current(), "stable");
  Publish(core::AppVersion::Current(), "beta");
  // The stable channel is not named in the notice: for an installed version V the texts end in
  // "(V)." and "(V, canal beta).".
  for (const auto& [channel, suffix] :
       {std::pair{"stable", QString()}, std::pair{"beta", QStringLiteral(", canal beta")}}) {
    updates.SetChannel(channel);
    check = updates.CheckManuallyAsync(window);
    ASSERT_TRUE(test::RunEventsUntil([&] { return check.isFinished(); }));
    EXPECT_EQ(window->NoticeText(),
              QStringLiteral("Tienes la última versión (") + installed + suffix + ").");
  }
}

// The manual check stays busy while its offer is open: a quiet check meanwhile neither reads
// nor offers, so two dialogs never stage one installer.
TEST_F(UpdateControllerTest, AQuietCheckWhileAManualOfferIsOpenOffersNothingMore) {
  Publish("999.0.0");
  ChartWindow* window = Open();
  UpdateController& updates = Controller();
  QFuture<void> manual = updates.CheckManuallyAsync(window);
  ASSERT_NE(WaitForOffer(), nullptr);
  EXPECT_TRUE(updates.Busy());
  QFuture<void> quiet = updates.CheckQuietlyAsync();
  // Stops on a second dialog as well as on the end of the check, so a wrong extra offer fails at
  // the count below and not by timeout.
  ASSERT_TRUE(test::RunEventsUntil([&] { return quiet.isFinished() || OfferedDialogs() > 1; }));
  EXPECT_EQ(OfferedDialogs(), 1);
  EXPECT_EQ(ManifestReads(), 1u);
  EXPECT_FALSE(manual.isFinished());

  Choose(&UpdateDialog::LaterButton);
  ASSERT_TRUE(test::RunEventsUntil([&] { return manual.isFinished(); }));
  EXPECT_FALSE(updates.Busy());
}

TEST_F(UpdateControllerTest, APaperPositionDoesNotBlockInstallingARealOneDoes) {
  Publish("999.0.0");
  ChartWindow* paper = Open();
  auto simulated =
      std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 50);
  Trade(paper, simulated);
  // The market buy of one contract has to complete first, or there would be no paper position to
  // be ignored.
  ASSERT_TRUE(test::WaitFinished(
      simulated->PlaceAsync(core::Side::Buy, core::OrderKind::Market, 0, 1, false, {})));
  UpdateController& updates = Controller();
  EXPECT_EQ(updates.RealExposure(), QString());
  updates.CheckManuallyAsync(paper);
  UpdateDialog* dialog = WaitForOffer();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->InstallButton()->isEnabled());
  EXPECT_TRUE(dialog->Status()->isHidden());
  Choose(&UpdateDialog::LaterButton);

  // The real position sits in a second window while the check starts from the paper one, so
  // exposure is gathered over the open windows and not just the asking one.
  Trade(Open(), RealHolding(2));
  const QString exposure = updates.RealExposure();
  EXPECT_FALSE(exposure.isEmpty());
  updates.CheckManuallyAsync(paper);
  dialog = WaitForOffer();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->InstallButton()->isEnabled());
  EXPECT_TRUE(dialog->Status()->isVisible());
  EXPECT_EQ(dialog->Status()->text(), QStringLiteral("No se puede instalar ahora: ") + exposure +
                                          QStringLiteral(". Ciérralo y vuelve a buscar "
                                                         "actualizaciones."));
  Choose(&UpdateDialog::LaterButton);
}

TEST_F(UpdateControllerTest, ExposureDuringTheCopyRefusesTheInstallAndKeepsTheStagedFile) {
  const std::string installer(200000, 'x');
  Publish("999.0.0", "stable", installer, "VelmorinCharts-Setup-exposed.exe");
  std::promise<void> release;
  // Replaces the plain answer set by Publish with a held one. The body must be the same bytes,
  // because the manifest already carries their digest.
  server_.Answer("/u/" + std::string(core::UpdatePlatforms::CurrentFolder) +
                     "/releases/VelmorinCharts-Setup-exposed.exe",
                 test::HeldAnswer({.Body = installer}, release.get_future().share()));
  ChartWindow* window = Open();
  // Starts flat so that the install button can be clicked; the position appears only once the copy
  // is under way.
  const auto session = RealHolding(0);
  Trade(window, session);
  UpdateController& updates = Controller();
  updates.CheckManuallyAsync(window);
  UpdateDialog* dialog = WaitForOffer();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->InstallButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->LaterButton()->isEnabled());
  EXPECT_EQ(dialog->Status()->text(), QStringLiteral("Copiando el instalador…"));
  // Published before the download is released, so the exposure check made after the copy is the
  // one that has to notice it.
  session->Publish({1, 5000.0, 0, std::make_shared<const std::vector<core::Order>>()});
  release.set_value();
  ASSERT_TRUE(QTest::qWaitFor([] { return OfferedDialog() == nullptr; }, kUpdateWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->NoticeText().isEmpty(); }, kUpdateWaitMs));
  EXPECT_EQ(window->NoticeText(), QStringLiteral("Mientras se copiaba el instalador apareció: ") +
                                      updates.RealExposure() + QStringLiteral(". No se instala."));
  EXPECT_EQ(shutdowns_, 0);
  EXPECT_FALSE(updates.PendingInstaller());
  // The refusal stops the install but does not delete the finished copy.
  EXPECT_TRUE(fs::exists(fs::path(updates.StagingFolder()) / "VelmorinCharts-Setup-exposed.exe"));
}

// The copy's progress is posted to the dialog while it lasts; closing the dialog cancels the copy,
// and posts still on their way find no dialog.
TEST_F(UpdateControllerTest, ClosingTheDialogDuringTheDownloadCancelsItAndDropsItsProgress) {
  // Of 300000 bytes, sent in pieces of 1024, the server holds back the rest after 150000. The copy
  // therefore shows progress but cannot finish before the dialog is closed.
  Publish("999.0.0", "stable", std::string(300000, 'y'), "VelmorinCharts-Setup-held.exe",
          {.ChunkBytes = 1024, .HoldAfter = 150000});
  ChartWindow* window = Open();
  UpdateController& updates = Controller();
  QFuture<void> check = updates.CheckManuallyAsync(window);
  // Guarded, because the test goes on to wait for the dialog's destruction, which a raw pointer
  // could not show.
  QPointer<UpdateDialog> dialog = WaitForOffer();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->InstallButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->Progress()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Progress()->value() > 0; }, kUpdateWaitMs));
  const fs::path partial = fs::path(updates.StagingFolder()) / "VelmorinCharts-Setup-held.exe";
  EXPECT_TRUE(fs::exists(partial));
  dialog->reject();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, kUpdateWaitMs));
  // The cancelled check has to end and its partial file has to disappear; either may come first,
  // so both are awaited together.
  ASSERT_TRUE(test::RunEventsUntil([&] { return check.isFinished() && !fs::exists(partial); }));
  EXPECT_EQ(shutdowns_, 0);
  EXPECT_FALSE(updates.PendingInstaller());
}

TEST_F(UpdateControllerTest, ARefusedShutdownForgetsTheInstallerAndLaterChecksGoOn) {
  test::CapturedLog log;
  Publish("999.0.0");
  ChartWindow* window = Open();
  UpdateController& updates = Controller();
  updates.CheckQuietlyAsync();
  Choose(&UpdateDialog::InstallButton);
  // The fixture's default answer is false, so the shutdown is asked for once and refused.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shutdowns_ == 1; }, kUpdateWaitMs));
  EXPECT_FALSE(updates.PendingInstaller());
  EXPECT_EQ(log.Count("Actualizacion cancelada: no se cerro la aplicacion"), 1);

  Idle(updates);
  // The read count of 2 below shows that the refusal did not leave the controller busy, which
  // would have made this check return without reading.
  QFuture<void> next = updates.CheckQuietlyAsync();
  ASSERT_TRUE(test::RunEventsUntil([&] { return next.isFinished(); }));
  EXPECT_EQ(ManifestReads(), 2u);
  updates.CheckManuallyAsync(window);
  Choose(&UpdateDialog::LaterButton);
}

TEST_F(UpdateControllerTest, AnInstallerChangedAfterStagingIsNotStarted) {
  test::CapturedLog log;
  QTemporaryDir dir;
  const std::string ran = dir.filePath(QStringLiteral("ran")).toStdString();
  // The script would create the marker file if run. Its altered version writes to the same path,
  // so the marker's absence rules out both.
  Publish("999.0.0", "stable", "#!/bin/sh\necho ran > '" + ran + "'\n",
          "VelmorinCharts-Setup-altered.sh");
  ChartWindow* window = Open();
  // Accepting the shutdown without closing anything or ending the event loop leaves the installer
  // pending, which gives the test time to change it.
  shutdown_ = [] { return core::CompletedFuture(true); };
  UpdateController& updates = Controller();
  updates.CheckManuallyAsync(window);
  Choose(&UpdateDialog::InstallButton);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return updates.PendingInstaller().has_value(); }, kUpdateWaitMs));
  const std::string staged = updates.PendingInstaller()->Path;
  // Any difference in content changes the digest, which is compared again at launch and not only
  // after the download.
  core::WriteFileAtomically(staged, "#!/bin/sh\necho altered > '" + ran + "'\n");

  updates.LaunchPendingInstaller();
  EXPECT_FALSE(updates.PendingInstaller());
  EXPECT_EQ(log.Count("ya no coincide con el publicado: no se ejecuta"), 1);
  EXPECT_EQ(log.Count("Instalador lanzado"), 0);
  // A started process would need a moment to write its marker; checking at once would prove
  // little.
  QTest::qWait(200);
  EXPECT_FALSE(fs::exists(ran));
}

// The real order of things: the install shuts the windows down, the event loop ends after their
// disposal, and only then the verified installer starts, once, with exactly its two arguments.
TEST_F(UpdateControllerTest, TheStagedInstallerStartsOnceAfterTheEventLoopEnds) {
  test::CapturedLog log;
  QTemporaryDir dir;
  const std::string ran = dir.filePath(QStringLiteral("ran")).toStdString();
  // Writes the argument count and then each argument, each followed by a bar, and ends the line.
  // Appending means a second launch would leave a second line.
  Publish("999.0.0", "stable",
          "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + ran + "'\necho >> '" + ran + "'\n",
          "VelmorinCharts-Setup-run.sh");
  // The closing of the last window is what ends exec() below, so the setting is made explicit
  // here.
  QGuiApplication::setQuitOnLastWindowClosed(true);
  ChartWindow* window = Open();
  bool loop_running = true;
  // The window leaves the open list before it closes, so the controller is not handed a pointer to
  // a window being destroyed.
  shutdown_ = [&] {
    std::erase(open_, window);
    return window->CloseForAsync(WindowCloseReason::ApplicationShutdown);
  };
  UpdateController& updates = Controller();
  const QMetaObject::Connection quitting =
      QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { loop_running = false; });
  // Queued, so the check begins only once exec() is running.
  QTimer::singleShot(0, window, [&] { updates.CheckManuallyAsync(window); });
  QTimer poll;
  bool clicked = false;
  // The test body is blocked inside exec(), so a 10 ms timer looks for the dialog instead of a
  // wait. The flag limits it to a single click.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (clicked) return;
    if (UpdateDialog* dialog = OfferedDialog()) {
      clicked = true;
      QTest::mouseClick(dialog->InstallButton(), Qt::LeftButton);
    }
  });
  poll.start(10);
  QTimer limit;
  limit.setSingleShot(true);
  // Ends a stuck loop with code 99, so the comparison with 0 fails and the test does not hang.
  QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  limit.start(kUpdateWaitMs);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  // The handler refers to a local variable and must not stay connected to the application after
  // this test returns.
  QObject::disconnect(quitting);
  EXPECT_FALSE(loop_running);
  // The shell creates the file before it writes to it, so existence alone could mean an empty
  // file.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return fs::exists(ran) && fs::file_size(ran) > 0; }, kUpdateWaitMs));
  updates.LaunchPendingInstaller();  // nothing is pending any more
  QFile file(QString::fromStdString(ran));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A count of 2, the two arguments and one line end: a further launch would have added another
  // line.
  EXPECT_EQ(file.readAll(), QByteArray("2|/SILENT|/relaunch=1|\n"));
  EXPECT_EQ(log.Count("Instalador lanzado: " + fs::path(updates.StagingFolder()).string() +
                      "/VelmorinCharts-Setup-run.sh"),
            1);
  // Read, write and execute for the owner and nothing for group or others, 0700. Without the
  // execute bit the script could not be started directly.
  EXPECT_EQ(
      fs::status(fs::path(updates.StagingFolder()) / "VelmorinCharts-Setup-run.sh").permissions() &
          fs::perms::all,
      fs::perms::owner_all);
}

}  // namespace
}  // namespace vc::app
