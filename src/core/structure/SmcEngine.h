#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/structure/SmcRecords.h"

namespace vc::core {

// The bar-by-bar smart-money-concepts structure engine: swing points, breaks of structure and
// changes of character on the swing and internal scales, equal highs and lows, the trailing
// extremes of the swing range and the previous day, week and month levels. Fed one bar at a time
// in time order; everything it reports refers to bars by their index in Bars. One engine serves
// one run on one thread.
class SmcEngine {
 public:
  static constexpr int BullishLeg = 1;
  static constexpr int BearishLeg = 0;
  static constexpr int InternalLength = 5;
  static constexpr int AtrLength = 200;

  // Whether a bar starts a new leg: the pivot test of one window length over monotonic queues of
  // the window's highs and lows, amortized constant time per bar.
  class Leg {
   public:
    explicit Leg(int size) : size_(size) {}
    // +1 when bar i - size became a pivot low (a bullish leg starts), -1 when it became a pivot
    // high, otherwise 0.
    int Update(int index, const std::vector<SmcBar>& bars);

   private:
    int size_;
    int leg_ = BearishLeg;
    std::optional<int> previous_;
    // (price, bar) entries; those before the head count as removed.
    std::vector<std::pair<double, int>> highs_;
    std::vector<std::pair<double, int>> lows_;
    size_t high_head_ = 0;
    size_t low_head_ = 0;
  };

  // A series crossover test that remembers the level it was last given.
  class Cross {
   public:
    bool Crosses(std::optional<double> previous_close, double close, std::optional<double> level,
                 bool bullish);

   private:
    std::optional<double> previous_level_;
  };

  // The high and low of the running period and the levels of the last completed one.
  class Period {
   public:
    void Update(long long key, int index, const SmcBar& bar);
    const std::optional<PeriodLevels>& Previous() const { return previous_; }

   private:
    std::optional<long long> key_;
    double high_ = 0;
    double low_ = 0;
    int high_bar_ = 0;
    int low_bar_ = 0;
    std::optional<PeriodLevels> previous_;
  };

  // Window lengths below 1 act as 1.
  SmcEngine(int swing_length, int equal_length, double equal_threshold, bool confluence_filter);

  void Process(const SmcBar& bar);

  // The levels of the last completed "day", "week" or "month"; none while the first period of
  // that kind is still open. Throws KeyNotFoundError for another name.
  const std::optional<PeriodLevels>& PreviousPeriod(std::string_view name) const;

  const std::vector<SmcBar>& Bars() const { return bars_; }
  const std::vector<StructureBreak>& StructureBreaks() const { return breaks_; }
  const std::vector<SwingPoint>& SwingPoints() const { return swing_points_; }
  const std::vector<EqualLevel>& EqualLevels() const { return equal_levels_; }
  int SwingTrend() const { return swing_trend_; }
  int InternalTrend() const { return internal_trend_; }
  const std::optional<double>& TrailingTop() const { return trailing_top_; }
  const std::optional<double>& TrailingBottom() const { return trailing_bottom_; }
  int TrailingTopBar() const { return trailing_top_bar_; }
  int TrailingBottomBar() const { return trailing_bottom_bar_; }
  int TrailingAnchorBar() const { return trailing_anchor_bar_; }
  const std::optional<double>& Atr() const { return atr_; }

 private:
  struct PivotState {
    int Bar = 0;
    bool Crossed = false;
    std::optional<double> Current;
    std::optional<double> Last;  // what Current held before the latest pivot
  };

  void UpdateAtr(int i, const SmcBar& bar);
  void UpdateTrailing(int i, const SmcBar& bar);
  void UpdateStructure(int i, Leg& leg, int size, PivotState& high_pivot, PivotState& low_pivot,
                       bool is_swing, bool is_equal);
  void DetectBreaks(int i, bool is_internal);
  void UpdatePeriods(int i, const SmcBar& bar);
  int& Trend(bool is_internal) { return is_internal ? internal_trend_ : swing_trend_; }
  Cross& CrossOf(bool is_internal, bool bullish) {
    return crosses_[(is_internal ? 2 : 0) + (bullish ? 1 : 0)];
  }

  int swing_length_;
  int equal_length_;
  double equal_threshold_;
  bool confluence_filter_;

  PivotState swing_high_;
  PivotState swing_low_;
  PivotState internal_high_;
  PivotState internal_low_;
  PivotState equal_high_;
  PivotState equal_low_;
  Leg swing_leg_;
  Leg internal_leg_;
  Leg equal_leg_;
  std::array<Cross, 4> crosses_{};
  Period day_;
  Period week_;
  Period month_;
  double atr_seed_sum_ = 0;
  std::optional<double> atr_;

  std::vector<SmcBar> bars_;
  std::vector<StructureBreak> breaks_;
  std::vector<SwingPoint> swing_points_;
  std::vector<EqualLevel> equal_levels_;
  int swing_trend_ = 0;
  int internal_trend_ = 0;
  std::optional<double> trailing_top_;
  std::optional<double> trailing_bottom_;
  int trailing_top_bar_ = 0;
  int trailing_bottom_bar_ = 0;
  int trailing_anchor_bar_ = 0;
};

}  // namespace vc::core
