#pragma once

#include <string>
#include <vector>

#include "ibkr/twsapi/TwsApiBasics.h"

namespace vc::ibkr {

// One leg of a "BAG" combination contract.
struct ComboLeg {
  int ConId = 0;
  int Ratio = 0;
  std::string Action;  // "BUY" or "SELL"
  std::string Exchange;
  int OpenClose = 0;
  int ShortSaleSlot = 0;
  std::string DesignatedLocation;
  int ExemptCode = -1;

  bool operator==(const ComboLeg&) const = default;
};

// A financial instrument as the API names it; requests fill only what they need.
struct Contract {
  int ConId = 0;
  std::string Symbol;
  std::string SecType;
  std::string LastTradeDateOrContractMonth;
  double Strike = 0;
  std::string Right;
  std::string Multiplier;
  std::string Exchange;
  std::string PrimaryExch;
  std::string Currency;
  std::string LocalSymbol;
  std::string TradingClass;
  bool IncludeExpired = false;
  std::string SecIdType;
  std::string SecId;
  std::string Description;
  std::string IssuerId;
  std::string ComboLegsDescrip;
  std::vector<ComboLeg> ComboLegs;

  bool operator==(const Contract&) const = default;
};

// The full description of a contract, as contractDetails delivers it.
struct ContractDetails {
  vc::ibkr::Contract Contract;
  std::string MarketName;
  double MinTick = 0;
  std::string OrderTypes;
  std::string ValidExchanges;  // comma-separated
  int PriceMagnifier = 0;
  int UnderConId = 0;
  std::string LongName;
  std::string ContractMonth;
  std::string Industry;
  std::string Category;
  std::string Subcategory;
  std::string TimeZoneId;
  std::string TradingHours;
  std::string LiquidHours;
  std::string EvRule;
  double EvMultiplier = 0;
  std::vector<TagValue> SecIdList;
  int AggGroup = 0;
  std::string UnderSymbol;
  std::string UnderSecType;
  std::string MarketRuleIds;
  std::string RealExpirationDate;
  std::string LastTradeTime;
  std::string StockType;
  Decimal MinSize = kUnsetDecimal;
  Decimal SizeIncrement = kUnsetDecimal;
  Decimal SuggestedSizeIncrement = kUnsetDecimal;

  bool operator==(const ContractDetails&) const = default;
};

// One match of a symbol search.
struct ContractDescription {
  vc::ibkr::Contract Contract;
  std::vector<std::string> DerivativeSecTypes;

  bool operator==(const ContractDescription&) const = default;
};

}  // namespace vc::ibkr
