/*
 * Opens the feed's connection, pumps its messages into the callbacks and builds the sorted list of
 * held options. Connect publishes the link, does the blocking handshake and then starts the reader
 * and its thread, where ReadLoop runs until the client is no longer connected. Callers copy the
 * link pointer under mutex_ and use the client after releasing it. Nothing resets link_ or
 * closing_, so one feed makes at most one connection attempt.
 */
#include "ibkr/options/TwsOptionsFeed.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>

#include "core/options/OptionContractText.h"
#include "core/util/AppLog.h"
#include "core/util/ExceptionText.h"
#include "core/util/UncaughtExceptions.h"
#include "core/util/Utf8.h"
#include "ibkr/twsapi/EClientSocket.h"
#include "ibkr/twsapi/EReader.h"
#include "ibkr/twsapi/EReaderMonitorSignal.h"

namespace vc::ibkr {

namespace {

// Lets the parsers tell a missing field from one with text. The view points into the argument,
// which must outlive it.
std::optional<std::string_view> Given(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string_view>(text);
}

}  // namespace

// The feed's one connection: its client, the reader of its socket and the thread that hands what
// the reader read to the callbacks.
struct TwsOptionsFeed::Link {
  // The client keeps the address of Signal, so Signal is declared first: it is built before the
  // client and destroyed after it.
  explicit Link(EWrapper* wrapper) : Client(wrapper, &Signal) {}
  EReaderMonitorSignal Signal;
  EClientSocket Client;
  std::unique_ptr<EReader> Reader;  // once the socket is open; destroyed before the client
  std::thread Thread;
};

TwsOptionsFeed::TwsOptionsFeed(TwsConnectionSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

TwsOptionsFeed::~TwsOptionsFeed() {
  Disconnect();
  std::shared_ptr<Link> link = CurrentLink();
  if (!link) return;
  // ReadLoop uses the link's reader until it returns, so the join has to come before the reader is
  // released.
  if (link->Thread.joinable()) link->Thread.join();
  link->Reader.reset();
}

std::shared_ptr<TwsOptionsFeed::Link> TwsOptionsFeed::CurrentLink() const {
  std::lock_guard lock(mutex_);
  return link_;
}

std::shared_ptr<EClientSocket> TwsOptionsFeed::CurrentClient() const {
  std::shared_ptr<Link> link = CurrentLink();
  // The returned pointer shares ownership of the whole link, so the signal the client points to
  // also lives as long as the caller holds it.
  return link ? std::shared_ptr<EClientSocket>(link, &link->Client) : nullptr;
}

bool TwsOptionsFeed::PositionsLoaded() const {
  std::lock_guard lock(mutex_);
  return positions_loaded_;
}

void TwsOptionsFeed::SetState(TwsConnectionState state) {
  // Swapping and comparing in one step means that two threads reporting the same new state raise a
  // single signal.
  if (state_.exchange(state) != state) emit StateChanged(state);
}

void TwsOptionsFeed::Connect() {
  std::shared_ptr<Link> link;
  {
    std::lock_guard lock(mutex_);
    // A refused handshake leaves link_ set, so a second Connect returns here even though the state
    // is Disconnected again.
    if (closing_ || link_ || State() != TwsConnectionState::Disconnected) return;
    link = std::make_shared<Link>(this);
    link_ = link;  // published first, so a Disconnect meanwhile cuts the handshake short
  }
  SetState(TwsConnectionState::Connecting);
  try {
    // A refused handshake is reported through error (code 502).
    if (!link->Client.eConnect(settings_.Host, settings_.Port, settings_.ClientId)) {
      SetState(TwsConnectionState::Disconnected);
      return;
    }
    link->Reader = std::make_unique<EReader>(&link->Client, &link->Signal);
    link->Reader->Start();
    // The thread only borrows the link; the destructor's join keeps it valid for the whole loop.
    link->Thread =
        core::StartThread("TWS options reader", [this, &read = *link] { ReadLoop(read); });
    bool closing = false;
    {
      std::lock_guard lock(mutex_);
      closing = closing_;
    }
    // A Disconnect that came before the handshake began could not cut it short.
    if (closing) link->Client.eDisconnect();
  } catch (...) {
    emit MessageReceived(TwsMessage{-1, ClientErrorCode::kConnectFailed,
                                    core::ExceptionMessage(std::current_exception())});
    SetState(TwsConnectionState::Disconnected);
  }
}

void TwsOptionsFeed::ReadLoop(Link& link) {
  try {
    while (link.Client.IsConnected()) {
      link.Signal.waitForSignal();
      link.Reader->processMsgs();
    }
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    core::AppLog::Warning("Error leyendo del Gateway de opciones", failure);
    emit MessageReceived(
        TwsMessage{-1, 0, "Error leyendo del Gateway: " + core::ExceptionMessage(failure)});
  }
}

void TwsOptionsFeed::Disconnect() {
  std::shared_ptr<Link> link;
  {
    std::lock_guard lock(mutex_);
    // Set in the same locked step that reads link_: a concurrent Connect either sees closing_ and
    // gives up, or has already published the link that is disconnected below.
    closing_ = true;
    link = link_;
  }
  if (link) link->Client.eDisconnect();
  SetState(TwsConnectionState::Disconnected);
}

void TwsOptionsFeed::AskForDetails(int con_id) {
  int request_id = 0;
  {
    // The id is recorded before the request goes out, so the answer finds its entry. Callers must
    // not hold mutex_, which is taken here.
    std::lock_guard lock(mutex_);
    request_id = NextRequestId();
    details_requests_[request_id] = con_id;
  }
  Contract contract;
  contract.ConId = con_id;
  if (std::shared_ptr<Link> link = CurrentLink())
    link->Client.reqContractDetails(request_id, contract);
}

std::vector<core::OptionPosition> TwsOptionsFeed::Snapshot() const {
  std::vector<core::OptionPosition> positions;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, held] : held_) {
      const auto& [account, con_id] = key;
      if (!settings_.Account.empty() && account != settings_.Account) continue;
      const Contract& contract = held.Contract;
      core::OptionPosition position;
      position.Account = account;
      position.ConId = con_id;
      position.Underlying = contract.Symbol;
      position.Description = core::TrimWhiteSpace(contract.LocalSymbol);
      // The result is ignored here and for the expiry: an option whose text does not parse is
      // still listed.
      core::OptionContractText::TryParseRight(Given(contract.Right), position.Right);
      position.Strike = contract.Strike;
      core::OptionContractText::TryParseExpiry(Given(contract.LastTradeDateOrContractMonth),
                                               position.Expiry);
      position.Quantity = held.Quantity;
      position.Multiplier = core::OptionContractText::ParseMultiplier(Given(contract.Multiplier));
      // Greeks belong to the contract, so two accounts holding the same one show the same values.
      if (auto greeks = greeks_.find(con_id); greeks != greeks_.end()) {
        position.Greeks = greeks->second;
      }
      positions.push_back(std::move(position));
    }
  }
  // Sorted after the lock is released. Ties, such as a call and a put of equal strike and expiry,
  // keep the map's order: account, then contract id.
  std::ranges::stable_sort(positions, [](const auto& a, const auto& b) {
    return std::tie(a.Underlying, a.Expiry, a.Strike) < std::tie(b.Underlying, b.Expiry, b.Strike);
  });
  return positions;
}

}  // namespace vc::ibkr
