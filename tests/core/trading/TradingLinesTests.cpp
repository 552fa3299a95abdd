/*
 * Checks how a trading state becomes the lines drawn on a chart. State holds the inputs with
 * usable defaults, a test overrides some of them, and Build passes them all to
 * TradingLines::Build, whose result is compared by label, badge, colour, key and chips. The
 * returned order matters, since most checks index into the vector: the position comes first, then
 * orders, then legs. Amount hiding in Money outlives a single test, so the fixture switches it off
 * after each one.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/Money.h"
#include "core/trading/Bracket.h"
#include "core/trading/BracketPlans.h"
#include "core/trading/BreakEvenWatch.h"
#include "core/trading/Order.h"
#include "core/trading/TradingLine.h"
#include "core/trading/TradingLines.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

// Money per point and contract. With kTick at 0.25, one tick of one contract is worth 0.25 * 50 =
// 12.50, which is the basis for the amounts expected below.
constexpr double kPointValue = 50;
constexpr double kTick = 0.25;

using Chips = std::vector<TradingChip>;

// A trading state with the quote bid 101 / ask 101.25 unless a test changes it.
struct State {
  int32_t position = 0;
  double average = 100;
  std::vector<Order> orders;
  std::optional<double> bid = 101;
  std::optional<double> ask = 101.25;
  ProvisionalPrices provisional;
  BracketPlans::PlanMap plans;
  std::optional<BreakEvenWatch> watch;
  double tick = kTick;

  // Takes the addresses of provisional and plans, so a test can edit them and call Build again to
  // see the next drawing. The lines come back by value and don't follow later edits.
  std::vector<TradingLine> Build() const {
    return TradingLines::Build(position, average, orders, kPointValue, bid, ask, &provisional,
                               &plans, watch, tick);
  }
};

// The pointer refers into the given vector and is valid only while that vector lives. When no line
// has the key the result is null, so a caller that dereferences it directly relies on the line
// being there.
const TradingLine* LineWithKey(const std::vector<TradingLine>& lines, int64_t key) {
  for (const TradingLine& line : lines) {
    if (line.Key() == key) return &line;
  }
  return nullptr;
}

class TradingLinesTest : public testing::Test {
 protected:
  // Runs even when a test has failed halfway, so hidden amounts can't leak into the badges that
  // the next test expects.
  void TearDown() override { Money::SetHidden(false); }
};

TEST_F(TradingLinesTest, PositionBadgeAndColour) {
  struct Case {
    int32_t position;
    std::optional<double> bid;
    std::optional<double> ask;
    double tick;
    std::string badge;
    std::string color;
  };
  // A long is valued at the bid and a short at the ask: -3 from 100 with ask 99.5 gains 0.5 * 3 *
  // 50 = 75. Ticks are per contract, so +2 at 101 shows 4 ticks, not 8. With tick 0 the badge
  // falls back to points over the whole position, 1.125 * 2 = 2.25, and 112.5 is rounded to $113.
  // Without the exit-side quote there is a dash and the neutral colour.
  const Case cases[] = {
      {2, 101, 101.25, kTick, "+2  PnL +$100 (+4 ticks)", "#3ddc6f"},
      {2, 101, std::nullopt, kTick, "+2  PnL \u2014", "#e3b341"},
      {-1, 98.75, 101, kTick, "-1  PnL -$50 (-4 ticks)", "#ff3b3b"},
      {-3, 99, 99.5, kTick, "-3  PnL +$75 (+2 ticks)", "#3ddc6f"},
      {2, 100, 100.25, kTick, "+2  PnL +$0 (+0 ticks)", "#e3b341"},
      {2, 101.125, 101.25, 0, "+2  PnL +$113 (+2.25 pts)", "#3ddc6f"},
      {2, 99.5, 99.75, 0, "+2  PnL -$50 (-1 pts)", "#ff3b3b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.badge);
    State state{.position = c.position, .bid = c.bid, .ask = c.ask, .tick = c.tick};
    const std::vector<TradingLine> lines = state.Build();
    ASSERT_FALSE(lines.empty());
    const TradingLine& line = lines.front();
    EXPECT_TRUE(line.IsPosition());
    EXPECT_EQ(line.Label, "Posici\u00f3n");
    EXPECT_EQ(line.Price, 100);
    EXPECT_EQ(line.Badge, c.badge);
    EXPECT_EQ(line.Color, c.color);
    EXPECT_FALSE(line.Dashed);
    EXPECT_TRUE(line.Closable);
    EXPECT_FALSE(line.Movable());
  }
}

TEST_F(TradingLinesTest, OrderLines) {
  // The average stays at its default of 100. The limit at 102 therefore earns 2 * 1 * 50 = 100, or
  // 2 / 0.25 = 8 ticks, and the stop at 100 lands exactly on break even.
  const State state{.position = 2,
                    .orders = {Order(11, Side::Sell, OrderKind::Limit, 102, 1),
                               Order(12, Side::Sell, OrderKind::Stop, 100, 2),
                               Order(13, Side::Buy, OrderKind::Market, 0, 1),
                               Order(14, Side::Buy, OrderKind::Limit, 99, 1, false, true)}};
  const std::vector<TradingLine> lines = state.Build();
  ASSERT_EQ(lines.size(), 4u);  // position, target, stop, external buy; no market order
  const TradingLine& target = lines[1];
  EXPECT_EQ(target.Label, "Sell limit 1 @ 102");
  EXPECT_EQ(target.Badge, "Objetivo +$100 (+8 ticks)");
  EXPECT_EQ(target.Color, "#3ddc6f");
  EXPECT_TRUE(target.Dashed);
  EXPECT_TRUE(target.Closable);
  EXPECT_EQ(target.CancelOrderId, 11);
  EXPECT_EQ(target.Key(), 11);
  EXPECT_EQ(target.Chips, std::nullopt);
  EXPECT_EQ(lines[2].Badge, "Break even");
  EXPECT_EQ(lines[2].Color, "#ff3b3b");
  const TradingLine& external = lines[3];
  // An external order still carries its id in CancelOrderId; only Closable tells that the line
  // offers no way to close it.
  EXPECT_EQ(external.CancelOrderId, 14);
  EXPECT_FALSE(external.Closable);
  EXPECT_EQ(external.Color, "#2ea67a");
  EXPECT_EQ(external.Badge, std::nullopt);  // adds to the long: nothing to measure
}

TEST_F(TradingLinesTest, MovedOrderIsDrawnAtItsProvisionalPrice) {
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  // Only order 21 has a provisional price, keyed by its positive order id. Its price, label and
  // badge all follow 99.25: the distance to the entry at 100 is -0.75, so -0.75 * 50 = -37.5 is
  // shown as -$38, and -0.75 / 0.25 gives -3 ticks.
  State state{.position = 0,
              .orders = {Order(21, Side::Sell, OrderKind::Stop, 99.5, 1),
                         Order(22, Side::Buy, OrderKind::Limit, 100, 1)},
              .provisional = {{21, 99.25}}};
  const std::vector<TradingLine> lines = state.Build();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Price, 99.25);
  EXPECT_EQ(lines[0].Label, "Sell stop 1 @ 99.25");
  EXPECT_EQ(lines[0].Color, "#d6584f");
  // A flat stop measures against the limit entry it protects.
  EXPECT_EQ(lines[0].Badge, "Riesgo -$38 (-3 ticks)");
  EXPECT_EQ(lines[1].Label, "Buy limit 1 @ 100");
  EXPECT_EQ(lines[1].Badge, std::nullopt);
}

TEST_F(TradingLinesTest, PlanChipsTurnIntoLegLinesWhenDragged) {
  State state{.orders = {Order(7, Side::Buy, OrderKind::Limit, 100, 1)}};
  // The plan has a stop at 98 and a target at 104 but no break-even price. The two priced legs
  // become lines at once, while the missing one is offered as a chip on the entry order's line.
  state.plans.emplace(7, Bracket(Side::Buy, 1, 98, 104, OrderKind::Limit, 100, std::nullopt, 0));
  std::vector<TradingLine> lines = state.Build();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Chips, (Chips{{"BE", -73, "#e3b341"}}));
  EXPECT_EQ(lines[1].Label, "SL");
  EXPECT_EQ(lines[1].Badge, "Riesgo -$100 (-8 ticks)");
  EXPECT_EQ(lines[1].Color, "#ff3b3b");
  // A leg's key is negative, so it can't collide with an order id. It is -(order id * 10 + leg),
  // with 1 for SL, 2 for TP and 3 for BE: order 7 gives -71, -72 and -73.
  EXPECT_EQ(lines[1].Key(), -71);
  EXPECT_TRUE(lines[1].Closable);
  EXPECT_TRUE(lines[1].IsPlanLeg());
  EXPECT_EQ(lines[2].Label, "TP");
  EXPECT_EQ(lines[2].Badge, "Objetivo +$200 (+16 ticks)");

  // A provisional price under a chip's id is what turns the chip into a line. The chip list then
  // becomes empty but still has a value, unlike the missing list on a line that can't carry chips.
  state.provisional[-73] = 101;
  lines = state.Build();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Chips, Chips{});
  const TradingLine& be = lines[3];
  EXPECT_EQ(be.Price, 101);
  EXPECT_EQ(be.Label, "BE");
  EXPECT_EQ(be.Color, "#e3b341");
  EXPECT_EQ(be.Badge, "PnL +$50 (+4 ticks)");
  EXPECT_EQ(be.PlanOrderId, 7);
  EXPECT_EQ(be.PlanLeg, "BE");
  EXPECT_EQ(be.Key(), -73);

  // A dragged leg wins over the plan's own price.
  state.provisional[-71] = 97;
  // The temporary vector lives until the end of the full expression, long enough to read the
  // badge. From the entry at 100 to 97 is -3 points, hence -150 and -12 ticks.
  EXPECT_EQ(LineWithKey(state.Build(), -71)->Badge, "Riesgo -$150 (-12 ticks)");
}

TEST_F(TradingLinesTest, LegIdsOfLargeOrderIdsKeepTheirValue) {
  // Ten times this id plus the leg number is 3,000,000,001, above the 32-bit maximum of
  // 2,147,483,647. Leg ids must therefore be computed and stored in 64 bits, or they would wrap
  // and point at another line.
  const int32_t id = 300'000'000;
  State state{.orders = {Order(id, Side::Sell, OrderKind::Limit, 100, 1)}};
  state.plans.emplace(id, Bracket(Side::Sell, 1, std::nullopt, std::nullopt, OrderKind::Limit, 100,
                                  std::nullopt, 0));
  // Places the SL leg, so only BE and TP remain as chips. The entry is a sell at 100, so a stop at
  // 101 loses 1 point: -50 and -4 ticks.
  state.provisional[-3'000'000'001] = 101;
  const std::vector<TradingLine> lines = state.Build();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Chips,
            (Chips{{"BE", -3'000'000'003, "#e3b341"}, {"TP", -3'000'000'002, "#3ddc6f"}}));
  EXPECT_EQ(lines[1].Key(), -3'000'000'001);
  EXPECT_EQ(lines[1].Badge, "Riesgo -$50 (-4 ticks)");
}

TEST_F(TradingLinesTest, PositionChipsAndLegs) {
  // The position's own legs use order id 0 in the same key scheme, giving -1 for SL, -2 for TP and
  // -3 for BE.
  State state{.position = 2};
  std::vector<TradingLine> lines = state.Build();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Chips,
            (Chips{{"BE", -3, "#e3b341"}, {"TP", -2, "#3ddc6f"}, {"SL", -1, "#ff3b3b"}}));

  // The user is placing the stop and the break-even of the position.
  state.provisional = {{-1, 99}, {-3, 100.5}};
  lines = state.Build();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Chips, (Chips{{"TP", -2, "#3ddc6f"}}));
  EXPECT_EQ(lines[1].Label, "SL");
  // Money covers both contracts, -1 * 2 * 50 = -100, while the tick count stays per contract. A
  // leg that is still being placed can't be closed.
  EXPECT_EQ(lines[1].Badge, "Riesgo -$100 (-4 ticks)");
  EXPECT_FALSE(lines[1].Closable);
  EXPECT_EQ(lines[1].PlanOrderId, 0);
  EXPECT_EQ(lines[2].Badge, "Stop a BE \u00b7 PnL +$50 (+2 ticks)");
  EXPECT_FALSE(lines[2].Closable);

  // An armed watch: no "BE" chip, and its line can be removed.
  state.provisional.clear();
  state.watch = BreakEvenWatch{Side::Buy, 101, 2, false};
  // The resting sell stop takes the place of the SL chip, so TP is the only leg still on offer. It
  // also adds its own line at index 1, which moves the break-even line to index 2.
  state.orders = {Order(3, Side::Sell, OrderKind::Stop, 98, 2)};
  lines = state.Build();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Chips, (Chips{{"TP", -2, "#3ddc6f"}}));
  EXPECT_EQ(lines[2].Price, 101);
  EXPECT_EQ(lines[2].Label, "BE");
  // The first "+2 ticks" comes from the watch itself, and the second count is the distance from
  // the average of 100 to 101.
  EXPECT_EQ(lines[2].Badge, "Stop a BE +2 ticks \u00b7 PnL +$100 (+4 ticks)");
  EXPECT_TRUE(lines[2].Closable);
  EXPECT_EQ(lines[2].Key(), -3);
}

TEST_F(TradingLinesTest, FlatAccountHasNoPositionLines) {
  // Both the provisional legs and the watch belong to a position, so with none open they draw
  // nothing. The second call shows that null maps and missing quotes are accepted as well.
  const State state{.position = 0,
                    .provisional = {{-1, 99}, {-3, 101}},
                    .watch = BreakEvenWatch{Side::Buy, 101, 2, false}};
  EXPECT_TRUE(state.Build().empty());
  EXPECT_TRUE(TradingLines::Build(0, 0, {}, kPointValue, std::nullopt, std::nullopt, nullptr,
                                  nullptr, std::nullopt, kTick)
                  .empty());
}

TEST_F(TradingLinesTest, BadgesHideAmounts) {
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  Money::SetHidden(true);
  const State state{.position = 2, .orders = {Order(11, Side::Sell, OrderKind::Limit, 102.5, 1)}};
  const std::vector<TradingLine> lines = state.Build();
  ASSERT_EQ(lines.size(), 2u);
  // Only the money is masked. Ticks and prices stay readable, and the sign of the amount
  // disappears along with it.
  EXPECT_EQ(lines[0].Badge, "+2  PnL \u2022\u2022\u2022\u2022 (+4 ticks)");
  EXPECT_EQ(lines[1].Label, "Sell limit 1 @ 102,5");
  EXPECT_EQ(lines[1].Badge, "Objetivo \u2022\u2022\u2022\u2022 (+10 ticks)");
}

TEST(TradingLineTest, BadgeTexts) {
  EXPECT_EQ(TradingLines::SignedTicks(2.5), "+2.5 ticks");
  EXPECT_EQ(TradingLines::SignedTicks(-3.26), "-3.3 ticks");
  // Points are divided by quantity and then by tick: 4 / 2 / 0.25 = 8. A quantity of 0 counts as
  // one contract, giving 16, and a tick of 0 leaves the suffix out instead of dividing by it.
  EXPECT_EQ(TradingLines::TicksSuffix(4, 2, 0.25), " (+8 ticks)");
  EXPECT_EQ(TradingLines::TicksSuffix(4, 0, 0.25), " (+16 ticks)");
  EXPECT_EQ(TradingLines::TicksSuffix(4, 2, 0), "");
  // 0.004 still reads as break even, whereas -0.005 is already a loss. The minus sign survives
  // even though both figures round to zero.
  EXPECT_EQ(TradingLines::OutcomeBadge(0.004, 0, 1, 0.25), "Break even");
  EXPECT_EQ(TradingLines::OutcomeBadge(-0.005, -0.0001, 1, 0.25), "Riesgo -$0 (-0 ticks)");
}

TEST(TradingLineTest, ValueEqualityAndText) {
  TradingLine line{.Price = 101,
                   .Label = "BE",
                   .Color = "#e3b341",
                   .Dashed = true,
                   .Closable = true,
                   .PlanOrderId = 7,
                   .PlanLeg = "BE",
                   .Chips = Chips{{"TP", -72, "#3ddc6f"}}};
  // The copy owns its chips, so changing one in the copy must leave the original untouched and
  // make the two unequal.
  TradingLine same = line;
  EXPECT_EQ(line, same);
  same.Chips->front().LineId = -71;
  EXPECT_NE(line, same);
  EXPECT_EQ(ToString(line),
            "TradingLine { Price = 101, Label = BE, Color = #e3b341, Dashed = True, Badge = , "
            "Closable = True, CancelOrderId = , PlanOrderId = 7, PlanLeg = BE, Chips = "
            "[TradingChip { Leg = TP, LineId = -72, Color = #3ddc6f }] }");
  // NaN never equals itself under the built-in comparison, so two lines without a usable price
  // match only because TradingLine's equality treats NaN as equal to NaN.
  line.Price = same.Price = std::numeric_limits<double>::quiet_NaN();
  same.Chips = line.Chips;
  EXPECT_EQ(line, same);
}

}  // namespace
}  // namespace vc::core
