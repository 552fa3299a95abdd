/*
 * Presents the first closed_count_ candles of a shared array, plus an optional live candle, as one
 * indexed list. The array may hold more candles than the count, and those stay out of reach.
 */
#include "core/marketdata/CandleList.h"

#include "core/util/Errors.h"

namespace vc::core {

CandleList::CandleList(std::shared_ptr<const FrozenCandleArray> closed, int32_t closed_count,
                       FrozenCandlePtr live)
    : closed_(closed ? std::move(closed) : std::make_shared<const FrozenCandleArray>()),
      closed_count_(closed_count),
      live_(std::move(live)) {
  // The negative test must come first, because the cast would turn -1 into a huge size.
  if (closed_count_ < 0 || static_cast<size_t>(closed_count_) > closed_->size()) {
    throw ArgumentOutOfRangeError("closedCount");
  }
}

const CandleList& CandleList::Empty() {
  static const CandleList empty(std::make_shared<const FrozenCandleArray>(), 0, nullptr);
  return empty;
}

const FrozenCandlePtr& CandleList::At(int32_t index) const {
  if (index >= 0 && index < closed_count_) return (*closed_)[static_cast<size_t>(index)];
  // The live candle sits right after the closed ones: with three closed, it is index 3.
  if (live_ && index == closed_count_) return live_;
  throw ArgumentOutOfRangeError("index");
}

const FrozenCandle& CandleList::operator[](int32_t index) const { return *At(index); }

}  // namespace vc::core
