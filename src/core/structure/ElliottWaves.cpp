/*
 * Turns a list of alternating pivots into labelled wave groups for drawing. Walk moves a start
 * index s along the pivots: the two Confirmed methods say how far the rules hold from there, and
 * the two Group methods copy the matching pivots out with their labels. It ends in
 * PendingCorrection when the pivots run out inside a correction, otherwise in InProgressImpulse,
 * and either may add the running leg and a status text. The group list is moved from step to step,
 * so finished cycles come first in the result. Price rules go through Oriented, which lets one set
 * of comparisons serve rising and falling counts.
 */
#include "core/structure/ElliottWaves.h"

#include <algorithm>
#include <string>

namespace vc::core {
namespace {

// The prices of a count starting at pivot s, turned so that the count reads as a rising one.
class Oriented {
 public:
  // Indexes pivots[s] at once, so s must already be known to be in range; both callers check it
  // through Available first. A start at a high negates the prices: a fall from 100 to 90 reads as
  // -100 to -90, a rise of 10.
  Oriented(std::span<const ElliottPivot> pivots, int32_t s)
      : pivots_(pivots), s_(s), sign_(pivots[static_cast<size_t>(s)].IsHigh ? -1.0 : 1.0) {}

  // k counts from s and is not checked against the end. The results serve for comparisons and
  // differences, not as prices to show.
  double operator()(int32_t k) const { return sign_ * pivots_[static_cast<size_t>(s_ + k)].Price; }

 private:
  std::span<const ElliottPivot> pivots_;
  int32_t s_;
  double sign_;
};

// Pivots after s that exist, at most `wanted`.
int32_t Available(std::span<const ElliottPivot> pivots, int32_t s, int32_t wanted) {
  // A start outside the list gives 0, which callers take as their signal to stop before indexing.
  // With 6 pivots, s = 2 and wanted = 5, the result is min(3, 5) = 3.
  if (s < 0 || static_cast<size_t>(s) >= pivots.size()) return 0;
  return std::max(0, std::min(static_cast<int32_t>(pivots.size()) - s - 1, wanted));
}

}  // namespace

// Checks the waves in order and stops at the first that fails, so the result is an unbroken run
// from wave 1. Prices 100, 110, 105, 120, 112, 125 give 5; with 109 in place of 112, wave 4 dips
// below wave 1's top of 110 and the result is 3.
int32_t ElliottWaves::ConfirmedImpulseWaves(std::span<const ElliottPivot> pivots, int32_t s) {
  const int32_t available = Available(pivots, s, ImpulseWaveCount);
  if (available == 0) return 0;
  const Oriented v(pivots, s);
  // Wave n reads no pivot beyond v(n), so bounding the loop by `available` keeps each read inside
  // the list. The comparisons are strict, except that wave 3 may equal wave 1 in length.
  const auto wave_kept = [&v](int32_t wave) {
    switch (wave) {
      case 1:
        return v(1) > v(0);
      case 2:
        return v(2) < v(1) && v(2) > v(0);
      case 3:
        return v(3) > v(1) && v(3) - v(2) >= v(1) - v(0);
      case 4:
        return v(4) < v(3) && v(4) > v(1);
      default:
        return v(5) > v(3);
    }
  };
  for (int32_t wave = 1; wave <= available; ++wave) {
    if (!wave_kept(wave)) return wave - 1;
  }
  return available;
}

ElliottWaves::CorrectionCount ElliottWaves::ConfirmedCorrectionLetters(
    std::span<const ElliottPivot> pivots, int32_t s) {
  // Needs the five pivots after s to exist but does not recheck the impulse rules; Walk has done
  // so before calling. Too few pivots give zero letters, not broken.
  if (Available(pivots, s, ImpulseWaveCount) < ImpulseWaveCount) return {};
  const int32_t top = s + ImpulseWaveCount;
  const int32_t available = Available(pivots, top, CorrectionWaveCount);
  // Oriented from the impulse's start, not from its top: the top is a pivot of the opposite side
  // and would flip the sign of each rule.
  const Oriented v(pivots, s);
  const auto letter_kept = [&](int32_t letter) {
    const double start = v(0);
    const double impulse_top = v(5);
    switch (letter) {
      case 1:
        return impulse_top > v(6) && v(6) > start;
      case 2:
        return v(7) > v(6) && v(7) < impulse_top;
      default:
        return v(8) < v(6) && v(8) > start;
    }
  };
  for (int32_t letter = 1; letter <= available; ++letter) {
    // Broken separates a rule that failed from pivots that ran out. With start 100 and top 125, A
    // 115 and B 126 give {1, true}, while A 115 as the last pivot gives {1, false}.
    if (!letter_kept(letter)) return {letter - 1, true};
  }
  return {available, false};
}

ElliottGroup ElliottWaves::ImpulseGroup(std::span<const ElliottPivot> pivots, int32_t s,
                                        ElliottKind kind, int32_t count) {
  ElliottGroup group{kind, {}};
  if (s < 0 || static_cast<size_t>(s) >= pivots.size()) return group;
  // Clips the request to the pivots that exist, so the group may hold fewer waves than asked for.
  // A start out of range has already returned a group without points.
  count = std::min(count, Available(pivots, s, count));
  group.Points.push_back({pivots[static_cast<size_t>(s)], "", false});
  for (int32_t wave = 1; wave <= count; ++wave) {
    group.Points.push_back({pivots[static_cast<size_t>(s + wave)], std::to_string(wave), false});
  }
  return group;
}

ElliottGroup ElliottWaves::CorrectionGroup(std::span<const ElliottPivot> pivots, int32_t s,
                                           int32_t count) {
  ElliottGroup group{ElliottKind::Correction, {}};
  if (Available(pivots, s, ImpulseWaveCount) < ImpulseWaveCount) return group;
  const int32_t top = s + ImpulseWaveCount;
  // The cap at three letters also bounds the index into CorrectionLetters below.
  count = std::min(count, Available(pivots, top, CorrectionWaveCount));
  group.Points.push_back({pivots[static_cast<size_t>(top)], "", false});
  for (int32_t letter = 1; letter <= count; ++letter) {
    group.Points.push_back({pivots[static_cast<size_t>(top + letter)],
                            std::string(CorrectionLetters[static_cast<size_t>(letter - 1)]),
                            false});
  }
  return group;
}

bool ElliottWaves::TryExtendWithRunningLeg(std::vector<ElliottPoint>& points,
                                           const ElliottPivot& last,
                                           const std::optional<ElliottPivot>& running,
                                           bool expect_high, bool enabled) {
  if (!enabled || !running || last.Index >= running->Index || running->IsHigh != expect_high) {
    return false;
  }
  // `last` may refer to an element of `points`, as it does from PendingCorrection, and this push
  // can move the elements, so `last` must not be read after it.
  points.push_back({*running, "", true});
  return true;
}

ElliottAnalysis ElliottWaves::PendingCorrection(std::vector<ElliottGroup> groups,
                                                std::span<const ElliottPivot> pivots, int32_t s,
                                                int32_t count,
                                                const std::optional<ElliottPivot>& running,
                                                bool show_in_progress) {
  ElliottGroup group = CorrectionGroup(pivots, s, count);
  std::optional<std::string> status;
  // The letters the group holds: `count`, unless the pivots end before.
  const size_t letters = group.Points.empty() ? 0 : group.Points.size() - 1;
  // Walk passes a count that was not broken, so the group's last point is the last confirmed pivot
  // and the running leg can follow it directly.
  if (!group.Points.empty() && letters < CorrectionLetters.size()) {
    // For a rising impulse A and C end at lows and B at a high.
    const bool expect_high = (letters % 2 == 1) == !pivots[static_cast<size_t>(s)].IsHigh;
    if (TryExtendWithRunningLeg(group.Points, group.Points.back().Pivot, running, expect_high,
                                show_in_progress)) {
      // The letters are indexed from 0, so the number already held picks the next one: with A
      // confirmed, letters is 1 and the text names B.
      status = "Corrección: onda " + std::string(CorrectionLetters[letters]) + " en curso";
    }
  }
  // A group holding just the wave-5 pivot has no line to draw and is dropped.
  if (group.Points.size() > 1) groups.push_back(std::move(group));
  return ElliottAnalysis{std::move(groups), status, status ? running : std::nullopt};
}

ElliottAnalysis ElliottWaves::InProgressImpulse(std::vector<ElliottGroup> groups,
                                                std::span<const ElliottPivot> pivots, int32_t from,
                                                int32_t last_cycle_end,
                                                const std::optional<ElliottPivot>& running,
                                                bool show_in_progress) {
  const auto count = static_cast<int32_t>(pivots.size());
  std::optional<int32_t> best;
  int32_t best_waves = -1;
  for (int32_t a = std::max(from, 0); a < count; ++a) {
    const int32_t waves = ConfirmedImpulseWaves(pivots, a);
    // The last confirmed wave must end on the last pivot: with 8 pivots, a = 4 and 3 waves, 4 + 3
    // + 1 = 8. A later start that also reaches it has fewer waves, so the earliest match is the
    // longest.
    const bool reaches_last = a + waves + 1 == count;
    // Right after a complete cycle even 0 waves are enough, so wave 1 can be announced from the C
    // pivot. last_cycle_end is -1 without a cycle and then matches no start.
    const bool enough = waves >= MinimumWavesWithoutPriorCycle || a == last_cycle_end;
    if (reaches_last && waves < ImpulseWaveCount && enough && waves > best_waves) {
      best = a;
      best_waves = waves;
    }
  }
  if (!best || !show_in_progress) return ElliottAnalysis{std::move(groups), {}, {}};
  ElliottGroup group = ImpulseGroup(pivots, *best, ElliottKind::InProgress, best_waves);
  // For a rising impulse the odd waves end at highs.
  const bool expect_high = (best_waves % 2 == 0) == !pivots[static_cast<size_t>(*best)].IsHigh;
  std::optional<std::string> status;
  // Passes true because show_in_progress was tested above. The group is kept whether or not the
  // leg is added, but the status and running pivot are returned just when it is.
  if (TryExtendWithRunningLeg(group.Points, pivots[static_cast<size_t>(*best + best_waves)],
                              running, expect_high, true)) {
    status = "Onda " + std::to_string(best_waves + 1) + " en curso";
  }
  groups.push_back(std::move(group));
  return ElliottAnalysis{std::move(groups), status, status ? running : std::nullopt};
}

ElliottAnalysis ElliottWaves::Walk(std::span<const ElliottPivot> pivots,
                                   const std::optional<ElliottPivot>& running,
                                   bool show_in_progress) {
  std::vector<ElliottGroup> groups;
  const auto count = static_cast<int32_t>(pivots.size());
  int32_t s = 0;
  int32_t last_cycle_end = -1;
  // Runs while pivot s + 5 exists, the least a whole impulse needs. Each pass moves s forward or
  // returns.
  while (s + ImpulseWaveCount < count) {
    if (ConfirmedImpulseWaves(pivots, s) < ImpulseWaveCount) {
      s += 1;
      continue;
    }
    groups.push_back(ImpulseGroup(pivots, s, ElliottKind::Impulse, ImpulseWaveCount));
    const CorrectionCount correction = ConfirmedCorrectionLetters(pivots, s);
    if (correction.Broken) {
      // The impulse stays in the result, and its wave-5 pivot may start a mirrored count.
      // last_cycle_end is left alone, since no cycle was completed.
      s += ImpulseWaveCount;
      continue;
    }
    if (correction.Letters < CorrectionWaveCount) {
      return PendingCorrection(std::move(groups), pivots, s, correction.Letters, running,
                               show_in_progress);
    }
    groups.push_back(CorrectionGroup(pivots, s, CorrectionWaveCount));
    // The C pivot ends this cycle and may start the next: a cycle from pivot 0 leaves s = 8.
    s += ImpulseWaveCount + CorrectionWaveCount;
    last_cycle_end = s;
  }
  return InProgressImpulse(std::move(groups), pivots, s, last_cycle_end, running, show_in_progress);
}

}  // namespace vc::core
