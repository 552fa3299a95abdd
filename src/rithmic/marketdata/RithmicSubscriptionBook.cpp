/*
 * Counts the holders of each symbol and exchange pair and turns the first acquire and the last
 * release into network requests. Both run through WhileHolding, whose gate stays held until the
 * request has ended, so a count read inside it stays valid until it is changed. The separate
 * holders_mutex_ guards just the map and is not held over a wait, which keeps HoldersOf quick. The
 * replay after a login comes from the plant's hook and does not enter the gate.
 */
#include "rithmic/marketdata/RithmicSubscriptionBook.h"

#include <QScopeGuard>

#include "core/util/Errors.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/protocol/RithmicFraming.h"
#include "rithmic/transport/WebSocketError.h"

namespace vc::rithmic {

namespace {

constexpr int kRequestMarketDataUpdate = 100;
constexpr int kResponseMarketDataUpdate = 101;
constexpr unsigned kLastTradeAndBestBidOffer = 3;

}  // namespace

RithmicSubscriptionBook::RithmicSubscriptionBook(std::shared_ptr<RithmicPlant> ticker_plant)
    : ticker_(std::move(ticker_plant)) {}

std::shared_ptr<RithmicSubscriptionBook> RithmicSubscriptionBook::Create(
    std::shared_ptr<RithmicPlant> ticker_plant) {
  // Uses new because std::make_shared cannot reach the private constructor. The hook is set here
  // and not in that constructor, where no shared_ptr owns the book yet and a weak one could not be
  // made.
  std::shared_ptr<RithmicSubscriptionBook> book(
      new RithmicSubscriptionBook(std::move(ticker_plant)));
  // Weak: the plant keeps the hook, and the book keeps the plant.
  std::weak_ptr<RithmicSubscriptionBook> weak = book;
  book->ticker_->SetAfterLogin([weak](RithmicPlant&) -> QFuture<void> {
    const std::shared_ptr<RithmicSubscriptionBook> alive = weak.lock();
    if (!alive) return QtFuture::makeReadyFuture();
    // The plant's login waits for this future, and a failed replay fails the login.
    return alive->ResubscribeAllAsync();
  });
  return book;
}

int RithmicSubscriptionBook::HoldersOf(const std::string& symbol,
                                       const std::string& exchange) const {
  std::lock_guard lock(holders_mutex_);
  // A find instead of operator[], which would insert a zero count that ResubscribeAllAsync would
  // then replay.
  const auto it = holders_.find(Pair{symbol, exchange});
  return it == holders_.end() ? 0 : it->second;
}

rti::RequestMarketDataUpdate RithmicSubscriptionBook::Request(const std::string& symbol,
                                                              const std::string& exchange,
                                                              int request) {
  rti::RequestMarketDataUpdate message;
  message.set_template_id(kRequestMarketDataUpdate);
  message.set_symbol(symbol);
  message.set_exchange(exchange);
  message.set_request(request);
  message.set_update_bits(kLastTradeAndBestBidOffer);
  return message;
}

QFuture<void> RithmicSubscriptionBook::AcquireAsync(std::string symbol, std::string exchange,
                                                    std::stop_token cancellation) {
  auto self = shared_from_this();
  Pair pair{std::move(symbol), std::move(exchange)};
  return WhileHolding(cancellation, [self, pair, cancellation] {
    // The count has to be read inside the gate. When two charts ask for the same pair, the first
    // reads 0, subscribes and makes it 1; the second enters afterwards, reads 1, sends nothing and
    // makes it 2. Read outside, both could see 0 and subscribe.
    QFuture<void> subscribed = self->HoldersOf(pair.first, pair.second) == 0
                                   ? self->SubscribeAsync(pair, cancellation)
                                   : QtFuture::makeReadyFuture();
    return subscribed.then([self, pair](QFuture<void> done) mutable {
      const auto book = std::move(self);
      // Rethrows a failed subscribe, so the holder below is not counted.
      done.waitForFinished();
      book->AddHolder(pair);
    });
  });
}

QFuture<void> RithmicSubscriptionBook::ReleaseAsync(std::string symbol, std::string exchange) {
  auto self = shared_from_this();
  Pair pair{std::move(symbol), std::move(exchange)};
  // The empty token means that a release, once asked for, cannot be cancelled.
  return WhileHolding({}, [self, pair] {
    if (!self->RemoveHolder(pair)) return QtFuture::makeReadyFuture();
    const QByteArray frame = RithmicFraming::Encode(
        Request(pair.first, pair.second, rti::RequestMarketDataUpdate::UNSUBSCRIBE));
    // The three exception types caught below count as a finished release; others still fail the
    // future.
    return self->ticker_->SendFrameAsync(frame).then([](QFuture<void> sent) {
      try {
        sent.waitForFinished();
      } catch (const RithmicException&) {
        // The pair is gone from the book already; a plant that cannot send has no live
        // subscription to stop either.
      } catch (const WebSocketError&) {
      } catch (const core::ObjectDisposedError&) {
      }
    });
  });
}

QFuture<void> RithmicSubscriptionBook::ResubscribeAllAsync() {
  auto pairs = std::make_shared<std::vector<Pair>>();
  {
    // Copies the pairs so that the lock is not held during the requests. A pair with three holders
    // is replayed once.
    std::lock_guard lock(holders_mutex_);
    for (const auto& [pair, count] : holders_) pairs->push_back(pair);
  }
  return ReplayFrom(std::move(pairs), 0);
}

QFuture<void> RithmicSubscriptionBook::ReplayFrom(std::shared_ptr<const std::vector<Pair>> pairs,
                                                  size_t index) {
  if (index >= pairs->size()) return QtFuture::makeReadyFuture();
  auto self = shared_from_this();
  // The next pair is requested after the answer to this one. With two pairs the calls run with
  // index 0, 1 and 2, and the last finds nothing left. A failure skips the continuation and so the
  // remaining pairs.
  return SubscribeAsync((*pairs)[index], {})
      .then([self, pairs, index]() mutable {
        const auto book = std::move(self);
        return book->ReplayFrom(pairs, index + 1);
      })
      .unwrap();
}

QFuture<void> RithmicSubscriptionBook::WhileHolding(std::stop_token cancellation,
                                                    std::function<QFuture<void>()> work) {
  auto self = shared_from_this();
  // Every step moves its hold on the book (and so on the plant) into a local, so that it is let
  // go before the step's future finishes, also when the step fails: a book whose last owner is
  // a finished continuation would otherwise be destroyed on a pool thread after its caller moved
  // on, possibly while the application itself is being torn down.
  return gate_.EnterAsync(cancellation)
      .then([self, work = std::move(work)](QFuture<void> entered) mutable {
        auto book = std::move(self);
        const auto run = std::move(work);
        // Rethrows when the gate was not entered, before any work runs and without a Leave, since
        // there is nothing to give back.
        entered.waitForFinished();
        QFuture<void> running;
        try {
          running = run();
        } catch (...) {
          // Work that throws before it returns a future never reaches the continuation below, so
          // the gate is left here; otherwise later acquires and releases would wait for it
          // forever.
          book->gate_.Leave();
          throw;
        }
        return running.then([book = std::move(book)](QFuture<void> finished) mutable {
          const auto held = std::move(book);
          // Declared after held and so destroyed before it: the gate is left while the book still
          // exists, also when the next line throws.
          const auto leave = qScopeGuard([&held] { held->gate_.Leave(); });
          finished.waitForFinished();
        });
      })
      .unwrap();
}

QFuture<void> RithmicSubscriptionBook::SubscribeAsync(const Pair& pair,
                                                      std::stop_token cancellation) {
  return ticker_
      ->RequestAsync(Request(pair.first, pair.second, rti::RequestMarketDataUpdate::SUBSCRIBE),
                     kResponseMarketDataUpdate, std::move(cancellation))
      .then([](const RithmicMessages&) {});
}

void RithmicSubscriptionBook::AddHolder(const Pair& pair) {
  std::lock_guard lock(holders_mutex_);
  ++holders_[pair];
}

bool RithmicSubscriptionBook::RemoveHolder(const Pair& pair) {
  std::lock_guard lock(holders_mutex_);
  const auto it = holders_.find(pair);
  if (it != holders_.end() && it->second >= 2) {
    --it->second;
    return false;
  }
  // The entry is erased rather than kept at zero, so that a later replay does not subscribe a pair
  // nobody holds.
  if (it != holders_.end()) holders_.erase(it);
  return true;
}

}  // namespace vc::rithmic
