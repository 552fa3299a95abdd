#pragma once

#include <QFuture>
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "core/marketdata/Instrument.h"
#include "core/trading/BrokerConnectionState.h"
#include "core/trading/IIbGateway.h"
#include "core/trading/ITradingSession.h"

namespace vc::core {

// The settings of the IBKR connection in use, as far as trading reads them.
struct IbkrEndpoint {
  std::string Host;
  int32_t Port = 0;
  int32_t ClientId = 0;
  bool IsLivePort = false;  // the port of a real-money TWS or IB Gateway

  bool operator==(const IbkrEndpoint&) const = default;
};

// The contract orders of an instrument go to: the front month for futures.
struct ResolvedContract {
  int64_t ConId = 0;
  std::string LocalSymbol;

  bool operator==(const ResolvedContract&) const = default;
};

// The process-wide IBKR connection as the trading panels see it. Getters may be called from any
// thread; Changed is raised on whichever thread made the change (state, account, figures or
// messages), so receivers connect it queued.
class IIbkrTradingConnection : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual BrokerConnectionState State() const = 0;
  // The main gateway, or none; its identity tells the sessions of one gateway apart.
  virtual std::shared_ptr<IIbGateway> Gateway() const = 0;
  // The account in use; empty while the gateway has named none.
  virtual std::string Account() const = 0;
  virtual IbkrEndpoint Settings() const = 0;

 signals:
  void Changed();
};

// How a trading panel opens an IBKR session on a gateway of the connection above. The sessions it
// creates use that connection's order fan-out.
class IIbkrSessionOpener {
 public:
  virtual ~IIbkrSessionOpener() = default;

  // The contract of the instrument; fails with TimeoutError when the gateway does not answer.
  virtual QFuture<ResolvedContract> ResolveContractAsync(const std::shared_ptr<IIbGateway>& gateway,
                                                         InstrumentPtr instrument) = 0;
  // A started session of the account on that contract, allowing max_quantity per order.
  virtual std::shared_ptr<ITradingSession> CreateSession(const std::shared_ptr<IIbGateway>& gateway,
                                                         const std::string& account,
                                                         int32_t client_id, int64_t con_id,
                                                         InstrumentPtr instrument,
                                                         int32_t max_quantity) = 0;
  // Asks the gateway again for the account's positions.
  virtual void RefreshPositions(const std::shared_ptr<IIbGateway>& gateway) = 0;
};

}  // namespace vc::core
