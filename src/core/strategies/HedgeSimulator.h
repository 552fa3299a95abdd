#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/strategies/HedgeBar.h"
#include "core/strategies/HedgeSettings.h"
#include "core/structure/SmcEngine.h"

namespace vc::core {

// One short MES hedge the simulator would have held; open while ExitTime is absent.
struct SimulatedHedge {
  double EntryTime = 0;
  double EntryPrice = 0;
  std::optional<double> ExitTime;
  std::optional<double> ExitPrice;

  bool IsOpen() const { return !ExitTime; }
  // The short's result in index points: entry minus exit, or minus the price while open.
  double PointsAt(double price) const { return EntryPrice - ExitPrice.value_or(price); }

  // NaN equals NaN, absent equals absent.
  bool operator==(const SimulatedHedge& other) const;
};

// The figures of a list of hedges valued at one price.
struct HedgeStats {
  int32_t Count = 0;
  int32_t Losing = 0;  // points below zero at the price
  double TotalPoints = 0;

  static HedgeStats Of(std::span<const SimulatedHedge> hedges, double price);
  bool operator==(const HedgeStats& other) const;
};

std::string ToString(const SimulatedHedge& hedge);
std::string ToString(const HedgeStats& stats);

// Where the hedge would have opened and closed: a short at the close of each swing bearish BOS of
// the entry bars (optionally only while the context's last swing break was bearish), bought back
// at the close of the next internal bullish break of the exit bars. Stateless.
struct HedgeSimulator {
  // Whether an entry at a time is allowed.
  using Context = std::function<bool(double)>;

  // The hedges in time order; at most the last one is open. Exit bars that are the entry bars'
  // own list reuse the entry engine; the context bars are read only with ContextFilter.
  static std::vector<SimulatedHedge> Run(std::span<const HedgeBar> entry_bars,
                                         std::span<const HedgeBar> exit_bars,
                                         std::span<const HedgeBar> context_bars,
                                         const HedgeSettings& settings);
  // Entries and exits merged by time (an entry at an exit's time dropped, exits first on equal
  // times): an entry opens when none is open and the context allows it, an exit closes the open
  // one, anything else is ignored.
  static std::vector<SimulatedHedge> Replay(std::span<const HedgeSignal> entries,
                                            std::span<const HedgeSignal> exits,
                                            const Context& context);
  static HedgeSignal SignalAt(std::span<const HedgeBar> bars, int index);
  // An engine of the SMC defaults and this swing length fed every bar with New York's trading
  // date from 18:00.
  static SmcEngine RunEngine(std::span<const HedgeBar> bars, int swing_length);
};

}  // namespace vc::core
