/*
 * Rebuilds candles from the recorded ticks of one symbol, back-tests them and prints a summary.
 * The symbol and the timeframe are checked before the database is looked for. The store then
 * serves twice: its whole range of ticks is turned into candles, and during the back-test it is
 * asked again for the ticks of single candles. With no database the same path runs on an empty
 * list of ticks.
 */
#include "VelmorinCharts.App/diagnostics/CrtBacktestProbe.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/DiagnosticRequests.h"
#include "core/marketdata/CandleList.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/CrtTickBacktest.h"
#include "core/util/DataFolder.h"
#include "core/util/LocaleNumber.h"
#include "storage/CandleTicks.h"
#include "storage/TickStore.h"

namespace vc::app::CrtBacktestProbe {
namespace {

constexpr double kMinRiskReward = 1.5;

core::CandleList Frozen(const std::vector<core::FootprintCandle>& candles) {
  auto closed = std::make_shared<core::FrozenCandleArray>();
  closed->reserve(candles.size());
  for (const core::FootprintCandle& candle : candles) {
    closed->push_back(std::make_shared<const core::FrozenCandle>(candle));
  }
  // Read before the call below, because the order in which arguments are evaluated is not fixed
  // and one of them moves the array away.
  const auto count = static_cast<int32_t>(closed->size());
  return core::CandleList(std::move(closed), count, nullptr);
}

}  // namespace

void Run(const std::string& symbol, const std::string& timeframe_code, int count,
         std::ostream& out) {
  const core::InstrumentPtr instrument = core::Instruments::Find(symbol);
  if (!instrument) {
    throw DiagnosticArgumentError("--crt-backtest: el símbolo " + symbol +
                                  " no es un instrumento conocido.");
  }
  const core::Timeframe* timeframe = core::Timeframes::ByCode(timeframe_code);
  if (!timeframe) {
    throw DiagnosticArgumentError("--crt-backtest: el marco temporal " + timeframe_code +
                                  " no existe.");
  }

  // Opening the store would create it: without a recording there is nothing to test.
  const std::string path = core::DataFile("ticks.sqlite");
  std::optional<storage::TickStore> store;
  if (std::filesystem::exists(path)) store.emplace(path);

  std::vector<core::Tick> ticks;
  if (store) {
    // A symbol without ticks gives 0 for both ends, so the load asks for 0 to 1. With ticks from
    // 100 to 250 it asks for 100 to 251, which keeps the newest tick inside even if the end is
    // exclusive.
    const double first = store->OldestTime(symbol).value_or(0);
    const double last = store->NewestTime(symbol).value_or(0);
    ticks = store->Load(symbol, first, last + 1);
  }
  const core::CandleList candles =
      Frozen(storage::TickStore::ToCandles(ticks, instrument->TickSize, *timeframe));
  out << symbol << ' ' << timeframe_code << ": " << ticks.size() << " ticks, " << candles.Count()
      << " velas\n";

  const core::CrtBacktestResult result = core::CrtTickBacktest::Run(
      candles, count, kMinRiskReward, instrument->PointValue, instrument->TickSize,
      [&](const core::FrozenCandle& candle) -> std::optional<std::vector<core::Tick>> {
        // Without a store there is nothing to dereference: the back-test gets no value rather than
        // an empty list of ticks.
        if (!store) return std::nullopt;
        return storage::TicksOf(*store, symbol, timeframe->Seconds, candle);
      },
      nullptr, nullptr);
  for (const std::string& line : result.Lines()) out << line << '\n';
  out << "wins=" << result.Wins << " losses=" << result.Losses << " open=" << result.Open
      << " notFilled=" << result.NotFilled << " pending=" << result.Pending
      << " unverifiable=" << result.Unverifiable
      << " points=" << core::LocaleNumber::Custom(result.NetPoints, "0.00")
      << " R=" << core::LocaleNumber::Custom(result.NetR, "0.000") << '\n';
}

}  // namespace vc::app::CrtBacktestProbe
