// One gamma computation, in ms per computation, over a seeded S&P 500-like chain: 20,000 index
// contracts (12,000 of them inside the default 30 days) and 5,000 ETF contracts, timed with the ETF
// in the large-gamma strikes only (S&P 500) and in every level (Nasdaq 100 style). The gamma
// service runs two such computations per snapshot on the UI thread, so one should stay well under
// 25 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/options/GammaCalculation.h"
#include "core/options/OptionChains.h"

namespace {

using namespace std::chrono;
using vc::core::CalendarDate;
using vc::core::GammaLevelsSettings;
using vc::core::OptionContract;
namespace Gamma = vc::core::GammaCalculation;

constexpr double kSpot = 6000;
constexpr double kEtfSpot = 600;
constexpr CalendarDate kToday = year(2025) / July / day(16);
const double kNow = vc::core::OptionChains::EasternToUtc(local_days(kToday) + hours(11));

// A number in [0, 1) from the generator's raw output, the same on every standard library.
double Unit(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// `count` contracts per expiry over the given day offsets, strikes on a `step` grid around spot.
void AddExpiries(std::vector<OptionContract>& chain, std::mt19937_64& random, const char* root,
                 std::initializer_list<int> day_offsets, int count, double spot, double step) {
  for (int offset : day_offsets) {
    const CalendarDate expiry{sys_days(kToday) + days(offset)};
    for (int i = 0; i < count; ++i) {
      const double strike = spot + (i / 2 - count / 4) * step;
      const double open_interest = Unit(random) < 0.1 ? 0 : std::floor(Unit(random) * 5000);
      chain.push_back({root, expiry, i % 2 == 0, strike, open_interest, 0.1 + Unit(random) * 0.4});
    }
  }
}

struct Chains {
  std::vector<OptionContract> index;
  std::vector<OptionContract> etf;
};

const Chains& SeededChains() {
  static const Chains chains = [] {
    Chains made;
    std::mt19937_64 random(20250716);
    // 24 expiries inside 30 days of 500 contracts, then 8 later ones of 1,000.
    AddExpiries(made.index, random, "SPXW", {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 13,
                                             14, 15, 16, 19, 20, 21, 22, 23, 26, 27, 28, 29},
                500, kSpot, 5);
    AddExpiries(made.index, random, "SPX", {37, 65, 93, 128, 156, 247, 338, 520}, 1000, kSpot, 5);
    AddExpiries(made.etf, random, "SPY", {0, 1, 2, 5, 6, 7, 8, 9, 12, 13, 14, 15}, 250, kEtfSpot,
                1);
    AddExpiries(made.etf, random, "SPY", {37, 65}, 1000, kEtfSpot, 1);
    return made;
  }();
  return chains;
}

void RunLevels(benchmark::State& state, bool etf_in_all_levels) {
  const Chains& chains = SeededChains();
  const GammaLevelsSettings settings;
  int32_t used = 0;
  for (auto _ : state) {
    const vc::core::GammaLevels levels = Gamma::ComputeLevels(
        chains.index, kSpot, kNow, settings, chains.etf, kEtfSpot, 5, etf_in_all_levels);
    used = levels.ContractsUsed;
    benchmark::DoNotOptimize(levels);
  }
  state.counters["contracts_used"] = used;
}

void BM_ComputeLevelsEtfInLargeGamma(benchmark::State& state) { RunLevels(state, false); }
void BM_ComputeLevelsEtfInAllLevels(benchmark::State& state) { RunLevels(state, true); }

BENCHMARK(BM_ComputeLevelsEtfInLargeGamma)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeLevelsEtfInAllLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
