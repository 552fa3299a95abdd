/*
 * Turns a stream of bars into market structure records. Process stores the bar and then updates
 * the ATR, the trailing extremes, three pivot scales, the breaks and the calendar periods. The
 * scales share one routine but keep separate windows and pivots. A pivot is known only once a full
 * window of later bars has failed to reach it, so its record points back by the window length. The
 * order inside Process matters, because later steps read what earlier ones wrote on the same bar.
 */
#include "core/structure/SmcEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "core/util/Errors.h"

namespace vc::core {
namespace {

// False when either value is missing, so internal breaks on a side wait until that side also has a
// swing pivot.
bool Differ(const std::optional<double>& a, const std::optional<double>& b) {
  return a && b && *a != *b;
}

// Drops the entries before the head once they make up most of the queue, so a long run keeps
// its queues short without moving entries on every bar.
void Compact(std::vector<std::pair<double, int>>& queue, size_t& head) {
  // With a head of 1024, a queue of 2048 entries is trimmed and one of 2049 is not yet.
  if (head < 1024 || head * 2 < queue.size()) return;
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
  head = 0;
}

}  // namespace

// Each queue drops from its back the entries that the new bar equals or beats, since they can no
// longer be the window's extreme. What remains is ordered, so the entry at the head is the
// window's highest high or lowest low.
int SmcEngine::Leg::Update(int index, const std::vector<SmcBar>& bars) {
  const SmcBar& bar = bars[static_cast<size_t>(index)];
  while (highs_.size() > high_head_ && highs_.back().first <= bar.High) highs_.pop_back();
  highs_.emplace_back(bar.High, index);
  while (lows_.size() > low_head_ && lows_.back().first >= bar.Low) lows_.pop_back();
  lows_.emplace_back(bar.Low, index);
  // The window is bars index - size + 1 .. index; the new bar keeps both queues non-empty.
  const int first = index - size_ + 1;
  while (highs_[high_head_].second < first) ++high_head_;
  while (lows_[low_head_].second < first) ++low_head_;
  Compact(highs_, high_head_);
  Compact(lows_, low_head_);

  if (index >= size_) {
    // The candidate is the bar just before the window, so it is compared with exactly size_ later
    // bars. The tests are strict, so a later equal high or low prevents the pivot; a bar that
    // passes both counts as a high.
    const SmcBar& candidate = bars[static_cast<size_t>(index - size_)];
    if (candidate.High > highs_[high_head_].first) {
      leg_ = BearishLeg;
    } else if (candidate.Low < lows_[low_head_].first) {
      leg_ = BullishLeg;
    }
  }
  // Only a change of leg is reported, so highs and lows alternate, and as the leg starts bearish
  // the first pivot is a low.
  const int change = previous_ ? leg_ - *previous_ : 0;
  previous_ = leg_;
  return change;
}

bool SmcEngine::Cross::Crosses(std::optional<double> previous_close, double close,
                               std::optional<double> level, bool bullish) {
  // The level is replaced before the early return, so calls without a result still prepare the
  // next bar. The previous close is compared with the level of its own bar, not with one that has
  // just moved.
  const std::optional<double> remembered = previous_level_;
  previous_level_ = level;
  if (!previous_close || !level || !remembered) return false;
  if (bullish) return close > *level && *previous_close <= *remembered;
  return close < *level && *previous_close >= *remembered;
}

void SmcEngine::Period::Update(long long key, int index, const SmcBar& bar) {
  if (key_ && *key_ == key) {
    // Strict comparisons keep the earliest bar among equal extremes.
    if (bar.High > high_) {
      high_ = bar.High;
      high_bar_ = index;
    }
    if (bar.Low < low_) {
      low_ = bar.Low;
      low_bar_ = index;
    }
    return;
  }
  // A new key closes the running period; the very first key has nothing to close, so no levels are
  // published then.
  if (key_) previous_ = PeriodLevels{high_, high_bar_, low_, low_bar_};
  key_ = key;
  high_ = bar.High;
  high_bar_ = index;
  low_ = bar.Low;
  low_bar_ = index;
}

// A window of 0 or less would look outside the bars, so lengths below 1 act as 1.
SmcEngine::SmcEngine(int swing_length, int equal_length, double equal_threshold,
                     bool confluence_filter)
    : swing_length_(std::max(1, swing_length)),
      equal_length_(std::max(1, equal_length)),
      equal_threshold_(equal_threshold),
      confluence_filter_(confluence_filter),
      swing_leg_(swing_length_),
      internal_leg_(InternalLength),
      equal_leg_(equal_length_) {}

void SmcEngine::Process(const SmcBar& bar) {
  // The steps below read the bar and its predecessor from bars_, so it is stored first.
  bars_.push_back(bar);
  const int i = static_cast<int>(bars_.size()) - 1;
  UpdateAtr(i, bar);
  // Runs before the swing update, which may then reset an extreme to a newly confirmed pivot. The
  // bars after that pivot stayed inside it, so none of their extremes is lost.
  UpdateTrailing(i, bar);
  UpdateStructure(i, swing_leg_, swing_length_, swing_high_, swing_low_, true, false);
  UpdateStructure(i, internal_leg_, InternalLength, internal_high_, internal_low_, false, false);
  UpdateStructure(i, equal_leg_, equal_length_, equal_high_, equal_low_, false, true);
  DetectBreaks(i, true);
  DetectBreaks(i, false);
  UpdatePeriods(i, bar);
}

const std::optional<PeriodLevels>& SmcEngine::PreviousPeriod(std::string_view name) const {
  if (name == "day") return day_.Previous();
  if (name == "week") return week_.Previous();
  if (name == "month") return month_.Previous();
  throw KeyNotFoundError("Periodo desconocido: " + std::string(name));
}

void SmcEngine::UpdateAtr(int i, const SmcBar& bar) {
  double true_range = bar.High - bar.Low;
  if (i > 0) {
    const double previous_close = bars_[static_cast<size_t>(i) - 1].Close;
    true_range = std::max(true_range, std::max(std::abs(bar.High - previous_close),
                                               std::abs(bar.Low - previous_close)));
  }
  if (i < AtrLength) {
    atr_seed_sum_ += true_range;
    if (i == AtrLength - 1) atr_ = atr_seed_sum_ / AtrLength;
  } else {
    // Bar 199 has set the ATR by the time this branch first runs, so the dereference holds.
    atr_ = (*atr_ * (AtrLength - 1) + true_range) / AtrLength;
  }
}

void SmcEngine::UpdateTrailing(int i, const SmcBar& bar) {
  if (trailing_top_) {
    trailing_top_ = std::max(*trailing_top_, bar.High);
    // A bar that only equals the extreme still moves its position forward, so the latest touch is
    // kept.
    if (*trailing_top_ == bar.High) trailing_top_bar_ = i;
  }
  if (trailing_bottom_) {
    trailing_bottom_ = std::min(*trailing_bottom_, bar.Low);
    if (*trailing_bottom_ == bar.Low) trailing_bottom_bar_ = i;
  }
}

void SmcEngine::UpdateStructure(int i, Leg& leg, int size, PivotState& high_pivot,
                                PivotState& low_pivot, bool is_swing, bool is_equal) {
  const int change = leg.Update(i, bars_);
  if (change == 0) return;
  // A change is reported only from bar size onwards, so p is not negative.
  const int p = i - size;
  const bool is_high = change < 0;
  const SmcBar& pivot_bar = bars_[static_cast<size_t>(p)];
  const double price = is_high ? pivot_bar.High : pivot_bar.Low;
  PivotState& state = is_high ? high_pivot : low_pivot;

  // With an ATR of 10 and a threshold of 0.1, the two pivots must lie less than 1 apart.
  if (is_equal && state.Current && atr_ &&
      *atr_ * equal_threshold_ > std::abs(*state.Current - price)) {
    // A pivot beyond the previous one swept it: that is no equal level.
    const bool swept = is_high ? price > *state.Current : price < *state.Current;
    if (!swept) {
      // The midpoint rounds halves up: pivots on bars 10 and 15 put the label on 13.
      const int label_bar = static_cast<int>((state.Bar + p) * 0.5 + 0.5);
      equal_levels_.push_back(EqualLevel{is_high, state.Bar, *state.Current, p, price, label_bar});
    }
  }

  state.Last = state.Current;
  state.Current = price;
  // A new pivot can be broken again, once.
  state.Crossed = false;
  state.Bar = p;

  if (!is_swing) return;
  trailing_anchor_bar_ = p;
  if (is_high) {
    trailing_top_ = price;
    trailing_top_bar_ = p;
    // The first high has no predecessor and is tagged LH, as is one equal to the last; lows fall
    // back to HL in the same way.
    const bool higher = state.Last && price > *state.Last;
    swing_points_.push_back(SwingPoint{true, p, price, higher ? "HH" : "LH"});
  } else {
    trailing_bottom_ = price;
    trailing_bottom_bar_ = p;
    const bool lower = state.Last && price < *state.Last;
    swing_points_.push_back(SwingPoint{false, p, price, lower ? "LL" : "HL"});
  }
}

void SmcEngine::DetectBreaks(int i, bool is_internal) {
  const SmcBar& bar = bars_[static_cast<size_t>(i)];
  std::optional<double> previous_close;
  if (i > 0) previous_close = bars_[static_cast<size_t>(i) - 1].Close;
  bool bullish_bar = true;
  bool bearish_bar = true;
  if (confluence_filter_) {
    const double upper_wick = bar.High - std::max(bar.Close, bar.Open);
    const double lower_wick = std::min(bar.Close, bar.Open) - bar.Low;
    // Equal wicks admit neither direction. The result matters only for internal breaks.
    bullish_bar = upper_wick > lower_wick;
    bearish_bar = upper_wick < lower_wick;
  }

  for (const bool bullish : {true, false}) {
    PivotState& pivot = bullish ? (is_internal ? internal_high_ : swing_high_)
                                : (is_internal ? internal_low_ : swing_low_);
    // An internal pivot at the very level of the swing pivot is left to the swing scale.
    const bool condition =
        !is_internal ||
        (bullish ? bullish_bar && Differ(internal_high_.Current, swing_high_.Current)
                 : bearish_bar && Differ(internal_low_.Current, swing_low_.Current));
    // Called on every bar so the tracker always holds the previous bar's level.
    const bool crossed =
        CrossOf(is_internal, bullish).Crosses(previous_close, bar.Close, pivot.Current, bullish);
    // The crossover is spent even when the filter rejects it: the next bar starts beyond the
    // level, so price must come back and cross again to be reported.
    if (!condition || !crossed || pivot.Crossed) continue;
    int& trend = Trend(is_internal);
    const int previous = trend;
    pivot.Crossed = true;
    trend = bullish ? 1 : -1;
    // The third value is true only if the trend pointed the other way; the first break, from trend
    // 0, leaves it false.
    breaks_.push_back(StructureBreak{is_internal, bullish, previous == (bullish ? -1 : 1),
                                     pivot.Bar, i, *pivot.Current});
  }
}

void SmcEngine::UpdatePeriods(int i, const SmcBar& bar) {
  const std::chrono::sys_days date{bar.TradingDate};
  const long long day = date.time_since_epoch().count();
  // The encoding counts Sunday as 0, so Monday gives 0 and Sunday 6. Subtracting this makes the
  // date of the Monday the week's key, which keeps a week spanning two years whole.
  const unsigned since_monday = (std::chrono::weekday(date).c_encoding() + 6) % 7;
  // Counting months across years gives December and the following January consecutive keys, and
  // the same month of two years different ones.
  const long long month = static_cast<long long>(static_cast<int>(bar.TradingDate.year())) * 12 +
                          static_cast<unsigned>(bar.TradingDate.month());
  day_.Update(day, i, bar);
  week_.Update(day - since_monday, i, bar);
  month_.Update(month, i, bar);
}

}  // namespace vc::core
