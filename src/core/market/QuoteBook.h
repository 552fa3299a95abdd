#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/market/DaySeries.h"
#include "core/market/Quote.h"
#include "core/market/QuoteTicker.h"
#include "core/market/TradingSessions.h"

namespace vc::core {

// What the watch list shows at one instant. Every publication is a new object, never changed
// afterwards. Symbols compare exactly.
struct QuotesPublication {
  // Every ticker's quote; none while its quote is incomplete.
  std::map<std::string, std::optional<Quote>> Quotes;
  // Each day series' prices and points in slot order.
  std::map<std::string, std::vector<double>> DayPrices;
  std::map<std::string, std::vector<DayPoint>> DayPoints;
  // For every symbol with known trading hours: whether it trades at the publication instant, and
  // the distinct zone names of its sessions in order, joined by "/".
  std::map<std::string, bool> MarketOpen;
  std::map<std::string, std::string> SessionZones;
};

// The live state of one quotes connection: a ticker per watched symbol, the market-data request
// of each subscribed symbol, the day series, the day histories still arriving and the trading
// hours. The connection's reader thread feeds it while the UI thread publishes from it: every
// operation takes the book's one lock, and none of them calls out while holding it.
class QuoteBook {
 public:
  // A day history bar further ahead of now than this is a bad bar.
  static constexpr int64_t MaxBarLead = 86'400;

  QuoteBook() = default;
  // One ticker for every distinct symbol.
  explicit QuoteBook(const std::vector<std::string>& symbols);
  QuoteBook(const QuoteBook&) = delete;
  QuoteBook& operator=(const QuoteBook&) = delete;

  // False when the symbol has a ticker already.
  bool AddTicker(const std::string& symbol);
  // Records the market-data request of a symbol that has a ticker and no request yet; false,
  // recording nothing, otherwise.
  bool Claim(const std::string& symbol, int request_id);
  // A price tick of a market-data request; dropped when the request or its ticker is unknown.
  void OnPrice(int request_id, int field, double price);

  // A day-history request whose bars are about to arrive.
  void BeginHistory(int request_id, const std::string& symbol);
  // Keeps the close of an intraday bar whose time is written in epoch seconds (more than eight
  // digits) and lies at most MaxBarLead seconds after now (Unix seconds); date-only times, any
  // other text and bars further ahead are ignored.
  void OnHistoricalBar(int request_id, const std::string& time, double close, int64_t now);
  // Seeds the symbol's series with the bars of the request, while the symbol is still watched.
  void OnHistoricalEnd(int request_id);

  void SetSessions(const std::string& symbol, std::vector<TradingSessions> sessions);

  // Takes out the symbol's ticker, series and market-data request; returns the request id it
  // had. Its trading hours stay.
  std::optional<int> Remove(const std::string& symbol);

  // Samples every quote into its series at `now` (Unix seconds) and builds a publication.
  QuotesPublication Publish(int64_t now);

 private:
  struct PendingHistory {
    std::string Symbol;
    std::vector<DayPoint> Bars;
  };

  std::mutex mutex_;
  std::map<std::string, QuoteTicker> tickers_;
  std::map<int, std::string> request_symbols_;
  std::map<std::string, int> symbol_requests_;
  std::map<std::string, DaySeries> series_;
  std::map<int, PendingHistory> pending_histories_;
  std::map<std::string, std::vector<TradingSessions>> sessions_;
};

}  // namespace vc::core
