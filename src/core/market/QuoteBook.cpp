/*
 * Routes incoming ticks and history bars to per-symbol state and turns that state into
 * publications. Claim ties a request id to a symbol that already has a ticker, and OnPrice follows
 * the id back to that ticker. History bars collect under their own request id from BeginHistory
 * until OnHistoricalEnd hands the whole batch to the symbol's series. Publish samples the complete
 * quotes into the series and copies everything out.
 */
#include "core/market/QuoteBook.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace vc::core {

namespace {

// Epoch seconds written in digits only; shorter texts are dates ("yyyyMMdd").
std::optional<int64_t> BarSeconds(const std::string& time) {
  if (time.size() <= 8) return std::nullopt;
  if (!std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int64_t seconds = 0;
  const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), seconds);
  // Digits alone do not guarantee a value: a number too large for 64 bits sets the error and the
  // bar is dropped.
  if (error != std::errc() || end != time.data() + time.size()) return std::nullopt;
  return seconds;
}

std::string JoinedZones(const std::vector<TradingSessions>& sessions) {
  std::vector<std::string> names;
  for (const TradingSessions& session : sessions) {
    // A linear search keeps the zones in order of first appearance, which a set would lose.
    if (std::find(names.begin(), names.end(), session.ZoneName()) == names.end()) {
      names.push_back(session.ZoneName());
    }
  }
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += '/';
    joined += name;
  }
  return joined;
}

}  // namespace

QuoteBook::QuoteBook(const std::vector<std::string>& symbols) {
  for (const std::string& symbol : symbols) tickers_.try_emplace(symbol);
}

bool QuoteBook::AddTicker(const std::string& symbol) {
  std::lock_guard lock(mutex_);
  return tickers_.try_emplace(symbol).second;
}

bool QuoteBook::Claim(const std::string& symbol, int request_id) {
  std::lock_guard lock(mutex_);
  if (!tickers_.contains(symbol) || symbol_requests_.contains(symbol)) return false;
  // The two maps mirror each other and change together under the lock. Each id must be new, since
  // reusing one would point it at this symbol while the former symbol still lists it.
  request_symbols_[request_id] = symbol;
  symbol_requests_[symbol] = request_id;
  return true;
}

void QuoteBook::OnPrice(int request_id, int field, double price) {
  std::lock_guard lock(mutex_);
  const auto symbol = request_symbols_.find(request_id);
  if (symbol == request_symbols_.end()) return;
  const auto ticker = tickers_.find(symbol->second);
  if (ticker != tickers_.end()) ticker->second.OnPrice(field, price);
}

void QuoteBook::BeginHistory(int request_id, const std::string& symbol) {
  std::lock_guard lock(mutex_);
  // Starting again with an id that is still pending discards the bars collected for it.
  pending_histories_[request_id] = PendingHistory{symbol, {}};
}

void QuoteBook::OnHistoricalBar(int request_id, const std::string& time, double close,
                                int64_t now) {
  // Parsing touches no shared state, so it runs before the lock is taken.
  const std::optional<int64_t> seconds = BarSeconds(time);
  // One far-future bar would stretch the day series and its chart out to that time.
  if (!seconds || *seconds - now > MaxBarLead) return;
  std::lock_guard lock(mutex_);
  const auto pending = pending_histories_.find(request_id);
  if (pending != pending_histories_.end()) pending->second.Bars.push_back({*seconds, close});
}

void QuoteBook::OnHistoricalEnd(int request_id) {
  std::lock_guard lock(mutex_);
  const auto pending = pending_histories_.find(request_id);
  if (pending == pending_histories_.end()) return;
  // The bars are moved out before the erase, which destroys the map entry they came from.
  const PendingHistory history = std::move(pending->second);
  pending_histories_.erase(pending);
  // The symbol may have been removed while its bars were arriving; without this check, indexing
  // would create a series for it again.
  if (tickers_.contains(history.Symbol)) series_[history.Symbol].Seed(history.Bars);
}

void QuoteBook::SetSessions(const std::string& symbol, std::vector<TradingSessions> sessions) {
  std::lock_guard lock(mutex_);
  sessions_[symbol] = std::move(sessions);
}

std::optional<int> QuoteBook::Remove(const std::string& symbol) {
  std::lock_guard lock(mutex_);
  tickers_.erase(symbol);
  series_.erase(symbol);
  const auto request = symbol_requests_.find(symbol);
  if (request == symbol_requests_.end()) return std::nullopt;
  const int request_id = request->second;
  symbol_requests_.erase(request);
  // Once the id is forgotten, ticks still arriving for it are dropped by OnPrice.
  request_symbols_.erase(request_id);
  return request_id;
}

QuotesPublication QuoteBook::Publish(int64_t now) {
  QuotesPublication publication;
  std::lock_guard lock(mutex_);
  for (const auto& [symbol, ticker] : tickers_) {
    const std::optional<Quote> quote = ticker.Current();
    publication.Quotes.emplace(symbol, quote);
    // Sampling comes before the series are copied below, so the publication includes the price
    // just sampled. Indexing creates the series on the first complete quote.
    if (quote) series_[symbol].Sample(quote->Price, now);
  }
  for (const auto& [symbol, series] : series_) {
    publication.DayPrices.emplace(symbol, series.Prices());
    publication.DayPoints.emplace(symbol, series.Points());
  }
  for (const auto& [symbol, sessions] : sessions_) {
    // One open session is enough; an empty session list gives false.
    publication.MarketOpen.emplace(
        symbol, std::any_of(sessions.begin(), sessions.end(),
                            [now](const TradingSessions& s) { return s.IsOpen(now); }));
    publication.SessionZones.emplace(symbol, JoinedZones(sessions));
  }
  return publication;
}

}  // namespace vc::core
