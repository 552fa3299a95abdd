#pragma once

#include <QFuture>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "core/marketdata/Instrument.h"
#include "core/options/ChainExpiry.h"
#include "core/options/ChainQuote.h"
#include "core/options/OptionChainState.h"
#include "core/options/OptionFamily.h"
#include "core/util/HandlerGate.h"
#include "ibkr/gateway/TwsGateway.h"
#include "ibkr/options/TwsOptionOrders.h"

namespace vc::app {

// The waits of the option chain; tests shorten them.
struct OptionChainTimings {
  std::chrono::milliseconds PublishPeriod{500};
  std::chrono::milliseconds ConnectWait{8000};
  std::chrono::milliseconds ConnectPoll{100};
  std::chrono::milliseconds ContractWait{10000};
  std::chrono::milliseconds FamiliesWait{10000};
  std::chrono::milliseconds PriceWait{6000};
  std::chrono::milliseconds PricePoll{200};
};

// The IBKR option chain of one underlying for the option chain window: its option families and
// expirations, and the quotes of the calls and puts of the chosen expiration around the money.
// It runs over a data-only connection of its own (the saved client id + 4) while the window wants
// it and the application's IBKR connection is connected, and publishes one immutable state at
// most once per publish period, only when something changed. It also keeps the order connection
// the window's order dialog sends through.
//
// Loads and subscriptions that a newer one, or a stop, has overtaken end quietly: only the
// underlying and the expiration chosen last ever reach the chain.
//
// Threads: everything runs on the UI thread, where the object lives, except the quote ticks of
// the chain's connection, which update the quotes under the lock on its reader thread and only
// mark the chain dirty. Changed is raised on the UI thread after each publication.
class OptionChainService : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* IdleText =
      "La cadena de opciones estará disponible al conectar con IBKR";
  static constexpr int ChainClientIdOffset = 4;
  static constexpr int OrdersClientIdOffset = 5;
  static constexpr int DefaultStrikesEachSide = 8;

  // Runs one blocking step of the chain's connection, its connect or its disconnect, off the UI
  // thread: on the pool unless a test holds the steps.
  using ConnectionRunner = std::function<void(std::function<void()> step)>;

  // The connection must outlive the service.
  explicit OptionChainService(IbkrConnection& connection, OptionChainTimings timings = {},
                              ConnectionRunner run_connection = {}, QObject* parent = nullptr);
  ~OptionChainService() override;
  OptionChainService(const OptionChainService&) = delete;
  OptionChainService& operator=(const OptionChainService&) = delete;

  // Set by the window while it is open; Evaluate acts on it.
  bool Wanted() const { return wanted_; }
  void SetWanted(bool wanted) { wanted_ = wanted; }
  const std::optional<core::Instrument>& Underlying() const { return underlying_; }
  void SetUnderlying(std::optional<core::Instrument> underlying) {
    underlying_ = std::move(underlying);
  }
  // The chain's connection while the chain runs.
  std::shared_ptr<ibkr::TwsGateway> Gateway() const { return gateway_; }
  int Generation() const { return generation_; }
  std::shared_ptr<const core::OptionChainState> State() const { return state_; }
  int StrikesEachSide() const { return strikes_each_side_; }
  // Clamped to the first and last of the strike choices.
  void SetStrikesEachSide(int strikes_each_side);
  // 5, 8, 10, 15 and 20.
  static const std::vector<int>& StrikeChoices();

  // Starts the chain when it is wanted and IBKR is connected, stops it otherwise.
  void Evaluate();
  // Loads the underlying's families and expirations and subscribes the first expiration. Its
  // failures become the chain's message; it never fails itself.
  QFuture<void> LoadUnderlyingAsync(std::shared_ptr<ibkr::TwsGateway> gateway,
                                    core::Instrument instrument, int generation);
  // Subscribes the strikes of the chosen expiration around the underlying's price, once the price
  // is known or its wait has passed; never fails.
  QFuture<void> SubscribeChainAsync(std::shared_ptr<ibkr::TwsGateway> gateway, int generation);
  void ChooseExpiry(const core::ChainExpiry& expiry);
  void ChooseStrikesEachSide(int strikes_each_side);
  // The order connection for the account of the IBKR connection, made on first use; null while
  // no account is known. Kept for the service's life, with the account it was made with.
  ibkr::TwsOptionOrders* OrderConnection();
  // Stops the chain and disconnects the order connection.
  void Dispose();

 signals:
  void Changed();

 private:
  // Tests publish prepared states through it.
  friend class OptionChainServiceProbe;

  using Clock = std::chrono::steady_clock;
  using StrikeSide = std::pair<double, bool>;  // strike, is call

  void Start(int generation);
  // Connects unless the chain was halted first; a connect that ends after a halt disconnects.
  QFuture<void> OpenAsync(std::shared_ptr<ibkr::TwsGateway> gateway,
                          std::shared_ptr<std::atomic<bool>> halted);
  // The rest of a load once the underlying's contract is known: its quote, its families, its
  // expirations and the subscription of the first one.
  QFuture<void> LoadFamiliesAsync(std::shared_ptr<ibkr::TwsGateway> gateway,
                                  const core::Instrument& instrument, int con_id, int generation,
                                  std::function<bool()> current);
  QFuture<std::vector<core::OptionFamily>> RequestFamiliesAsync(ibkr::TwsGateway& gateway,
                                                                const core::Instrument& instrument,
                                                                const std::string& sec_type,
                                                                int con_id);
  // The subscription itself, once its wait for the price is over.
  void SubscribeAround(ibkr::TwsGateway& gateway);
  // Under the lock.
  void ResetChain(ibkr::TwsGateway& gateway, const core::Instrument& instrument);
  void Hook(ibkr::TwsGateway& gateway);
  template <typename Update>
  void WithQuote(int request_id, Update update);
  std::optional<double> Reference() const;
  void SetMessage(std::string message);
  // Drops the running chain without publishing.
  void Halt();
  void Stop(const std::string& message);
  void Publish(bool force);
  // A future that finishes with true once the condition holds, checked now and then every
  // period on the UI thread, or with false once the deadline has passed.
  QFuture<bool> PollUntil(std::function<bool()> condition, Clock::time_point deadline,
                          std::chrono::milliseconds period);
  // Turns the failures of a load or a subscription into the chain's message while it is still
  // current, and logs unexpected ones.
  QFuture<void> Settle(QFuture<void> work, std::function<bool()> current);

  IbkrConnection& connection_;
  const OptionChainTimings timings_;
  const ConnectionRunner run_connection_;
  QTimer publish_timer_;

  // UI thread only.
  std::shared_ptr<ibkr::TwsGateway> gateway_;
  // Set once gateway_ is halted; its connect step reads it on the thread it runs on.
  std::shared_ptr<std::atomic<bool>> gateway_halted_;
  std::optional<core::Instrument> underlying_;
  std::shared_ptr<const core::OptionChainState> state_;
  std::unique_ptr<ibkr::TwsOptionOrders> orders_;
  std::string message_;
  bool wanted_ = false;
  int strikes_each_side_ = DefaultStrikesEachSide;
  int generation_ = 0;
  // Each new load and each new subscription overtakes the earlier ones.
  int load_serial_ = 0;
  int subscribe_serial_ = 0;

  std::atomic<bool> dirty_{false};
  // Guards what the reader thread touches and the chain fields published with it.
  mutable std::mutex mutex_;
  std::map<int, std::shared_ptr<core::ChainQuote>> quotes_by_id_;
  std::map<StrikeSide, std::shared_ptr<core::ChainQuote>> quotes_by_strike_;
  std::shared_ptr<core::ChainQuote> underlying_quote_;
  int underlying_request_ = 0;
  std::vector<core::OptionFamily> families_;
  std::optional<core::OptionFamily> family_;
  std::vector<core::ChainExpiry> expiries_;
  std::optional<core::ChainExpiry> expiry_;
  std::vector<double> shown_strikes_;
  std::string sticky_message_;

  core::HandlerGate handlers_;  // closed first on destruction
};

}  // namespace vc::app
