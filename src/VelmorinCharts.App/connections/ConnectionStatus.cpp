/*
 * Takes a snapshot of both broker connections and answers from it, without touching the live
 * objects again, whether a saved entry is connected, whether it is connecting and what text
 * describes it. Read is the step that queries the connections; the functions after it are pure, so
 * one snapshot passed to all of them gives answers that agree with each other.
 */
#include "VelmorinCharts.App/connections/ConnectionStatus.h"

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "core/util/Utf8.h"

namespace vc::app {

namespace {

using core::ConnectionKind;
using ibkr::TwsConnectionState;

bool SameHost(const std::string& a, const std::string& b) {
  return core::ToUpperInvariant(a) == core::ToUpperInvariant(b);
}

}  // namespace

ConnectionFacades ConnectionFacades::Read(const IbkrConnection& ibkr,
                                          const RithmicConnection* rithmic) {
  ConnectionFacades facades;
  facades.IbkrState = ibkr.State();
  facades.IbkrSettings = ibkr.Settings();
  facades.IbkrAccount = ibkr.Account();
  facades.IbkrLinkUp = ibkr.LinkToBrokerUp();
  facades.IbkrLastError = ibkr.LastError();
  if (rithmic == nullptr) return facades;
  facades.RithmicState = rithmic->State();
  facades.RithmicConnectionName = rithmic->ConnectionName();
  facades.RithmicLastError = rithmic->LastError();
  // Both the account and its identity can be absent. The fields then keep their defaults: empty
  // texts and RithmicPaper false, which StatusOf words as "REAL".
  if (const auto account = rithmic->Account()) {
    facades.RithmicSystem = account->SystemName();
    if (const auto identity = account->Identity()) {
      facades.RithmicAccountId = identity->AccountId;
      facades.RithmicPaper = identity->IsPaper();
    }
  }
  return facades;
}

bool IsConnected(const core::Connection& entry, const ConnectionFacades& facades) {
  switch (entry.Kind) {
    case ConnectionKind::Ibkr:
      return facades.IbkrState == TwsConnectionState::Connected &&
             SameHost(facades.IbkrSettings.Host, entry.Host) &&
             facades.IbkrSettings.Port == entry.Port;
    case ConnectionKind::Rithmic:
      return facades.RithmicState == RithmicConnectionState::Connected &&
             facades.RithmicConnectionName == entry.Name;
    // Other kinds, such as a simulated entry, never count as connected.
    default:
      return false;
  }
}

// Neither host nor name is compared, so during one attempt every entry of that broker kind reports
// connecting.
bool IsConnecting(const core::Connection& entry, const ConnectionFacades& facades) {
  return entry.Kind == ConnectionKind::Rithmic
             ? facades.RithmicState == RithmicConnectionState::Connecting
             : facades.IbkrState == TwsConnectionState::Connecting;
}

std::string StatusOf(const std::optional<core::Connection>& entry, bool connected, bool busy,
                     const ConnectionFacades& facades) {
  const bool rithmic = entry && entry->Kind == ConnectionKind::Rithmic;
  // Busy wins over both the connected text and an old error. With no entry the Gateway wording is
  // used.
  if (busy) return rithmic ? "Conectando con Rithmic…" : "Conectando con el Gateway…";
  if (rithmic) {
    if (connected) {
      return "Conectada · cuenta " + facades.RithmicAccountId + " (" +
             (facades.RithmicPaper ? "simulación" : "REAL") + ") · system " + facades.RithmicSystem;
    }
    // The last error is shown only while disconnected, so a live connection hides an earlier
    // failure.
    if (!facades.RithmicLastError.empty()) return facades.RithmicLastError;
  } else if (entry && entry->Kind == ConnectionKind::Ibkr) {
    if (connected) {
      return facades.IbkrLinkUp ? "Conectada · cuenta " + facades.IbkrAccount
                                : "Conectada al Gateway, pero sin conexión con IBKR (cuenta " +
                                      facades.IbkrAccount + ")";
    }
    if (!facades.IbkrLastError.empty()) return facades.IbkrLastError;
  }
  return "Desconectada";
}

}  // namespace vc::app
