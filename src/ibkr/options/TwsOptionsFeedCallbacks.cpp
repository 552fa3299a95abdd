// The broker's callbacks of TwsOptionsFeed, on the "TWS options reader" thread (connectionClosed
// also on a thread that disconnects). Each updates the maps under the lock and sends requests
// and raises signals after it.
#include <cmath>
#include <string_view>

#include "core/util/ExceptionText.h"
#include "ibkr/options/TwsOptionsFeed.h"
#include "ibkr/twsapi/EClientSocket.h"

namespace vc::ibkr {

namespace {

constexpr int kModelOptionComputation = 13;
constexpr int kDelayedModelOptionComputation = 83;

// IBKR marks a value its model could not compute with the largest double.
bool IsSet(double value) { return !std::isnan(value) && std::abs(value) < 1e300; }
// The largest double, about 1.8e308, is over the 1e300 limit and becomes 0, while 0.25 passes
// unchanged. A stored 0 can therefore mean "not computed".
double OrZero(double value) { return IsSet(value) ? value : 0; }

bool IsOption(const std::string& sec_type) { return sec_type == "OPT" || sec_type == "FOP"; }

// The exact entry "SMART" among the comma-separated exchanges (blanks are not trimmed).
bool ListsSmart(std::string_view exchanges) {
  // For "AMEX,SMART" the first pass compares characters 0 to 3 and moves start to 5; the second
  // finds no comma, so substr runs to the end of the text and matches.
  size_t start = 0;
  while (true) {
    const size_t comma = exchanges.find(',', start);
    if (exchanges.substr(start, comma - start) == "SMART") return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

}  // namespace

void TwsOptionsFeed::nextValidId(int) {
  SetState(TwsConnectionState::Connected);
  if (std::shared_ptr<EClientSocket> client = CurrentClient()) {
    // Sent before the positions are asked for, because the answers to that request lead to the
    // market data requests this type has to apply to.
    client->reqMarketDataType(kDelayedFrozen);
    client->reqPositions();
  }
}

void TwsOptionsFeed::connectionClosed() { SetState(TwsConnectionState::Disconnected); }

void TwsOptionsFeed::position(const std::string& account, const Contract& contract,
                              Decimal position, double) {
  if (!IsOption(contract.SecType)) return;
  const int32_t quantity = WholeContracts(position);
  bool ask = false;
  {
    std::lock_guard lock(mutex_);
    const HeldKey key{account, contract.ConId};
    // A quantity of 0 means the position is closed and removes the entry; any other replaces it.
    // asked_ keeps its ids, so a contract held by two accounts, or sold and bought again, is asked
    // for once and goes on using the same stream and greeks.
    if (quantity != 0) {
      held_[key] = HeldOption{contract, quantity};
      ask = asked_.insert(contract.ConId).second;
    } else {
      held_.erase(key);
    }
  }
  // AskForDetails takes mutex_ itself, so it can only be called once the block above has released
  // it.
  if (ask) AskForDetails(contract.ConId);
  emit Changed();
}

void TwsOptionsFeed::positionEnd() {
  {
    std::lock_guard lock(mutex_);
    // Set before Changed is raised, so a receiver that calls PositionsLoaded from its handler
    // already reads true.
    positions_loaded_ = true;
  }
  emit Changed();
}

void TwsOptionsFeed::contractDetails(int req_id, const ContractDetails& details) {
  int request_id = 0;
  {
    std::lock_guard lock(mutex_);
    const auto pending = details_requests_.find(req_id);
    // The entry goes with the first answer, so further details under the same id stop here and a
    // contract gets one stream. If request 710000001 asked for the details, its stream takes
    // 710000002, or a later id when other requests came in between.
    if (pending == details_requests_.end()) return;
    const int con_id = pending->second;
    details_requests_.erase(pending);
    request_id = NextRequestId();
    market_data_requests_[request_id] = con_id;
  }
  Contract contract = details.Contract;
  // Futures options keep their own exchange.
  if (contract.SecType == "OPT" && ListsSmart(details.ValidExchanges)) contract.Exchange = "SMART";
  if (std::shared_ptr<EClientSocket> client = CurrentClient()) {
    client->reqMktData(request_id, contract, "", false, false, {});
  }
}

void TwsOptionsFeed::tickOptionComputation(int ticker_id, int field, int, double implied_vol,
                                           double delta, double opt_price, double, double gamma,
                                           double vega, double theta, double und_price) {
  if (field != kModelOptionComputation && field != kDelayedModelOptionComputation) return;
  // Without a usable delta and underlying price the whole computation is dropped, and the greeks
  // stored earlier stay.
  if (!IsSet(delta) || !IsSet(und_price) || und_price <= 0) return;
  {
    std::lock_guard lock(mutex_);
    const auto request = market_data_requests_.find(ticker_id);
    if (request == market_data_requests_.end()) return;
    // Replaces the whole record: a gamma missing from this computation overwrites an earlier one
    // with 0.
    greeks_[request->second] = core::OptionGreeks{.Delta = delta,
                                                  .Gamma = OrZero(gamma),
                                                  .Vega = OrZero(vega),
                                                  .Theta = OrZero(theta),
                                                  .ImpliedVolatility = OrZero(implied_vol),
                                                  .UnderlyingPrice = und_price,
                                                  .OptionPrice = OrZero(opt_price)};
  }
  emit Changed();
}

void TwsOptionsFeed::error(int id, int64_t, int error_code, const std::string& error_msg,
                           const std::string&) {
  emit MessageReceived(TwsMessage{id, error_code, error_msg});
}

void TwsOptionsFeed::error(std::exception_ptr error) {
  // No request is involved, hence id -1 and code 0.
  emit MessageReceived(TwsMessage{-1, 0, core::ExceptionMessage(error)});
}

}  // namespace vc::ibkr
