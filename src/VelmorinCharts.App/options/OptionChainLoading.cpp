// How OptionChainService loads an underlying, subscribes the strikes of an expiration and folds
// the ticks of its subscriptions.
#include <QDate>
#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

#include "VelmorinCharts.App/options/OptionChainService.h"
#include "core/options/ChainStrikes.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "core/util/NumberParse.h"
#include "ibkr/contracts/FrontContractResolver.h"
#include "ibkr/gateway/TwsRequestWait.h"

namespace vc::app {

namespace {

using Families = std::vector<core::OptionFamily>;

// The family one option-parameters answer describes: its multiplier (100 when missing or not
// above 0), its expirations in ordinal order and its distinct strikes above 0, ascending.
core::OptionFamily FamilyOf(const ibkr::TwsOptionParameters& parameters) {
  // Text that is no number counts as 0 and so shares the fallback below: "50" gives 50, an empty
  // text gives 100.
  const double multiplier = core::ParseInvariantDouble(parameters.Multiplier).value_or(0);
  core::OptionFamily family;
  family.Exchange = parameters.Exchange;
  family.TradingClass = parameters.TradingClass;
  family.Multiplier = multiplier > 0 ? multiplier : 100;
  family.Expirations = parameters.Expirations;
  std::ranges::sort(family.Expirations);
  for (double strike : parameters.Strikes) {
    if (strike > 0) family.Strikes.push_back(strike);
  }
  // std::unique drops neighbouring duplicates only, so the order matters: 105, 100, 105 is sorted
  // to 100, 105, 105 and ends as 100, 105.
  std::ranges::sort(family.Strikes);
  family.Strikes.erase(std::unique(family.Strikes.begin(), family.Strikes.end()),
                       family.Strikes.end());
  return family;
}

// The calendar date in this computer's time zone, from which ChainExpiries works out the
// expirations on offer.
core::CalendarDate LocalToday() {
  const QDate today = QDate::currentDate();
  return core::CalendarDate{std::chrono::year(today.year()),
                            std::chrono::month(static_cast<unsigned>(today.month())),
                            std::chrono::day(static_cast<unsigned>(today.day()))};
}

// The client while the gateway is connected, else null: subscriptions of a connection that has
// gone need no cancelling.
std::shared_ptr<ibkr::EClientSocket> ConnectedClient(ibkr::TwsGateway& gateway) {
  try {
    return gateway.Client();
  } catch (const core::InvalidOperationError&) {
    return nullptr;
  }
}

}  // namespace

// Runs the whole chain of steps for a new underlying: reset, contract lookup, families, then the
// strikes of the first expiration. A generation that is no longer the service's own ends it before
// anything is touched.
QFuture<void> OptionChainService::LoadUnderlyingAsync(std::shared_ptr<ibkr::TwsGateway> gateway,
                                                      core::Instrument instrument, int generation) {
  if (!gateway || generation != generation_) return QtFuture::makeReadyFuture();
  const int load = ++load_serial_;
  // Each wait gives the user time to choose something else. The continuations ask this before they
  // write, and it turns false once the generation changes or a newer load takes the next serial.
  const std::function<bool()> current = [this, generation, load] {
    return generation_ == generation && load_serial_ == load;
  };
  {
    // Ticks arrive on the gateway's reader thread and use the same maps, so the reset must not be
    // seen half done.
    std::lock_guard lock(mutex_);
    ResetChain(*gateway, instrument);
  }
  SetMessage("Buscando el contrato…");
  // The continuation returns a future of its own; unwrap joins the two, so work ends when the last
  // step has ended.
  QFuture<void> work =
      core::ContinueOn(
          this,
          ibkr::FrontContractResolver::ResolveAsync(*gateway, instrument, {},
                                                    timings_.ContractWait),
          [this, gateway, instrument, generation, current](const ibkr::ResolvedContract& resolved) {
            if (!current()) return QtFuture::makeReadyFuture();
            return LoadFamiliesAsync(gateway, instrument, resolved.ConId, generation, current);
          })
          .unwrap();
  return Settle(std::move(work), current);
}

QFuture<void> OptionChainService::LoadFamiliesAsync(std::shared_ptr<ibkr::TwsGateway> gateway,
                                                    const core::Instrument& instrument, int con_id,
                                                    int generation, std::function<bool()> current) {
  // The quote subscription and the families request below have to describe the underlying by the
  // same type.
  const std::string sec_type = instrument.IsStock() ? "STK" : instrument.SecType;
  ibkr::Contract contract;
  contract.ConId = con_id;
  contract.SecType = sec_type;
  contract.Exchange = instrument.Exchange;
  contract.Currency = instrument.Currency;
  const int request_id = gateway->NextRequestId();
  {
    // Registered before the request is sent: a first tick that found no entry in quotes_by_id_
    // would be dropped.
    std::lock_guard lock(mutex_);
    underlying_quote_ = std::make_shared<core::ChainQuote>();
    underlying_request_ = request_id;
    quotes_by_id_[request_id] = underlying_quote_;
  }
  // Started ahead of the families request, so the price can arrive while the expirations are still
  // being fetched; SubscribeChainAsync waits for it later.
  gateway->RequestMarketData(request_id, contract);
  SetMessage("Buscando vencimientos…");
  return core::ContinueOn(
             this, RequestFamiliesAsync(*gateway, instrument, sec_type, con_id),
             [this, gateway, instrument, generation, current](Families families) {
               // A late answer for an earlier underlying must not overwrite the families of the
               // present one.
               if (!current()) return QtFuture::makeReadyFuture();
               std::vector<core::ChainExpiry> expiries =
                   core::ChainExpiries::Of(instrument, families, LocalToday());
               // The lists stay empty, as ResetChain left them, and the message tells why. It also
               // guards front() below.
               if (expiries.empty()) {
                 SetMessage("IBKR no tiene vencimientos de opciones de " + instrument.Symbol);
                 return QtFuture::makeReadyFuture();
               }
               {
                 std::lock_guard lock(mutex_);
                 families_ = std::move(families);
                 expiries_ = std::move(expiries);
                 // The first expiration is chosen to begin with, and its family goes with it.
                 expiry_ = expiries_.front();
                 family_ = expiry_->Family;
                 dirty_ = true;
               }
               // Takes the generation and not this load's check, because the subscription counts
               // its own serial.
               return SubscribeChainAsync(gateway, generation);
             })
      .unwrap();
}

// The caller holds mutex_. Nothing in here may call Reference or WithQuote, which lock it
// themselves.
void OptionChainService::ResetChain(ibkr::TwsGateway& gateway, const core::Instrument& instrument) {
  // The request ids are known from this map alone, so cancelling comes before clearing. Ticks
  // already on their way then find no entry and are ignored.
  if (std::shared_ptr<ibkr::EClientSocket> client = ConnectedClient(gateway)) {
    for (const auto& [request_id, quote] : quotes_by_id_) client->cancelMktData(request_id);
  }
  quotes_by_id_.clear();
  quotes_by_strike_.clear();
  underlying_ = instrument;
  families_.clear();
  expiries_.clear();
  family_.reset();
  expiry_.reset();
  shown_strikes_.clear();
  // A new object rather than a cleared one, so that Reference cannot return the price of the
  // earlier underlying.
  underlying_quote_ = std::make_shared<core::ChainQuote>();
  underlying_request_ = 0;
  // A subscription still waiting for the earlier underlying's price must not go ahead.
  ++subscribe_serial_;
  dirty_ = true;
}

// Asks for the option parameters of a contract and gathers the answers, one family for each, until
// the end signal completes the future. A time-out or a failed send completes it with an error
// instead.
QFuture<Families> OptionChainService::RequestFamiliesAsync(ibkr::TwsGateway& gateway,
                                                           const core::Instrument& instrument,
                                                           const std::string& sec_type,
                                                           int con_id) {
  using ibkr::TwsGateway;
  // Shared by the handlers below, which run after this function has returned; the mutex is there
  // because they may run on another thread.
  struct Received {
    std::mutex Mutex;
    Families List;  // in the order the broker sent them
  };
  auto received = std::make_shared<Received>();
  auto wait = ibkr::TwsRequestWait<Families>::Start();
  const int request_id = gateway.NextRequestId();
  // Both handlers are connected before the request goes out, so that no answer can be missed.
  wait->Attach(
      QObject::connect(&gateway, &TwsGateway::OptionParametersReceived,
                       [received, request_id](int id, const ibkr::TwsOptionParameters& parameters) {
                         // The signal carries the answers to other requests as well.
                         if (id != request_id) return;
                         core::OptionFamily family = FamilyOf(parameters);
                         std::lock_guard lock(received->Mutex);
                         received->List.push_back(std::move(family));
                       }));
  wait->Attach(QObject::connect(&gateway, &TwsGateway::OptionParametersEnded,
                                [received, request_id, wait](int id) {
                                  if (id != request_id) return;
                                  Families list;
                                  {
                                    std::lock_guard lock(received->Mutex);
                                    // Copied under the lock and handed over after it is released,
                                    // so whatever continues from the future does not run with the
                                    // lock held.
                                    list = received->List;
                                  }
                                  wait->Succeed(std::move(list));
                                }));
  const double seconds = std::chrono::duration<double>(timings_.FamiliesWait).count();
  // Families received by then are not used: without the end signal the list may be incomplete.
  wait->TimeOutAfter(timings_.FamiliesWait, "IBKR no respondió con las opciones de " +
                                                instrument.Symbol + " en " +
                                                core::NumberFormat::Custom(seconds, "0") + " s");
  try {
    gateway.Client()->reqSecDefOptParams(request_id, instrument.Symbol,
                                         instrument.IsStock() ? "" : instrument.Exchange, sec_type,
                                         con_id);
  } catch (...) {
    // Client() throws when the gateway is not connected. Passing the exception into the wait gives
    // callers a single place for errors, the future.
    wait->Fail(std::current_exception());
  }
  return wait->Future();
}

// Waits for a price of the underlying and then subscribes the strikes around it for the chosen
// expiration. It can be called again for the same underlying, and the latest call wins.
QFuture<void> OptionChainService::SubscribeChainAsync(std::shared_ptr<ibkr::TwsGateway> gateway,
                                                      int generation) {
  if (!gateway || generation != generation_) return QtFuture::makeReadyFuture();
  // Makes a call that is still waiting for the price stale. ResetChain raises the same counter for
  // a new underlying.
  const int subscription = ++subscribe_serial_;
  const auto current = [this, generation, subscription] {
    return generation_ == generation && subscribe_serial_ == subscription;
  };
  std::optional<core::ChainExpiry> expiry;
  {
    std::lock_guard lock(mutex_);
    expiry = expiry_;
  }
  if (!underlying_) return QtFuture::makeReadyFuture();
  if (!expiry) {
    SetMessage("Sin vencimientos futuros");
    return QtFuture::makeReadyFuture();
  }
  {
    std::lock_guard lock(mutex_);
    family_ = expiry->Family;
  }
  SetMessage("Esperando el precio del subyacente…");
  // Ends when a price is there or PriceWait has passed. The continuation ignores which of the two
  // it was, because SubscribeAround reads the price again and can do without it.
  QFuture<void> work =
      core::ContinueOn(this,
                       PollUntil([this] { return Reference().has_value(); },
                                 Clock::now() + timings_.PriceWait, timings_.PricePoll),
                       [this, gateway, current](bool) {
                         if (current()) SubscribeAround(*gateway);
                       });
  return Settle(std::move(work), current);
}

void OptionChainService::SubscribeAround(ibkr::TwsGateway& gateway) {
  // The expiration chosen now, which may be newer than the one the wait began with.
  std::optional<core::ChainExpiry> expiry;
  {
    std::lock_guard lock(mutex_);
    expiry = expiry_;
  }
  if (!expiry || !underlying_) return;
  const core::OptionFamily& family = expiry->Family;
  // Read before the lock further down, since Reference locks mutex_ itself.
  const std::optional<double> reference = Reference();
  double centre = 0;
  if (reference) {
    centre = *reference;
  } else if (!family.Strikes.empty()) {
    // The middle of the ascending list, or the upper of the two middle ones: of 90, 95, 100 and
    // 105 it takes index 2, which is 100. With no strikes the centre stays 0.
    centre = family.Strikes[family.Strikes.size() / 2];
  }
  const std::vector<double> strikes =
      core::ChainStrikes::Around(family.Strikes, centre, strikes_each_side_);
  // These fields are common to the whole expiration; the loop below changes just the strike and
  // the right before each request.
  ibkr::Contract contract;
  contract.Symbol = underlying_->Symbol;
  contract.SecType = underlying_->IsStock() ? "OPT" : "FOP";
  contract.Exchange = family.Exchange;
  contract.Currency = underlying_->Currency;
  contract.LastTradeDateOrContractMonth = expiry->Choice.Code;
  // Written without trailing zeros, so 100 is sent as "100" and 12.5 as "12.5".
  contract.Multiplier = core::NumberFormat::Custom(family.Multiplier, "0.####");
  contract.TradingClass = family.TradingClass;
  {
    std::lock_guard lock(mutex_);
    family_ = family;
    std::shared_ptr<ibkr::EClientSocket> client = ConnectedClient(gateway);
    for (auto it = quotes_by_id_.begin(); it != quotes_by_id_.end();) {
      // The underlying's own subscription lives on across expirations, since later calls need its
      // price to centre the strikes.
      if (it->first == underlying_request_) {
        ++it;
        continue;
      }
      // With no connection there is nothing to cancel, but the entries are removed all the same.
      if (client) client->cancelMktData(it->first);
      it = quotes_by_id_.erase(it);
    }
    quotes_by_strike_.clear();
    shown_strikes_ = strikes;
    for (double strike : strikes) {
      // Two subscriptions for each strike: 10 strikes open 20 market data requests.
      for (const bool is_call : {true, false}) {
        auto quote = std::make_shared<core::ChainQuote>();
        const int request_id = gateway.NextRequestId();
        // One quote object under two keys: ticks reach it by request id, and the table's strike
        // and side lead to the same object.
        quotes_by_strike_[{strike, is_call}] = quote;
        quotes_by_id_[request_id] = quote;
        contract.Strike = strike;
        contract.Right = is_call ? "C" : "P";
        // Generic tick 101: the options' open interest.
        gateway.Client()->reqMktData(request_id, contract, "101", false, false, {});
      }
    }
    dirty_ = true;
  }
  // With a price known the empty text removes the waiting message; otherwise the user learns why
  // the strikes may lie far from the market.
  SetMessage(reference ? ""
                       : "Sin precio del subyacente: strikes centrados en la mitad de la cadena");
}

// Runs the update with mutex_ held, so it must not lock it again or call Reference. A tick with an
// unknown id changes nothing and leaves dirty_ alone.
template <typename Update>
void OptionChainService::WithQuote(int request_id, Update update) {
  std::lock_guard lock(mutex_);
  auto found = quotes_by_id_.find(request_id);
  if (found == quotes_by_id_.end()) return;  // a subscription cancelled meanwhile
  update(*found->second);
  dirty_ = true;
}

void OptionChainService::Hook(ibkr::TwsGateway& gateway) {
  using ibkr::TwsGateway;
  // Called on the gateway's reader thread; they only touch the quotes under the lock.
  connect(
      &gateway, &TwsGateway::PriceReceived, this,
      [this](int request_id, int tick_type, double price) {
        handlers_.Run([&] {
          WithQuote(request_id, [&](core::ChainQuote& quote) { quote.OnPrice(tick_type, price); });
        });
      },
      Qt::DirectConnection);
  connect(
      &gateway, &TwsGateway::SizeReceived, this,
      [this](int request_id, int tick_type, double size) {
        handlers_.Run([&] {
          WithQuote(request_id, [&](core::ChainQuote& quote) { quote.OnSize(tick_type, size); });
        });
      },
      Qt::DirectConnection);
  connect(
      &gateway, &TwsGateway::OptionComputationReceived, this,
      [this](int request_id, int tick_type, double implied_volatility, double delta) {
        handlers_.Run([&] {
          WithQuote(request_id, [&](core::ChainQuote& quote) {
            quote.OnComputation(tick_type, implied_volatility, delta);
          });
        });
      },
      Qt::DirectConnection);
  connect(
      &gateway, &TwsGateway::MessageReceived, this,
      [this](const ibkr::TwsMessage& message) {
        // Other codes are ignored here. This one sets a text kept apart from the progress
        // messages, and the state is marked as changed.
        if (message.Code != 354) return;
        handlers_.Run([&] {
          std::lock_guard lock(mutex_);
          sticky_message_ = "Alguna opción no tiene suscripción de datos de mercado en IBKR";
          dirty_ = true;
        });
      },
      Qt::DirectConnection);
}

// Empty until the underlying has a usable price, which is what the wait in SubscribeChainAsync
// polls for. Must not be called with mutex_ held.
std::optional<double> OptionChainService::Reference() const {
  std::lock_guard lock(mutex_);
  return underlying_quote_ ? underlying_quote_->Reference() : std::nullopt;
}

}  // namespace vc::app
