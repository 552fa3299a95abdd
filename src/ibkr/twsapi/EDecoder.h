#pragma once

#include <string_view>

#include "ibkr/twsapi/EWrapper.h"
#include "ibkr/twsapi/WireFormat.h"

namespace vc::ibkr {

// Turns one received message into its EWrapper callback, for one server version. Messages
// whose id this client does not use are skipped whole.
class EDecoder {
 public:
  EDecoder(int server_version, EWrapper* wrapper)
      : server_version_(server_version), wrapper_(wrapper) {}

  // Throws TwsProtocolError when the message cannot be read; exceptions thrown by the
  // wrapper pass through unchanged.
  void ProcessMessage(std::string_view payload) const;

 private:
  void TickPrice(FieldReader& in) const;
  void TickSize(FieldReader& in) const;
  void TickOptionComputation(FieldReader& in) const;
  void TickByTick(FieldReader& in) const;
  void Error(FieldReader& in) const;
  void ContractData(FieldReader& in) const;
  void SymbolSamples(FieldReader& in) const;
  void SecurityDefinitionOptionParameter(FieldReader& in) const;
  void HistoricalData(FieldReader& in) const;
  void HistoricalTicksLast(FieldReader& in) const;
  void Position(FieldReader& in) const;
  void OrderStatus(FieldReader& in) const;
  void OpenOrder(FieldReader& in) const;
  void ExecutionData(FieldReader& in) const;

  int server_version_;
  EWrapper* wrapper_;
};

}  // namespace vc::ibkr
