/*
 * Names the numbers that identify messages in the TWS protocol, one set for each direction. The
 * numbers are agreed with TWS, so they cannot be renumbered, and the gaps are ids this client does
 * not use. The two directions are numbered independently, which is why they live in separate
 * structs: 1 is kReqMktData when sent and kTickPrice when received.
 */
#pragma once

namespace vc::ibkr {

// Ids of the requests this client sends (the first field of each outgoing message).
struct OutgoingId {
  static constexpr int kReqMktData = 1;
  static constexpr int kCancelMktData = 2;
  static constexpr int kPlaceOrder = 3;
  static constexpr int kCancelOrder = 4;
  static constexpr int kReqAccountUpdates = 6;
  static constexpr int kReqExecutions = 7;
  static constexpr int kReqContractData = 9;
  // The orders come back as kOpenOrder and kOrderStatus messages, and kOpenOrderEnd closes the
  // list.
  static constexpr int kReqAllOpenOrders = 16;
  static constexpr int kReqHistoricalData = 20;
  static constexpr int kReqMarketDataType = 59;
  static constexpr int kReqPositions = 61;
  static constexpr int kReqAccountSummary = 62;
  static constexpr int kCancelPositions = 64;
  static constexpr int kStartApi = 71;
  static constexpr int kReqSecDefOptParams = 78;
  static constexpr int kReqMatchingSymbols = 81;
  static constexpr int kReqPnL = 92;
  static constexpr int kCancelPnL = 93;
  // Of the answers to this request only kHistoricalTicksLast, the trades, is decoded; other kinds
  // of tick arrive under other ids and are skipped.
  static constexpr int kReqHistoricalTicks = 96;
  static constexpr int kReqTickByTickData = 97;
  // The same number, 98, is kHistoricalTicksLast among the incoming ids.
  static constexpr int kCancelTickByTickData = 98;
  static constexpr int kReqCurrentTimeInMillis = 105;
};

// Ids of the messages this client decodes; every other id is skipped whole.
struct IncomingId {
  static constexpr int kTickPrice = 1;
  static constexpr int kTickSize = 2;
  static constexpr int kOrderStatus = 3;
  static constexpr int kErrMsg = 4;
  static constexpr int kOpenOrder = 5;
  static constexpr int kAcctValue = 6;
  static constexpr int kNextValidId = 9;
  static constexpr int kContractData = 10;
  static constexpr int kExecutionData = 11;
  static constexpr int kManagedAccts = 15;
  static constexpr int kHistoricalData = 17;
  static constexpr int kTickOptionComputation = 21;
  static constexpr int kContractDataEnd = 52;
  static constexpr int kOpenOrderEnd = 53;
  static constexpr int kExecutionDataEnd = 55;
  static constexpr int kPositionData = 61;
  static constexpr int kPositionEnd = 62;
  static constexpr int kAccountSummary = 63;
  static constexpr int kAccountSummaryEnd = 64;
  static constexpr int kSecurityDefinitionOptionParameter = 75;
  static constexpr int kSecurityDefinitionOptionParameterEnd = 76;
  static constexpr int kSymbolSamples = 79;
  static constexpr int kPnL = 94;
  static constexpr int kHistoricalTicksLast = 98;
  static constexpr int kTickByTick = 99;
  // Separate from kHistoricalData, so the bars and the end of their request arrive as different
  // messages.
  static constexpr int kHistoricalDataEnd = 108;
  static constexpr int kCurrentTimeInMillis = 109;
};

}  // namespace vc::ibkr
