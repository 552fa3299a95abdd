#pragma once

namespace vc::ibkr {

// The server versions this client speaks and every field that differs between them, in one
// place. Fields that appeared at or before the lowest supported version are part of the fixed
// layout; from 201 on TWS switches to protobuf encodings, which this client does not speak.
struct ServerVersions {
  // The handshake offers this range; TWS answers with the highest version both sides know.
  static constexpr int kOfferedMin = 100;
  static constexpr int kOfferedMax = 200;

  // The range accepted after the handshake. 197 is the first with reqCurrentTimeInMillis.
  static constexpr int kMinSupported = 197;
  static constexpr int kMaxSupported = 200;

  // A field that exists from its first server version on.
  enum class Gate {
    Submitter,                     // openOrder and execDetails end with the submitter
    ImbalanceOnly,                 // placeOrder and openOrder end with imbalanceOnly
    ParametrizedDaysOfExecutions,  // reqExecutions sends lastNDays and the specific dates
  };

  struct GateVersion {
    Gate Which;
    int FirstVersion;
  };

  static constexpr GateVersion kGates[] = {
      {Gate::Submitter, 198},
      {Gate::ImbalanceOnly, 199},
      {Gate::ParametrizedDaysOfExecutions, 200},
  };

  static constexpr int FirstVersionOf(Gate gate) {
    for (const GateVersion& entry : kGates) {
      if (entry.Which == gate) return entry.FirstVersion;
    }
    return kMaxSupported + 1;
  }

  static constexpr bool Has(int server_version, Gate gate) {
    return server_version >= FirstVersionOf(gate);
  }

  static constexpr bool IsSupported(int server_version) {
    return server_version >= kMinSupported && server_version <= kMaxSupported;
  }
};

}  // namespace vc::ibkr
