/*
 * Tracks one dragged line by its key and keeps a map from keys to dropped prices. Start, MoveTo
 * and Release run in that order, and Release turns the drop into a leg move for a negative key or
 * an order move otherwise. ClearConfirmed then drops prices as the trading state catches up.
 */
#include "VelmorinCharts.App/chart/TradingLineDrag.h"

#include <iterator>
#include <limits>
#include <map>

#include "core/marketdata/PriceMath.h"
#include "core/trading/BracketHelpers.h"

namespace vc::app {
namespace {

// Both prices lie on the same tick; exact equality on a grid without a tick.
bool SamePrice(double a, double b, double tick_size) {
  // Written as a negation so that a NaN tick size also takes the exact comparison.
  if (!(tick_size > 0)) return a == b;
  return core::PriceMath::PriceToTicks(a, tick_size) == core::PriceMath::PriceToTicks(b, tick_size);
}

// A line without a key is never found, since an empty optional differs from any value.
const core::TradingLine* LineWithKey(std::span<const core::TradingLine> lines, int64_t key) {
  for (const core::TradingLine& line : lines) {
    if (line.Key() == key) return &line;
  }
  return nullptr;
}

}  // namespace

TradingLineDrag::TradingLineDrag(Clock clock) : clock_(std::move(clock)) {}

void TradingLineDrag::Start(int64_t line_id) { dragged_ = line_id; }

void TradingLineDrag::MoveTo(double price) {
  // Each move overwrites the line's earlier price, so Release finds just the last one.
  if (dragged_) provisional_[*dragged_] = price;
}

std::optional<TradingLineMove> TradingLineDrag::Release(std::span<const core::TradingLine> lines,
                                                        const ChartTradingState& state,
                                                        double tick_size) {
  if (!dragged_) return std::nullopt;
  const int64_t id = *dragged_;
  // Done before any further return, so a drop that asks for nothing also ends the drag and
  // restarts the 5 s lifetime.
  dragged_.reset();
  last_release_ = clock_();

  const auto dropped = provisional_.find(id);
  const std::optional<double> before = state.PriceBeforeDrag(id);
  const std::optional<double> entry = id < 0 ? state.EntryPriceOfLeg(id) : std::nullopt;
  if (LineWithKey(lines, id) == nullptr || dropped == provisional_.end() ||
      (before && SamePrice(*before, dropped->second, tick_size)) ||
      (entry && SamePrice(*entry, dropped->second, tick_size))) {
    provisional_.clear();
    return std::nullopt;
  }
  const double price = dropped->second;
  if (id < 0) {
    const std::optional<core::LegLineRef> leg = core::BracketHelpers::DecodeLegLineId(id);
    if (!leg) return std::nullopt;
    return PlanLegMove{leg->PlanId, leg->Leg, price};
  }
  // Order line keys are order ids, which fit in 32 bits.
  if (id > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return OrderMove{static_cast<int32_t>(id), price};
}

void TradingLineDrag::ClearAll() {
  if (!dragged_) provisional_.clear();
}

void TradingLineDrag::ClearConfirmed(std::span<const core::TradingLine> confirmed,
                                     const ChartTradingState& state, double tick_size) {
  if (provisional_.empty()) return;
  std::map<int64_t, double> shown;
  for (const core::TradingLine& line : confirmed) {
    // Lines without a key are left out; if two share a key, emplace keeps the first one's price.
    if (const std::optional<int64_t> key = line.Key()) shown.emplace(*key, line.Price);
  }
  const bool expired = last_release_ && clock_() - *last_release_ > ProvisionalLifetime;
  for (auto it = provisional_.begin(); it != provisional_.end();) {
    const auto [id, price] = *it;
    bool done = false;
    // Tested before expiry, so an older release cannot take away the price under the pointer.
    if (id == dragged_) {
      done = false;
    } else if (expired) {
      done = true;
    } else if (id < 0) {
      // A leg's price is held by the awaited exit order, not by comparing prices.
      done = !state.IsPositionExitAwaitingOrder(id);
    } else {
      const auto line = shown.find(id);
      // An order whose line has disappeared has nothing left to confirm.
      done = line == shown.end() || SamePrice(line->second, price, tick_size);
    }
    it = done ? provisional_.erase(it) : std::next(it);
  }
}

}  // namespace vc::app
