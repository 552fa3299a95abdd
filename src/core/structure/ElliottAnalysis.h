#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/structure/ElliottPivot.h"

namespace vc::core {

enum class ElliottKind : int32_t {
  Impulse = 0,     // five waves that keep the rules
  Correction = 1,  // the A-B-C after an impulse
  InProgress = 2,  // the impulse still forming at the right edge
};

// "Impulse", "Correction" or "InProgress".
std::string_view ToString(ElliottKind kind);

// One labelled point of a wave count.
struct ElliottPoint {
  ElliottPivot Pivot;
  std::string Text;      // the wave's label; empty for the point a count starts from
  bool Running = false;  // the unconfirmed extreme at the right edge

  bool operator==(const ElliottPoint&) const = default;
};

std::string ToString(const ElliottPoint& point);

// The points of one impulse, correction or count in progress, oldest first.
struct ElliottGroup {
  ElliottKind Kind = ElliottKind::Impulse;
  std::vector<ElliottPoint> Points;

  bool operator==(const ElliottGroup&) const = default;
};

std::string ToString(const ElliottGroup& group);

// The wave count of a candle list: its groups in the order found, and the text of the wave in
// progress with the pivot its badge belongs to.
struct ElliottAnalysis {
  std::vector<ElliottGroup> Groups;
  std::optional<std::string> Status;
  std::optional<ElliottPivot> StatusPivot;

  bool operator==(const ElliottAnalysis&) const = default;
};

std::string ToString(const ElliottAnalysis& analysis);

}  // namespace vc::core
