#include "VelmorinCharts.App/connections/AutoConnector.h"

#include <QFutureWatcher>
#include <QPromise>
#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "core/util/AppLog.h"
#include "core/util/ExceptionText.h"

namespace vc::app {

namespace {

using Outcome = std::optional<std::string>;

void LogFailure(const std::string& name, const std::string& reason) {
  core::AppLog::Warning("La conexion automatica con " + name + " fallo: " + reason);
}

}  // namespace

std::vector<core::Connection> AutoConnector::Chosen(
    const std::vector<core::Connection>& connections) {
  std::vector<core::Connection> chosen;
  std::vector<core::ConnectionKind> seen;
  for (const core::Connection& connection : connections) {
    if (!connection.AutoConnect) continue;
    if (std::find(seen.begin(), seen.end(), connection.Kind) != seen.end()) continue;
    seen.push_back(connection.Kind);
    // A simulated entry (only a hand-edited file has one) still takes its kind's place.
    if (connection.Kind != core::ConnectionKind::Simulated) chosen.push_back(connection);
  }
  return chosen;
}

void AutoConnector::Start(core::ConnectionStore& store, IbkrConnection& ibkr,
                          RithmicConnection& rithmic) {
  // Exactly "1": no trimming, and any other text lets it run.
  if (qEnvironmentVariableIsSet(SwitchVariable) && qgetenv(SwitchVariable) == "1") {
    core::AppLog::Info("Conexion automatica desactivada por KVX_NO_AUTOCONNECT=1");
    return;
  }
  for (const core::Connection& connection : Chosen(store.Connections())) {
    ConnectAsync(store, ibkr, rithmic, connection);
  }
}

QFuture<void> AutoConnector::ConnectAsync(core::ConnectionStore& store, IbkrConnection& ibkr,
                                          RithmicConnection& rithmic,
                                          const core::Connection& connection) {
  const std::string name = connection.Name;
  QFuture<Outcome> attempt;
  try {
    core::AppLog::Info("Conexion automatica al arrancar: " + name);
    if (connection.Kind == core::ConnectionKind::Rithmic) {
      attempt = rithmic.ConnectAsync(connection);
    } else {
      const ibkr::TwsConnectionSettings current = ibkr.Settings();
      attempt = ibkr.ConnectAsync(ibkr::TwsConnectionSettings{
          connection.Host, connection.Port, current.ClientId, current.Account, "CME"});
    }
  } catch (...) {
    LogFailure(name, core::ExceptionMessage(std::current_exception()));
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
  }
  // The rest runs on the store's (the UI) thread, and not at all once the store is gone. A
  // watcher owned by the store hands the outcome over: the attempt ends on another thread, where
  // a continuation with the store as its context would look at the store while the UI thread may
  // be destroying it (the program's end with an attempt still running).
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  auto* watcher = new QFutureWatcher<Outcome>(&store);
  QObject::connect(watcher, &QFutureWatcherBase::finished, &store, [watcher, &store, name, done] {
    QFuture<Outcome> ended = watcher->future();
    watcher->deleteLater();
    try {
      ended.waitForFinished();  // rethrows the attempt's failure
      if (ended.resultCount() > 0) {
        if (const Outcome error = ended.result()) {
          LogFailure(name, *error);
        } else {
          store.MarkUsed(name);
        }
      }
    } catch (...) {
      LogFailure(name, core::ExceptionMessage(std::current_exception()));
    }
    done->finish();
  });
  watcher->setFuture(attempt);
  return done->future();
}

}  // namespace vc::app
