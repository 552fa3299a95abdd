#include "app/App.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrSettingsFile.h"
#include "VelmorinCharts.App/connections/AutoConnector.h"
#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "VelmorinCharts.App/diagnostics/RenderStats.h"
#include "VelmorinCharts.App/diagnostics/UiLatencyProbe.h"
#include "VelmorinCharts.App/options/GammaComparisonWindow.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/shell/SplashWindow.h"
#include "app/DiagnosticModes.h"
#include "app/DiagnosticRequests.h"
#include "app/MeasurementSwitch.h"
#include "app/QtTranslations.h"
#include "core/settings/LegalAcceptance.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/UnavailablePasswordProtector.h"
#include "core/strategies/CopyGroupStore.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/DataFolder.h"
#include "core/util/UncaughtExceptions.h"
#include "storage/LocalStores.h"
#include "storage/TickRecorder.h"

namespace vc::app {

namespace {

App* current_app = nullptr;

// A lazy service whose creation failed says so once, in the log; every later use throws again.
template <typename T>
std::function<T()> LoggingFailure(std::string what, std::function<T()> create) {
  return [what = std::move(what), create = std::move(create)] {
    try {
      return create();
    } catch (...) {
      core::AppLog::Warning("No se pudo crear " + what, std::current_exception());
      throw;
    }
  };
}

}  // namespace

App::App(WindowBuilder build_window, PasswordProtectorSource protectors, QObject* parent)
    : QObject(parent),
      build_window_(std::move(build_window)),
      protectors_(std::move(protectors)),
      data_folder_(core::DataFolder()),
      indicators_path_(DataPath("indicators.json")),
      workspace_(DataPath(core::WorkspaceLayoutStore::FileName)),
      rithmic_(std::make_unique<RithmicConnection>()),
      ibkr_(std::make_unique<IbkrConnection>(DataPath(IbkrSettingsFile::FileName))),
      hotkeys_(LoggingFailure<std::unique_ptr<core::HotkeyStore>>(
          "el almacén de atajos de teclado",
          [path = DataPath(core::HotkeyStore::FileName)] {
            auto store = std::make_unique<core::HotkeyStore>(path);
            store->Load();
            return store;
          })),
      quotes_(LoggingFailure<std::unique_ptr<QuotesService>>(
          "el servicio de cotizaciones",
          [this] {
            return std::make_unique<QuotesService>(
                *ibkr_, core::FavoritesStore(DataPath(core::FavoritesStore::FileName)));
          })),
      option_chains_(LoggingFailure<std::unique_ptr<OptionChainService>>(
          "la cadena de opciones",
          [this] { return std::make_unique<OptionChainService>(*ibkr_); })),
      greeks_(LoggingFailure<std::unique_ptr<OptionsGreeksService>>(
          "el servicio de griegas",
          [this] { return std::make_unique<OptionsGreeksService>(*ibkr_); })),
      journal_([path = DataPath(core::TradeJournal::FileName)] {
        return std::make_unique<core::TradeJournal>(path);
      }),
      history_([path = DataPath("history.sqlite")] { return storage::OpenHistoryCache(path); }),
      ticks_([path = DataPath("ticks.sqlite")] { return storage::OpenTickStore(path); }) {
  if (!build_window_) {
    build_window_ = [](ChartWindowInputs inputs) { return new ChartWindow(std::move(inputs)); };
  }
  // The panels of every window reach the brokers through the process-wide connections.
  trading_ports_ = {.Ibkr = &ibkr_->TradingPort(),
                    .IbkrSessions = &ibkr_->SessionOpener(),
                    .Rithmic = &rithmic_->TradingPort()};
  if (!protectors_) {
    protectors_ = [] {
      return QtFuture::makeReadyFuture<std::shared_ptr<const core::IPasswordProtector>>(
          std::make_shared<const core::UnavailablePasswordProtector>());
    };
  }
  current_app = this;
#ifndef QT_NO_SESSIONMANAGER
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::commitDataRequest, this, [this] { TryShutdownAsync(); });
  }
#endif
}

App::~App() {
  // The pool task uses the lazy stores of this object.
  opening_stores_.waitForFinished();
  if (watchdog_) watchdog_->Dispose();
  // Copied: a window destroyed here must not find itself in a list being walked.
  const std::vector<ChartWindow*> windows = std::exchange(open_windows_, {});
  for (ChartWindow* window : windows) {
    disconnect(window, nullptr, this, nullptr);
    delete window;
  }
  for (const QPointer<ChartWindow>& closed : std::exchange(closed_windows_, {})) {
    delete closed.data();
  }
  for (const QPointer<ChartWindow>& replay : std::exchange(replay_windows_, {})) {
    delete replay.data();
  }
  for (const QPointer<ReplayWindow>& replay : std::exchange(strategy_replays_, {})) {
    delete replay.data();
  }
  delete splash_.data();
  delete gamma_comparison_.data();
  // Closed, so they keep their place for the next run, and before the services they read,
  // which go with the members.
  if (GreeksWindow* greeks = greeks_window_) {
    greeks->close();
    delete greeks;
  }
  if (OptionChainWindow* chain = option_chain_window_) {
    chain->close();
    delete chain;
  }
  // Before the journal it shows.
  delete diary_.data();
  // A recorder the windows disposed may still be saving its last trades; the tick store goes
  // with this object and the log right after it.
  storage::TickRecorder::FinishAll();
  if (current_app == this) current_app = nullptr;
}

App* App::Current() { return current_app; }

std::string App::DataPath(std::string_view name) const {
  return QDir(QString::fromStdString(data_folder_))
      .filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
      .toStdString();
}

core::HotkeyStore& App::Hotkeys() { return *hotkeys_.Value(); }

QuotesService& App::Quotes() { return *quotes_.Value(); }

OptionChainService& App::OptionChains() { return *option_chains_.Value(); }

OptionsGreeksService& App::Greeks() { return *greeks_.Value(); }

core::TradeJournal& App::Journal() { return *journal_.Value(); }

std::shared_ptr<storage::HistoryCache> App::History() { return history_.Value(); }

std::shared_ptr<storage::TickStore> App::Ticks() { return ticks_.Value(); }

void App::Launch() {
  // First, so that every dialog of the start, the toolkit's own included, speaks Spanish.
  qt_texts_ = QtTranslations::Load();
  if (qt_texts_) {
    QCoreApplication::installTranslator(qt_texts_.get());
  } else {
    core::AppLog::Warning("No se encontraron las traducciones de Qt en " +
                          QtTranslations::Folder().toStdString());
  }
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments()) {
    arguments.push_back(argument.toStdString());
  }
  if (MeasurementRequested(arguments)) {
    // The measurement opens no splash, terms, workspace, connections or stall watchdog.
    try {
      const MeasurementRequest request = MeasurementRequestFrom(arguments);
      StartMeasurement(request.Windows, request.Seconds, request.ReportFile);
    } catch (const DiagnosticArgumentError& error) {
      std::fprintf(stderr, "%s\n", error.what());
      core::AppLog::Warning(error.what());
      QTimer::singleShot(0, this, [] { QCoreApplication::exit(kExitBadArgument); });
    }
  } else {
    // The splash hides while the terms are asked; that must not end the application.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    splash_ = new SplashWindow;
    splash_->show();
    // Queued, so the splash is on screen before the first long step runs.
    QTimer::singleShot(0, this, &App::StartApplication);
  }
  // The input delay of the UI thread goes into the periodic render-load lines from the start.
  RenderLoad::StartUiProbe();
}

void App::StartApplication() {
  try {
    SplashWindow::Tick(splash_);
    LegalGate::SetAcceptance(
        std::make_shared<core::LegalAcceptance>(DataPath(core::LegalAcceptance::FileName)));
    core::ContinueOn(this, LegalGate::EnsureTermsAsync(splash_), [this](bool accepted) {
      ContinueAfterTerms(accepted);
    }).onFailed(this, [this] { FailStartup(std::current_exception()); });
  } catch (...) {
    FailStartup(std::current_exception());
  }
}

void App::ContinueAfterTerms(bool accepted) {
  if (!accepted) {
    Shutdown(0);
    return;
  }
  try {
    mirror_.PullAtStartup(data_folder_);
    preferences_ = core::PreferencesStore(DataPath(core::PreferencesStore::FileName)).Load();
    // Built before the windows, which all receive it; its exit handler is the first one.
    updates_ = std::make_unique<UpdateController>(
        data_folder_, [this] { return open_windows_; }, [this] { return TryShutdownAsync(); },
        std::nullopt, preferences_.UpdateChannel);
    SplashWindow::Tick(splash_);
    // The keyring may be slow, or ask the user to unlock it: it is awaited off the UI thread
    // while the stores open.
    const QFuture<std::shared_ptr<const core::IPasswordProtector>> protector = protectors_();
    // The first opening of each store copies its whole database once: on the pool, so the splash
    // stays alive however long that takes. Each lazy store keeps what the opening gave (a store,
    // none, or a failure thrown again at its first use on this thread).
    opening_stores_ = QtConcurrent::run([this] {
      ticks_.Value();
      history_.Value();
    });
    core::ContinueOn(this, opening_stores_,
                     [this, protector](const QFuture<void>&) { ContinueWithStores(protector); });
  } catch (...) {
    FailStartup(std::current_exception());
  }
}

void App::ContinueWithStores(QFuture<std::shared_ptr<const core::IPasswordProtector>> protector) {
  core::ContinueOn(this, protector, [this](std::shared_ptr<const core::IPasswordProtector> found) {
    connections_ = std::make_unique<core::ConnectionStore>(
        DataPath(core::ConnectionStore::FileName), std::move(found));
    copy_groups_ = std::make_unique<core::CopyGroupStore>(
        DataPath(core::CopyGroupStore::FileName), core::CopyGroupStore::DefaultMaxMultiplier);
    destinations_ = std::make_unique<core::TradingDestinations>(*connections_, *copy_groups_);
    RestoreAndRun();
  }).onFailed(this, [this] { FailStartup(std::current_exception()); });
}

void App::RestoreAndRun() {
  try {
    RestoreWorkspace(splash_);
    // The windows exist by now and follow the connections as they come up.
    AutoConnector::Start(*connections_, *ibkr_, *rithmic_);
    updates_->ScheduleChecks();
    mirror_.StartPushing(data_folder_, QCoreApplication::instance());
    watchdog_ = std::make_unique<UiStallWatchdog>();
    watchdog_->Start();
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
      if (watchdog_) watchdog_->Dispose();
    });
  } catch (...) {
    FailStartup(std::current_exception());
  }
}

void App::FailStartup(std::exception_ptr error) {
  core::AppLog::Uncaught(core::UncaughtWhere::AppStart, error);
  Shutdown(1);
}

void App::Shutdown(int exit_code) {
  CloseSplash();
  QCoreApplication::exit(exit_code);
}

void App::CloseSplash() {
  if (!splash_) return;
  splash_->close();
  splash_->deleteLater();
}

}  // namespace vc::app
