/*
 * Answers the trading panels by forwarding each call to the connection and turning its state and
 * settings into the core types; nothing is cached here, so every answer is as fresh as the
 * connection's own.
 */
#include "VelmorinCharts.App/brokers/IbkrTradingPort.h"

#include "VelmorinCharts.App/brokers/IbkrConnection.h"

namespace vc::app {

core::BrokerConnectionState IbkrTradingPort::State() const {
  switch (connection_.State()) {
    case ibkr::TwsConnectionState::Connected:
      return core::BrokerConnectionState::Connected;
    case ibkr::TwsConnectionState::Connecting:
      return core::BrokerConnectionState::Connecting;
    case ibkr::TwsConnectionState::Disconnected:
      // Disconnected shares the final return, which also catches a value outside the enum.
      break;
  }
  return core::BrokerConnectionState::Disconnected;
}

std::shared_ptr<core::IIbGateway> IbkrTradingPort::Gateway() const { return connection_.Gateway(); }

std::string IbkrTradingPort::Account() const { return connection_.Account(); }

// Reads the settings once, so the four members come from the same copy.
core::IbkrEndpoint IbkrTradingPort::Settings() const {
  const ibkr::TwsConnectionSettings settings = connection_.Settings();
  return core::IbkrEndpoint{.Host = settings.Host,
                            .Port = settings.Port,
                            .ClientId = settings.ClientId,
                            .IsLivePort = settings.IsLivePort()};
}

}  // namespace vc::app
