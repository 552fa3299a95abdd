/*
 * Covers a single drawing as a value: the price and distance its alarm uses, changed copies,
 * equality and its text form, then the comparison of overlays and the edits a user can make.
 * WithPoints and Apply return new drawings and leave the one they were given as it was, which lets
 * a test reuse one drawing for several calls. Identity matters throughout: two drawings are equal
 * only if they share the same point list, and two overlays only if they share the same drawing
 * list.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/drawings/Drawing.h"
#include "core/drawings/DrawingEdits.h"
#include "core/drawings/DrawingsOverlay.h"

namespace vc::core {
namespace {

// Returns a plain value, not a shared pointer, so a test can still set members before using it.
Drawing Make(DrawingKind kind, std::vector<DrawingPoint> points) {
  Drawing drawing;
  drawing.Kind = kind;
  drawing.Points = MakePointList(std::move(points));
  return drawing;
}

TEST(DrawingTest, AlarmPriceAndDistance) {
  const Drawing line = Make(DrawingKind::HorizontalLine, {{100, 5000}});
  // The time argument, 999, has no effect on a horizontal line.
  EXPECT_EQ(line.AlarmPrice(999), 5000);
  EXPECT_EQ(line.AlarmDistance(5002.5, 999), 2.5);
  // The distance has no sign: 4990 lies below the line and still gives 10.
  EXPECT_EQ(Make(DrawingKind::HorizontalRay, {{100, 5000}}).AlarmDistance(4990, 0), 10);

  // A trend line extends without limit on both sides.
  const Drawing trend = Make(DrawingKind::TrendLine, {{100, 10}, {200, 20}});
  // The slope is 10 / 100 = 0.1 per unit of time, so time 400 gives 10 + 300 * 0.1 = 40.
  EXPECT_EQ(trend.AlarmPrice(150), 15);
  EXPECT_EQ(trend.AlarmPrice(400), 40);
  EXPECT_EQ(trend.AlarmPrice(0), 0);
  // Measured at the given time: the line is at 15 there, and 12 is 3 away.
  EXPECT_EQ(trend.AlarmDistance(12, 150), 3);
  // Both points at one time: point 0's price.
  const Drawing upright = Make(DrawingKind::TrendLine, {{100, 10}, {100, 20}});
  // The slope would divide by a time difference of 0, so the first price stands for all times.
  EXPECT_EQ(upright.AlarmPrice(500), 10);
  EXPECT_EQ(upright.AlarmDistance(13, 500), 3);

  // A rectangle measures to its price band.
  const Drawing box = Make(DrawingKind::Rectangle, {{0, 110}, {60, 100}});
  // A band has no single price, yet it has a distance: 0 inside at 104, 2 above at 112, 3 below at
  // 97.
  EXPECT_EQ(box.AlarmPrice(30), std::nullopt);
  EXPECT_EQ(box.AlarmDistance(104, 0), 0);
  EXPECT_EQ(box.AlarmDistance(112, 0), 2);
  EXPECT_EQ(box.AlarmDistance(97, 0), 3);

  // A kind without an alarm gives no value, and neither does a drawing with too few points, whose
  // missing points must not be read.
  EXPECT_EQ(Make(DrawingKind::FibRetracement, {{0, 1}, {1, 2}}).AlarmDistance(1, 0), std::nullopt);
  EXPECT_EQ(Make(DrawingKind::HorizontalLine, {}).AlarmPrice(0), std::nullopt);
  EXPECT_EQ(Make(DrawingKind::Rectangle, {{0, 1}}).AlarmDistance(1, 0), std::nullopt);
}

TEST(DrawingTest, WithPointsNormalisesAndReArms) {
  Drawing fired = Make(DrawingKind::Long, {{0, 50}, {60, 48}, {120, 55}});
  fired.AlarmFired = true;
  fired.Text = "x";
  fired.Locked = true;
  const DrawingPointList moved = MakePointList({{10, 50}, {70, 48}, {130, 56}});
  // Three things happen to the copy: the target's time 130 becomes the stop's 70, the fired mark
  // is cleared so that the alarm can go off again at the new place, and the other members carry
  // over.
  const DrawingPtr result = fired.WithPoints(moved);
  EXPECT_EQ(*result->Points, (std::vector<DrawingPoint>{{10, 50}, {70, 48}, {70, 56}}));
  EXPECT_FALSE(result->AlarmFired);
  EXPECT_EQ(result->Text, "x");
  EXPECT_TRUE(result->Locked);
  EXPECT_TRUE(fired.AlarmFired);  // the original is unchanged

  const Drawing line = Make(DrawingKind::TrendLine, {{0, 1}, {1, 2}});
  // Nothing needs normalising here, so the handles themselves are equal, not just the points.
  EXPECT_EQ(line.WithPoints(moved)->Points, moved);  // other kinds keep the list itself
}

TEST(DrawingTest, EqualityComparesThePointListByIdentity) {
  const Drawing a = Make(DrawingKind::TrendLine, {{0, 1}, {1, 2}});
  // Copying a drawing copies the handle, so both share one list and compare equal.
  Drawing b = a;
  EXPECT_EQ(a, b);
  b.Points = MakePointList(*a.Points);  // equal points in a separate list
  EXPECT_NE(a, b);
  // Reset before each change, so that each inequality comes from one member alone.
  b = a;
  b.Style.Color = "#F2CC60";
  EXPECT_NE(a, b);
  b = a;
  b.Text = "a";
  EXPECT_NE(a, b);
  // The two Supports values are derived from the kind but belong to the text all the same; an
  // empty Text leaves nothing before its comma.
  EXPECT_EQ(ToString(Make(DrawingKind::HorizontalLine, {{1, 2.5}})),
            "Drawing { Kind = HorizontalLine, Points = [DrawingPoint { Time = 1, Price = 2.5 }], "
            "Style = DrawingStyle { Color = #f2cc60, Width = 1.5, LineStyle = Solid, "
            "TextColor = #ffffff }, Alarm = True, AlarmFired = False, Text = , Locked = False, "
            "SupportsText = True, SupportsAlarm = True }");
}

TEST(DrawingTest, PointsTreatNotANumberAsEqual) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // By the floating-point rules NaN differs from itself, so a plain comparison would make a point
  // unequal to its own copy.
  EXPECT_EQ((DrawingPoint{nan, 1}), (DrawingPoint{nan, 1}));
  EXPECT_NE((DrawingPoint{nan, 1}), (DrawingPoint{0, 1}));
  EXPECT_EQ(ToString(DrawingPoint{1.5, 6800.25}), "DrawingPoint { Time = 1.5, Price = 6800.25 }");
}

TEST(DrawingsOverlayTest, ListByIdentitySelectionByValue) {
  const auto drawing = std::make_shared<const Drawing>(Make(DrawingKind::HorizontalLine, {{0, 1}}));
  const DrawingList list = std::make_shared<const std::vector<DrawingPtr>>(1, drawing);
  const DrawingsOverlay overlay{list, drawing, nullptr, nullptr};
  // The same selection rebuilt as another object is the same frame.
  EXPECT_EQ(overlay,
            (DrawingsOverlay{list, std::make_shared<const Drawing>(*drawing), nullptr, nullptr}));
  // Losing the selection makes a different frame, even with the same list.
  EXPECT_NE(overlay, (DrawingsOverlay{list, nullptr, nullptr, nullptr}));
  // The copied list holds the very same drawings and still counts as different. A change made
  // inside an existing list would therefore go unnoticed; it has to arrive as a new list.
  EXPECT_NE(overlay, (DrawingsOverlay{std::make_shared<const std::vector<DrawingPtr>>(*list),
                                      drawing, nullptr, nullptr}));
  EXPECT_NE(overlay,
            (DrawingsOverlay{list, drawing, drawing->WithPoints(drawing->Points), nullptr}));
}

TEST(DrawingEditsTest, ClampWidthAndNormalizeColor) {
  EXPECT_EQ(DrawingEdits::ClampWidth(0.5), 1);
  EXPECT_EQ(DrawingEdits::ClampWidth(3.5), 3.5);
  EXPECT_EQ(DrawingEdits::ClampWidth(9), 8);
  // Outer white space and the leading # signs go, the digits turn to lower case, and one # is put
  // back.
  EXPECT_EQ(DrawingEdits::NormalizeColor(" ##A1B2C3 "), "#a1b2c3");
  EXPECT_EQ(DrawingEdits::NormalizeColor("1f6feb"), "#1f6feb");
  EXPECT_EQ(DrawingEdits::NormalizeColor("\t#00FF00\n"), "#00ff00");
  // The three-digit short form is refused, not expanded.
  EXPECT_EQ(DrawingEdits::NormalizeColor("abc"), std::nullopt);
  EXPECT_EQ(DrawingEdits::NormalizeColor("12345g"), std::nullopt);
  EXPECT_EQ(DrawingEdits::NormalizeColor("1234567"), std::nullopt);
  // Only outer white space is stripped; the inner space makes one of the six characters no hex
  // digit.
  EXPECT_EQ(DrawingEdits::NormalizeColor("#12 456"), std::nullopt);
  EXPECT_EQ(DrawingEdits::NormalizeColor(""), std::nullopt);
  // Six letters, but none is a hex digit, and in UTF-8 they take twelve bytes.
  EXPECT_EQ(DrawingEdits::NormalizeColor("ññññññ"), std::nullopt);
}

TEST(DrawingEditsTest, ApplyEditsOnlyWhatTheKindSupports) {
  // Width 12 is over the limit, so the results below show 8.
  const DrawingStyle style{"#112233", 12, DrawingLineStyle::Dotted, "#445566"};

  Drawing fib = Make(DrawingKind::FibRetracement, {{0, 1}, {1, 2}});
  fib.Alarm = false;
  fib.AlarmFired = true;
  const DrawingPtr edited_fib = DrawingEdits::Apply(fib, style, "texto", true);
  // The style applies to this kind too, but text and alarm do not: "texto" and true are ignored,
  // and both alarm members stay as they were.
  EXPECT_EQ(edited_fib->Style, (DrawingStyle{"#112233", 8, DrawingLineStyle::Dotted, "#445566"}));
  EXPECT_EQ(edited_fib->Text, "");
  EXPECT_FALSE(edited_fib->Alarm);
  EXPECT_TRUE(edited_fib->AlarmFired);
  EXPECT_EQ(edited_fib->Points, fib.Points);

  // Re-arming clears the fired mark; switching off keeps it; staying on keeps it.
  Drawing line = Make(DrawingKind::HorizontalLine, {{0, 1}});
  line.Alarm = false;
  line.AlarmFired = true;
  // Off to on is the one change that clears the mark.
  const DrawingPtr rearmed = DrawingEdits::Apply(line, style, "", true);
  EXPECT_TRUE(rearmed->Alarm);
  EXPECT_FALSE(rearmed->AlarmFired);
  // AlarmFired is still true here, because the call above changed only its copy.
  line.Alarm = true;
  const DrawingPtr switched_off = DrawingEdits::Apply(line, style, "", false);
  EXPECT_FALSE(switched_off->Alarm);
  EXPECT_TRUE(switched_off->AlarmFired);
  EXPECT_TRUE(DrawingEdits::Apply(line, style, "", true)->AlarmFired);

  // Text: trimmed, then cut to 60 characters (not bytes).
  EXPECT_EQ(DrawingEdits::Apply(line, style, "  soporte  ", true)->Text, "soporte");
  EXPECT_EQ(DrawingEdits::Apply(line, style, std::string(80, 'a'), true)->Text,
            std::string(60, 'a'));
  std::string spanish;
  for (int i = 0; i < 80; ++i) spanish += "ñ";
  // Each ñ takes two bytes in UTF-8, so 60 characters are 120 bytes.
  EXPECT_EQ(DrawingEdits::Apply(line, style, spanish, true)->Text, spanish.substr(0, 120));
  // A character outside the basic plane counts twice and is not split.
  EXPECT_EQ(DrawingEdits::Apply(line, style, std::string(59, 'a') + "\U0001F600", true)->Text,
            std::string(59, 'a'));
}

}  // namespace
}  // namespace vc::core
