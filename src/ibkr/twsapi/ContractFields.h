#pragma once

#include "ibkr/twsapi/Contract.h"
#include "ibkr/twsapi/WireFormat.h"

namespace vc::ibkr {

// The contract block most requests send: from the contract id to the trading class.
inline void WriteContract(FieldWriter& out, const Contract& contract) {
  out.Int(contract.ConId)
      .Text(contract.Symbol)
      .Text(contract.SecType)
      .Text(contract.LastTradeDateOrContractMonth)
      .Double(contract.Strike)
      .Text(contract.Right)
      .Text(contract.Multiplier)
      .Text(contract.Exchange)
      .Text(contract.PrimaryExch)
      .Text(contract.Currency)
      .Text(contract.LocalSymbol)
      .Text(contract.TradingClass);
}

// The contract block positions, open orders and executions carry: as above without the primary
// exchange.
inline Contract ReadContract(FieldReader& in) {
  Contract contract;
  contract.ConId = in.Int();
  contract.Symbol = in.Text();
  contract.SecType = in.Text();
  contract.LastTradeDateOrContractMonth = in.Text();
  contract.Strike = in.Double();
  contract.Right = in.Text();
  contract.Multiplier = in.Text();
  contract.Exchange = in.Text();
  contract.Currency = in.Text();
  contract.LocalSymbol = in.Text();
  contract.TradingClass = in.Text();
  return contract;
}

}  // namespace vc::ibkr
