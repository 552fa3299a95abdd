#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

enum class BreakoutLevelType : int32_t {
  Resistance = 0,  // a pivot high
  Support = 1,     // a pivot low
};

// "Resistance" or "Support".
std::string_view ToString(BreakoutLevelType type);

// A pivot level of the significant breakout engine. Its price, side and pivot are fixed; the
// first candle whose wick went beyond it is noted once.
class BreakoutLevel {
 public:
  BreakoutLevel(double price, BreakoutLevelType type, int32_t pivot_bar)
      : price_(price), type_(type), pivot_bar_(pivot_bar) {}

  double Price() const { return price_; }
  BreakoutLevelType Type() const { return type_; }
  int32_t PivotBar() const { return pivot_bar_; }
  const std::optional<int32_t>& CrossedAtBar() const { return crossed_at_bar_; }
  void SetCrossedAtBar(int32_t bar) { crossed_at_bar_ = bar; }

  // A high above a resistance, a low below a support.
  template <typename Candle>
  bool IsCrossedBy(const Candle& candle) const {
    return type_ == BreakoutLevelType::Resistance ? candle.High > price_ : candle.Low < price_;
  }

  bool operator==(const BreakoutLevel& other) const;

 private:
  double price_;
  BreakoutLevelType type_;
  int32_t pivot_bar_;
  std::optional<int32_t> crossed_at_bar_;
};

std::string ToString(const BreakoutLevel& level);

// The line of a signalled break: from the pivot to the breakout candle.
struct BreakoutLine {
  double Price = 0;
  BreakoutLevelType Type = BreakoutLevelType::Resistance;
  int32_t PivotBar = 0;
  int32_t EndBar = 0;  // the breakout candle
  bool IsExpired = false;

  bool operator==(const BreakoutLine& other) const;
};

std::string ToString(const BreakoutLine& line);

// The box over the fair value gap a signalled break left.
struct FvgBox {
  int32_t StartBar = 0;  // the breakout candle
  int32_t EndBar = 0;
  double Top = 0;
  double Bottom = 0;
  BreakoutLevelType Type = BreakoutLevelType::Resistance;  // of the broken level
  bool IsExpired = false;

  bool operator==(const FvgBox& other) const;
};

std::string ToString(const FvgBox& box);

// One signalled break, known on the candle after the breakout candle.
struct BreakoutEvent {
  int32_t ConfirmBar = 0;
  BreakoutLevel Level;
  FvgBox Box;
  bool IsExpired = false;

  bool IsBullish() const { return Level.Type() == BreakoutLevelType::Resistance; }
  bool operator==(const BreakoutEvent&) const = default;
};

std::string ToString(const BreakoutEvent& event);

}  // namespace vc::core
