#pragma once

#include <array>
#include <string_view>

namespace vc::core {

// The kinds of chart drawing. The numbers are stored and shown in order, so they never change.
enum class DrawingKind {
  HorizontalLine = 0,
  HorizontalRay = 1,
  TrendLine = 2,
  FibRetracement = 3,
  FibExtension = 4,
  Rectangle = 5,
  Long = 6,   // long position with risk and reward
  Short = 7,  // short position with risk and reward
};

struct DrawingKinds {
  // Every kind, in the order of their numbers.
  static constexpr std::array<DrawingKind, 8> All = {
      DrawingKind::HorizontalLine, DrawingKind::HorizontalRay, DrawingKind::TrendLine,
      DrawingKind::FibRetracement, DrawingKind::FibExtension,  DrawingKind::Rectangle,
      DrawingKind::Long,           DrawingKind::Short,
  };

  // The Spanish label; "Rectángulo" for a value outside the table.
  static std::string_view Label(DrawingKind kind);
  // The member name ("FibRetracement"); "Rectangle" for a value outside the table.
  static std::string_view Name(DrawingKind kind);
};

}  // namespace vc::core
