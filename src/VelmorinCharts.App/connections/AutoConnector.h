#pragma once

#include <QFuture>
#include <vector>

#include "core/settings/Connection.h"
#include "core/settings/ConnectionStore.h"

namespace vc::app {

class IbkrConnection;
class RithmicConnection;

// Connects at start-up, without asking, the saved connections flagged to connect when the
// application starts: the first flagged entry of each broker kind, in the order the kinds first
// appear in the list. "KVX_NO_AUTOCONNECT" set to exactly "1" turns it off.
//
// UI thread only: each attempt is started here and continues on the UI thread, where the store
// (which is not thread-safe) remembers the last connection to succeed. A failure is only logged.
class AutoConnector {
 public:
  static constexpr auto SwitchVariable = "KVX_NO_AUTOCONNECT";

  // Starts the attempts and returns at once.
  static void Start(core::ConnectionStore& store, IbkrConnection& ibkr, RithmicConnection& rithmic);
  // One attempt; never fails. Its future finishes once the outcome is logged or remembered, and
  // is cancelled when the store goes first: nothing of it runs after the store is gone.
  static QFuture<void> ConnectAsync(core::ConnectionStore& store, IbkrConnection& ibkr,
                                    RithmicConnection& rithmic, const core::Connection& connection);
  // The entries Start connects, in the order it starts them.
  static std::vector<core::Connection> Chosen(const std::vector<core::Connection>& connections);
};

}  // namespace vc::app
