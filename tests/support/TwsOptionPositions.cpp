/*
 * Answers three kinds of request on a fake server from one shared list of option positions. The
 * constructor registers a handler for each kind, and each handler holds its own shared pointer to
 * the account state, so it stays valid after the object that registered it is gone. Add and
 * SetListEnds change that state while the handlers read it on other threads, with the account's
 * mutex guarding both sides. Lookups go by contract id and take the first fitting entry in the
 * order of adding.
 */
#include "support/TwsOptionPositions.h"

namespace vc::test {

namespace {

// Positions after the message id: reqContractDetails and reqMktData.
constexpr size_t kRequestIdField = 1;
constexpr size_t kConIdField = 2;

}  // namespace

TwsOptionPositions::TwsOptionPositions(FakeTws& tws) {
  tws.OnRequest(kReqPositions,
                [account = account_](const TwsRequest&) { return account->Positions(); });
  tws.OnRequest(kReqContractData, [account = account_](const TwsRequest& request) {
    return account->Details(request);
  });
  tws.OnRequest(kReqMktData, [account = account_](const TwsRequest& request) {
    return account->MarketData(request);
  });
}

void TwsOptionPositions::Add(const TwsMessages::ContractFields& contract,
                             const std::string& quantity, std::optional<ModelGreeks> greeks,
                             const std::string& account) {
  std::lock_guard lock(account_->Mutex);
  account_->Entries.push_back(Entry{contract, quantity, account, greeks});
}

void TwsOptionPositions::SetListEnds(bool ends) {
  std::lock_guard lock(account_->Mutex);
  account_->ListEnds = ends;
}

// The quantity goes into the returned message only. The stored entry keeps the one given to Add,
// so a later position list still reports the old quantity.
TwsFields TwsOptionPositions::PositionOf(int con_id, const std::string& quantity) const {
  std::lock_guard lock(account_->Mutex);
  for (const Entry& entry : account_->Entries) {
    if (entry.Contract.ConId == con_id) {
      return TwsMessages::Position(entry.Account, entry.Contract, quantity, 1);
    }
  }
  // An id that was not added gives an empty TwsFields rather than an error.
  return {};
}

TwsMessages::ContractFields TwsOptionPositions::Option(int con_id, const std::string& underlying,
                                                       const std::string& expiry, double strike,
                                                       const std::string& right) {
  return TwsMessages::ContractFields{.ConId = con_id,
                                     .Symbol = underlying,
                                     .SecType = "OPT",
                                     .LastTradeDateOrContractMonth = expiry,
                                     .Strike = strike,
                                     .Right = right,
                                     .Multiplier = "100",
                                     .Exchange = "CBOE",
                                     .Currency = "USD"};
}

std::vector<TwsFields> TwsOptionPositions::Account::Positions() const {
  std::lock_guard lock(Mutex);
  std::vector<TwsFields> messages;
  for (const Entry& entry : Entries) {
    messages.push_back(TwsMessages::Position(entry.Account, entry.Contract, entry.Quantity, 1));
  }
  // The end message must follow the rows. An account without entries answers with the end message
  // alone, or with nothing at all when ListEnds is false.
  if (ListEnds) messages.push_back(TwsMessages::PositionEnd());
  return messages;
}

std::vector<TwsFields> TwsOptionPositions::Account::Details(const TwsRequest& request) const {
  // Both fields must start with a number, since std::stoi throws on other text.
  const int id = std::stoi(request.Fields[kRequestIdField]);
  const int con_id = std::stoi(request.Fields[kConIdField]);
  std::lock_guard lock(Mutex);
  for (const Entry& entry : Entries) {
    if (entry.Contract.ConId != con_id) continue;
    // Both messages carry the request's own id, which ties them to the question. For an exchange
    // of "CBOE" the valid exchanges become "SMART,CBOE".
    return {TwsMessages::ContractData(id, {.Contract = entry.Contract,
                                           .ValidExchanges = "SMART," + entry.Contract.Exchange}),
            TwsMessages::ContractDataEnd(id)};
  }
  return {};
}

std::vector<TwsFields> TwsOptionPositions::Account::MarketData(const TwsRequest& request) const {
  const int ticker = std::stoi(request.Fields[kRequestIdField]);
  const int con_id = std::stoi(request.Fields[kConIdField]);
  std::lock_guard lock(Mutex);
  for (const Entry& entry : Entries) {
    // An entry without greeks is passed over, not taken as the answer: if a contract was added
    // first without greeks and then with them, the second entry replies.
    if (entry.Contract.ConId != con_id || !entry.Greeks) continue;
    const ModelGreeks& g = *entry.Greeks;
    return {TwsMessages::TickOptionComputation(ticker, kModelComputation, 0, g.ImpliedVolatility,
                                               g.Delta, g.OptionPrice, 0, g.Gamma, g.Vega, g.Theta,
                                               g.UnderlyingPrice)};
  }
  return {};
}

}  // namespace vc::test
