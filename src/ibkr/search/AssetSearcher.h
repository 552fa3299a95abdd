#pragma once

#include <QFuture>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/market/AssetCandidate.h"
#include "core/market/AssetMatch.h"
#include "ibkr/gateway/TwsConnectionSettings.h"
#include "ibkr/twsapi/Contract.h"

namespace vc::ibkr {

class TwsGateway;

// How long a search waits for IBKR. Tests shorten them.
struct AssetSearchWaits {
  std::chrono::milliseconds Connect{8000};     // until the search connection is up
  std::chrono::milliseconds ConnectPoll{100};  // between looks at the connection state
  std::chrono::milliseconds Answer{10000};     // for each symbol or contract-details answer
};

// Answers a free-text search (a name, a root symbol or a ticker) with tradable matches: IBKR's
// matching symbols, ranked by core::AssetSearch::Pick, each completed with its contract details;
// stocks on "SMART", futures on their listing exchange with the contract multiplier as point
// value.
//
// Every future finishes on a pool thread, never on a gateway's reader thread; the handlers a
// request attaches to the gateway are removed on every way out, before its future finishes.
class AssetSearcher {
 public:
  // The public entry: a data-only connection of its own, on the settings' client id plus 1,
  // disconnected and destroyed before the future finishes, whatever the outcome. Connecting and
  // searching run on pool threads, never on the caller's. Fails with core::TimeoutError "el
  // Gateway no respondió a la conexión de búsqueda; ¿está su clientId en uso?" when the
  // connection is not up within waits.Connect, or with the first failure of the search.
  static QFuture<std::vector<core::AssetMatch>> SearchAsync(const TwsConnectionSettings& settings,
                                                            std::string text,
                                                            AssetSearchWaits waits = {});

  // The search on a connected gateway, which must outlive the future: one matching-symbols
  // request, then the picks' details one after the other, in the picks' order.
  static QFuture<std::vector<core::AssetMatch>> SearchAsync(TwsGateway& gateway, std::string text,
                                                            AssetSearchWaits waits = {});

  // IBKR's matching symbols for the text. Fails with core::TimeoutError "IBKR no respondió a la
  // búsqueda de «text»" when no answer comes within the wait, with core::ArgumentError when the
  // text holds characters the API cannot carry (accents, eñes), with core::InvalidOperationError
  // carrying IBKR's reason when it refuses the request otherwise.
  static QFuture<std::vector<ContractDescription>> MatchingSymbolsAsync(
      TwsGateway& gateway, std::string text,
      std::chrono::milliseconds wait = AssetSearchWaits{}.Answer);

  // The match for one symbol-search result; none when IBKR lists no contract for it.
  static QFuture<std::optional<core::AssetMatch>> MatchOfAsync(
      TwsGateway& gateway, const ContractDescription& description,
      std::chrono::milliseconds wait = AssetSearchWaits{}.Answer);

  // Every contract IBKR details for the request. An IBKR error for the request ends it early
  // with what had arrived. Fails with core::TimeoutError "IBKR no respondió con los contratos de
  // " and the symbol when the details do not end within the wait.
  static QFuture<std::vector<ContractDetails>> ContractDetailsAsync(
      TwsGateway& gateway, const Contract& contract,
      std::chrono::milliseconds wait = AssetSearchWaits{}.Answer);

  static core::AssetCandidate ToCandidate(const ContractDescription& description);

  // The contract-details request for a symbol-search result: a stock on "SMART" with its
  // currency and primary exchange; anything else as a future on its primary exchange, in its
  // currency or "USD".
  static Contract DetailsRequestOf(const ContractDescription& description);
  // The match from the request's details; none without details. A stock takes the first
  // details, a future those with the smallest expiry text.
  static std::optional<core::AssetMatch> MatchFrom(const ContractDescription& description,
                                                   const Contract& request,
                                                   const std::vector<ContractDetails>& details);
};

}  // namespace vc::ibkr
