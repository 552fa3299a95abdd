#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/FakeTws.h"
#include "support/TwsMessages.h"

namespace vc::test {

// IBKR's option model values of one contract, in the order of tickOptionComputation.
struct ModelGreeks {
  double ImpliedVolatility = 0;
  double Delta = 0;
  double OptionPrice = 0;
  double Gamma = 0;
  double Vega = 0;
  double Theta = 0;
  double UnderlyingPrice = 0;
};

// Scripts a FakeTws as an account holding options: reqPositions lists the positions (and then
// the end of the list, unless held back), reqContractDetails describes a listed contract by its
// id, and reqMktData on a contract with greeks answers with its model computation. Positions may
// be added while clients are connected; later requests see them. What the scripts read is
// shared with them, so it lives as long as the fake's threads that answer.
class TwsOptionPositions {
 public:
  static constexpr int kReqMktData = 1;
  static constexpr int kReqContractData = 9;
  static constexpr int kReqPositions = 61;
  static constexpr int kModelComputation = 13;

  explicit TwsOptionPositions(FakeTws& tws);

  // A contract held by the account, with the greeks IBKR computes for it, if any.
  void Add(const TwsMessages::ContractFields& contract, const std::string& quantity,
           std::optional<ModelGreeks> greeks = std::nullopt, const std::string& account = "DU1");
  // Whether reqPositions ends its list; it does by default.
  void SetListEnds(bool ends);
  // The position message of a contract added before, with another quantity.
  TwsFields PositionOf(int con_id, const std::string& quantity) const;

  // A call or put of the underlying ("C" or "P"), its local symbol empty.
  static TwsMessages::ContractFields Option(int con_id, const std::string& underlying,
                                            const std::string& expiry, double strike,
                                            const std::string& right);

 private:
  struct Entry {
    TwsMessages::ContractFields Contract;
    std::string Quantity;
    std::string Account;
    std::optional<ModelGreeks> Greeks;
  };

  struct Account {
    std::vector<TwsFields> Positions() const;
    std::vector<TwsFields> Details(const TwsRequest& request) const;
    std::vector<TwsFields> MarketData(const TwsRequest& request) const;

    mutable std::mutex Mutex;
    std::vector<Entry> Entries;  // under Mutex
    bool ListEnds = true;        // under Mutex
  };

  std::shared_ptr<Account> account_ = std::make_shared<Account>();
};

}  // namespace vc::test
