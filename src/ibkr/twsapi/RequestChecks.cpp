/*
 * Guards requests before they are encoded: each check returns quietly or throws TwsRequestRefused,
 * so a caller that checks first has written nothing when one fails. The text checks all end in the
 * RequireAscii that takes one name and one text; the other overloads unpack field lists, option
 * lists and contracts into it. RequireServerField compares version numbers instead.
 */
#include "ibkr/twsapi/RequestChecks.h"

#include <algorithm>

#include "ibkr/twsapi/EClientSocket.h"

namespace vc::ibkr {

namespace {

bool IsPrintableAscii(std::string_view text) {
  // Empty text passes. Bytes from 0x80 up fail either way: as signed char they are negative and
  // miss the lower bound, as unsigned they exceed 0x7E.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

void RequireAscii(std::string_view name, std::string_view text) {
  if (IsPrintableAscii(text)) return;
  throw TwsRequestRefused(ClientErrorCode::kInvalidText,
                          "Petición no enviada a TWS: el campo «" + std::string(name) +
                              "» solo admite caracteres ASCII imprimibles");
}

}  // namespace

void RequireAscii(std::initializer_list<NamedText> fields) {
  for (const NamedText& field : fields) RequireAscii(field.Name, field.Text);
}

void RequireAscii(std::string_view name, const std::vector<TagValue>& options) {
  for (const TagValue& option : options) {
    // Tag and value are both reported under the list's name, so the error does not tell which
    // option was at fault.
    RequireAscii(name, option.Tag);
    RequireAscii(name, option.Value);
  }
}

void RequireAscii(const Contract& contract) {
  RequireAscii({{"symbol", contract.Symbol},
                {"secType", contract.SecType},
                {"lastTradeDateOrContractMonth", contract.LastTradeDateOrContractMonth},
                {"right", contract.Right},
                {"multiplier", contract.Multiplier},
                {"exchange", contract.Exchange},
                {"primaryExchange", contract.PrimaryExch},
                {"currency", contract.Currency},
                {"localSymbol", contract.LocalSymbol},
                {"tradingClass", contract.TradingClass},
                {"secIdType", contract.SecIdType},
                {"secId", contract.SecId},
                {"issuerId", contract.IssuerId}});
  // Leg texts matter only for a "BAG", the one type whose legs the encoders write.
  if (contract.SecType != "BAG") return;
  for (const ComboLeg& leg : contract.ComboLegs) {
    RequireAscii({{"comboLegs.action", leg.Action},
                  {"comboLegs.exchange", leg.Exchange},
                  {"comboLegs.designatedLocation", leg.DesignatedLocation}});
  }
}

void RequireServerField(int server_version, ServerVersions::Gate gate, std::string_view name) {
  const int first = ServerVersions::FirstVersionOf(gate);
  // The first supporting version itself passes: with first at 200, a server at 200 is accepted and
  // one at 199 throws.
  if (server_version >= first) return;
  throw TwsRequestRefused(ClientErrorCode::kUpgradeTws,
                          "TWS está desactualizado y debe actualizarse: no admite el campo «" +
                              std::string(name) + "» (versión del servidor " +
                              std::to_string(server_version) + ", hace falta la " +
                              std::to_string(first) + ")");
}

}  // namespace vc::ibkr
