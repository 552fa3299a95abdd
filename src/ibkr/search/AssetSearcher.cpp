/*
 * Searches IBKR for a text and turns the contracts found into asset matches, without blocking the
 * caller. GatewaySearch asks for the matching symbols, lets AssetSearch pick among them and asks
 * for the details of each pick in turn; given settings instead of a gateway, the search first
 * opens a connection of its own. Each request follows one pattern: take an id, attach handlers
 * that filter by it, set the time limit, and only then send. The gateway is held by reference and
 * must outlive the returned future.
 */
#include "ibkr/search/AssetSearcher.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core/market/AssetSearch.h"
#include "core/util/Errors.h"
#include "core/util/NumberParse.h"
#include "core/util/Utf8.h"
#include "ibkr/gateway/TwsGateway.h"
#include "ibkr/gateway/TwsRequestWait.h"
#include "ibkr/search/AssetSearchConnection.h"
#include "ibkr/twsapi/EClientSocket.h"

namespace vc::ibkr {

namespace {

using core::AssetMatch;

// The contract multiplier as a point value: 1 when it is not a number above 0.
double PointValueOf(const std::string& multiplier) {
  // "50" gives 50, while "0", "-5" and "abc" give 1, so a bad multiplier cannot zero or invert a
  // value computed from it.
  const std::optional<double> value = core::ParseInvariantDouble(multiplier);
  return value && std::isfinite(*value) && *value > 0 ? *value : 1.0;
}

// Returns a reference to one of its arguments, so the result must be copied before either of them
// goes away.
const std::string& OrWhenBlank(const std::string& text, const std::string& fallback) {
  return core::IsBlank(text) ? fallback : text;
}

// The picks' details asked one after the other, in the picks' order; the first failure ends
// the search. Each step runs on a pool thread once the one before it has finished.
class GatewaySearch : public std::enable_shared_from_this<GatewaySearch> {
 public:
  // The wait limits each request, not the search: with three picks there are four requests, each
  // with the full wait.
  GatewaySearch(TwsGateway& gateway, std::string text, std::chrono::milliseconds wait)
      : gateway_(gateway), text_(std::move(text)), wait_(wait) {
    promise_.start();
  }

  QFuture<std::vector<AssetMatch>> Start() {
    QFuture<std::vector<AssetMatch>> future = promise_.future();
    // The continuation's shared pointer keeps this object alive between steps, so it has to be
    // owned by a shared_ptr before Start is called. The Async launch moves the work off the thread
    // that delivers the answer.
    AssetSearcher::MatchingSymbolsAsync(gateway_, text_, wait_)
        .then(QtFuture::Launch::Async,
              [self = shared_from_this()](QFuture<std::vector<ContractDescription>> answer) {
                self->OnSymbols(answer);
              });
    return future;
  }

 private:
  void OnSymbols(QFuture<std::vector<ContractDescription>>& answer) {
    std::vector<ContractDescription> descriptions;
    try {
      // Rethrows the failure of a request that was refused or timed out.
      descriptions = answer.result();
    } catch (...) {
      Finish(std::current_exception());
      return;
    }
    std::vector<core::AssetCandidate> candidates;
    // The first description of each (symbol, is a stock).
    std::map<std::pair<std::string, bool>, size_t> first_of;
    for (size_t i = 0; i < descriptions.size(); ++i) {
      const Contract& contract = descriptions[i].Contract;
      candidates.push_back(AssetSearcher::ToCandidate(descriptions[i]));
      // emplace leaves an existing key alone: if rows 1 and 4 are both non-stock "ES", the key
      // stays at 1. A stock called "ES" has a key of its own.
      first_of.emplace(std::pair(contract.Symbol, contract.SecType == "STK"), i);
    }
    std::vector<ContractDescription> picked;
    // Pick returns candidates, which lack the full contract, so each is traced back to its
    // description by the same key.
    for (const core::AssetCandidate& pick : core::AssetSearch::Pick(candidates)) {
      auto found = first_of.find({pick.Symbol, pick.SecType == "STK"});
      if (found != first_of.end()) picked.push_back(descriptions[found->second]);
    }
    {
      std::lock_guard lock(mutex_);
      picked_ = std::move(picked);
    }
    Next();
  }

  void Next() {
    std::optional<ContractDescription> description;
    {
      std::lock_guard lock(mutex_);
      // Copied out and counted under the lock, so that the request below is made without holding
      // it.
      if (next_ < picked_.size()) description = picked_[next_++];
    }
    if (!description) {
      Finish(nullptr);
      return;
    }
    AssetSearcher::MatchOfAsync(gateway_, *description, wait_)
        .then(QtFuture::Launch::Async,
              [self = shared_from_this()](QFuture<std::optional<AssetMatch>> answer) {
                self->OnMatch(answer);
              });
  }

  void OnMatch(QFuture<std::optional<AssetMatch>>& answer) {
    try {
      // A pick without contract details answers with nullopt: it is left out and the search goes
      // on.
      if (std::optional<AssetMatch> match = answer.result()) {
        std::lock_guard lock(mutex_);
        matches_.push_back(std::move(*match));
      }
    } catch (...) {
      Finish(std::current_exception());
      return;
    }
    Next();
  }

  // Reached once per search, since each step either calls it and stops or starts the next one. A
  // failure discards the matches gathered so far; a search without picks succeeds with an empty
  // list.
  void Finish(std::exception_ptr failure) {
    if (failure) {
      promise_.setException(failure);
    } else {
      std::lock_guard lock(mutex_);
      promise_.addResult(std::move(matches_));
    }
    promise_.finish();
  }

  TwsGateway& gateway_;
  const std::string text_;
  const std::chrono::milliseconds wait_;
  QPromise<std::vector<AssetMatch>> promise_;
  // Passed from step to step, each on its own thread.
  std::mutex mutex_;
  std::vector<ContractDescription> picked_;  // the description of each pick, in order
  size_t next_ = 0;
  std::vector<AssetMatch> matches_;
};

}  // namespace

QFuture<std::vector<AssetMatch>> AssetSearcher::SearchAsync(const TwsConnectionSettings& settings,
                                                            std::string text,
                                                            AssetSearchWaits waits) {
  return AssetSearchConnection::Run(settings, std::move(text), waits);
}

QFuture<std::vector<AssetMatch>> AssetSearcher::SearchAsync(TwsGateway& gateway, std::string text,
                                                            AssetSearchWaits waits) {
  // Only the answer wait matters here, as the gateway passed in is already connected.
  return std::make_shared<GatewaySearch>(gateway, std::move(text), waits.Answer)->Start();
}

QFuture<std::vector<ContractDescription>> AssetSearcher::MatchingSymbolsAsync(
    TwsGateway& gateway, std::string text, std::chrono::milliseconds wait) {
  using Wait = TwsRequestWait<std::vector<ContractDescription>>;
  const int request_id = gateway.NextRequestId();
  std::shared_ptr<Wait> request = Wait::Start();
  // Attached before the request is sent, so a quick answer is not missed. The signal carries the
  // answers to other requests too, hence the check of the id.
  request->Attach(QObject::connect(
      &gateway, &TwsGateway::SymbolSamplesReceived,
      [request, request_id](int id, const std::vector<ContractDescription>& descriptions) {
        if (id == request_id) request->Succeed(descriptions);
      }));
  // Without this, a refused search would look like one IBKR never answered.
  request->Attach(QObject::connect(
      &gateway, &TwsGateway::MessageReceived,
      [request, request_id, text](const TwsMessage& message) {
        if (message.Id != request_id) return;
        // The text itself was refused, which the user can correct, so this code gets its own
        // advice instead of IBKR's message.
        if (message.Code == ClientErrorCode::kInvalidText) {
          request->Fail(std::make_exception_ptr(core::ArgumentError(
              "IBKR no admite acentos, eñes ni otros caracteres especiales en la búsqueda: "
              "escriba «" +
              text + "» sin ellos")));
        } else {
          request->Fail(std::make_exception_ptr(core::InvalidOperationError(
              "IBKR rechazó la búsqueda de «" + text + "»: " + message.Text)));
        }
      }));
  request->TimeOutAfter(wait, "IBKR no respondió a la búsqueda de «" + text + "»");
  try {
    gateway.Client()->reqMatchingSymbols(request_id, text);
  } catch (...) {
    // A failure to send arrives through the future, so callers have a single place to handle
    // errors.
    request->Fail(std::current_exception());
  }
  return request->Future();
}

QFuture<std::vector<ContractDetails>> AssetSearcher::ContractDetailsAsync(
    TwsGateway& gateway, const Contract& contract, std::chrono::milliseconds wait) {
  using Wait = TwsRequestWait<std::vector<ContractDetails>>;
  // What has arrived, handed over as a copy when the request ends.
  struct Received {
    // Rows are added by one handler and copied by others or by whichever ends the request, so both
    // sides take this lock.
    std::mutex Mutex;
    std::vector<ContractDetails> Details;

    std::vector<ContractDetails> Copy() {
      std::lock_guard lock(Mutex);
      return Details;
    }
  };
  const int request_id = gateway.NextRequestId();
  std::shared_ptr<Wait> request = Wait::Start();
  auto received = std::make_shared<Received>();
  request->Attach(QObject::connect(&gateway, &TwsGateway::ContractDetailsReceived,
                                   [received, request_id](int id, const ContractDetails& details) {
                                     if (id != request_id) return;
                                     std::lock_guard lock(received->Mutex);
                                     // One request can bring many rows, one signal each, so they
                                     // pile up here until the end signal hands them over.
                                     received->Details.push_back(details);
                                   }));
  request->Attach(QObject::connect(&gateway, &TwsGateway::ContractDetailsEnded,
                                   [request, received, request_id](int id) {
                                     if (id == request_id) request->Succeed(received->Copy());
                                   }));
  request->Attach(QObject::connect(&gateway, &TwsGateway::MessageReceived,
                                   [request, received, request_id](const TwsMessage& message) {
                                     if (message.Id == request_id) {
                                       // A message about this request ends it with what has
                                       // arrived, possibly nothing, instead of failing it.
                                       // MatchFrom turns an empty list into no match, so one
                                       // refused pick does not end the whole search.
                                       request->Succeed(received->Copy());
                                     }
                                   }));
  request->TimeOutAfter(wait, "IBKR no respondió con los contratos de " + contract.Symbol);
  try {
    gateway.Client()->reqContractDetails(request_id, contract);
  } catch (...) {
    request->Fail(std::current_exception());
  }
  return request->Future();
}

QFuture<std::optional<AssetMatch>> AssetSearcher::MatchOfAsync(
    TwsGateway& gateway, const ContractDescription& description, std::chrono::milliseconds wait) {
  // Kept for the continuation as well, because MatchFrom reads the currency chosen here. If the
  // details request fails, the continuation is skipped and the exception passes to the returned
  // future.
  Contract request = DetailsRequestOf(description);
  return ContractDetailsAsync(gateway, request, wait)
      .then([description, request](const std::vector<ContractDetails>& details) {
        return MatchFrom(description, request, details);
      });
}

core::AssetCandidate AssetSearcher::ToCandidate(const ContractDescription& description) {
  const Contract& contract = description.Contract;
  const auto& derivatives = description.DerivativeSecTypes;
  return core::AssetCandidate{
      .Symbol = contract.Symbol,
      .SecType = contract.SecType,
      .PrimaryExchange = contract.PrimaryExch,
      .Currency = contract.Currency,
      .OffersFutures =
          std::find(derivatives.begin(), derivatives.end(), "FUT") != derivatives.end(),
  };
}

Contract AssetSearcher::DetailsRequestOf(const ContractDescription& description) {
  const Contract& found = description.Contract;
  Contract request;
  request.Symbol = found.Symbol;
  // A stock is asked for as itself, through SMART with its primary exchange to tell listings
  // apart. Any other type is asked for as futures on its primary exchange: an index ES on CME
  // without a currency becomes FUT, CME, USD. No expiry is set, so the answer can hold several.
  if (found.SecType == "STK") {
    request.SecType = "STK";
    request.Exchange = "SMART";
    request.Currency = found.Currency;
    request.PrimaryExch = found.PrimaryExch;
  } else {
    request.SecType = "FUT";
    request.Exchange = found.PrimaryExch;
    request.Currency = found.Currency.empty() ? "USD" : found.Currency;
  }
  return request;
}

std::optional<AssetMatch> AssetSearcher::MatchFrom(const ContractDescription& description,
                                                   const Contract& request,
                                                   const std::vector<ContractDetails>& details) {
  if (details.empty()) return std::nullopt;
  const Contract& found = description.Contract;
  if (found.SecType == "STK") {
    // The first row is enough for a stock: symbol, currency and primary exchange come from the
    // description, and only the name and the tick from the details.
    const ContractDetails& first = details.front();
    return AssetMatch{
        .Symbol = found.Symbol,
        .Description = OrWhenBlank(first.LongName, found.Symbol),
        .Exchange = "SMART",
        .TickSize = core::AssetSearch::StockTick(first.MinTick),
        .PointValue = 1,
        .SecType = "STK",
        .Currency = found.Currency,
        .PrimaryExchange = found.PrimaryExch,
    };
  }
  // Expiry texts compare as plain bytes; the first of equals stays.
  const ContractDetails& nearest = *std::min_element(
      details.begin(), details.end(), [](const ContractDetails& a, const ContractDetails& b) {
        // Year-first dates sort by time as text: "20260320" comes before "20260619", so the future
        // that expires first is chosen.
        return a.Contract.LastTradeDateOrContractMonth < b.Contract.LastTradeDateOrContractMonth;
      });
  // Tick, multiplier and exchange come from the nearest future, while the currency comes from the
  // request, where a missing one has already become USD.
  return AssetMatch{
      .Symbol = found.Symbol,
      .Description = OrWhenBlank(nearest.LongName, found.Symbol),
      .Exchange = OrWhenBlank(nearest.Contract.Exchange, found.PrimaryExch),
      .TickSize = nearest.MinTick,
      .PointValue = PointValueOf(nearest.Contract.Multiplier),
      .SecType = "FUT",
      .Currency = request.Currency,
      .PrimaryExchange = "",
  };
}

}  // namespace vc::ibkr
