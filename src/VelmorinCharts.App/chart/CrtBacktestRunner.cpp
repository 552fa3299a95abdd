/*
 * Runs the CRT back-test off the UI thread and keeps its latest result. Request records the newest
 * state under the lock and starts a pool worker if none is active; Work takes the pending request,
 * computes without the lock, stores the result and looks again until nothing is pending. The lock
 * guards the keys, the result, the pending slot and the running flag, which change together. Run
 * is the default calculation and touches none of that state.
 */
#include "VelmorinCharts.App/chart/CrtBacktestRunner.h"

#include <QThreadPool>
#include <exception>
#include <utility>

#include "core/marketdata/RthWindow.h"
#include "core/structure/CrtTickBacktest.h"
#include "core/structure/TrendHistory.h"
#include "core/util/AppLog.h"
#include "core/util/NumberFormat.h"
#include "storage/CandleTicks.h"
#include "storage/StorageFailure.h"

namespace vc::app {
namespace {

// Also keeps KeyOf within bounds, as it reads the last two candles.
constexpr int32_t MinCandles = 3;

std::string ChartKeyOf(const core::ChartSnapshot& snapshot) {
  return snapshot.Instrument->Symbol + "|" + std::string(snapshot.Timeframe->Label);
}

bool Testable(const core::ChartSnapshot& snapshot) {
  return snapshot.Instrument && snapshot.Timeframe && snapshot.Candles.Count() >= MinCandles;
}

}  // namespace

std::shared_ptr<CrtBacktestRunner> CrtBacktestRunner::Create(CompletedHandler completed,
                                                             Backtest backtest) {
  return std::shared_ptr<CrtBacktestRunner>(
      new CrtBacktestRunner(std::move(completed), std::move(backtest)));
}

CrtBacktestRunner::CrtBacktestRunner(CompletedHandler completed, Backtest backtest)
    : completed_(std::move(completed)), backtest_(std::move(backtest)) {}

std::string CrtBacktestRunner::KeyOf(const core::ChartSnapshot& snapshot,
                                     const core::CrtSettings& settings) {
  const core::CandleList& candles = snapshot.Candles;
  const core::FrozenCandle& last = candles[candles.Count() - 1];
  using core::NumberFormat::General;
  // Needs a snapshot that has passed Testable. The separators keep neighbouring numbers apart:
  // without them 1 and 23 would read the same as 12 and 3.
  return ChartKeyOf(snapshot) + "|" + General(candles[candles.Count() - 2].OpenTime) + "|" +
         General(last.High) + "|" + General(last.Low) + "|" +
         std::to_string(settings.LookbackBars) + "|" + General(settings.RiskRewardRatio) + "|" +
         (settings.TrendOnly ? "True" : "False") + "|" + settings.RthStart.value_or("") + "|" +
         settings.RthEnd.value_or("");
}

void CrtBacktestRunner::Request(const core::ChartSnapshotPtr& snapshot,
                                const core::CrtSettings& settings,
                                std::shared_ptr<const storage::TickStore> store) {
  if (!snapshot || !store || !Testable(*snapshot)) return;
  std::string key = KeyOf(*snapshot, settings);
  std::string chart_key = ChartKeyOf(*snapshot);
  {
    std::lock_guard guard(lock_);
    // The key is that of the last accepted request, whether or not its run succeeded, so a failed
    // run is not repeated until the chart or settings change.
    if (key == last_key_) return;
    // The box of another chart shows the computing text until its own result arrives.
    if (chart_key != last_chart_key_) result_.reset();
    last_key_ = std::move(key);
    last_chart_key_ = chart_key;
    // Replaces a request still waiting. If B and C arrive while A runs, B is dropped and C runs
    // next.
    pending_ = PendingRequest{snapshot, settings, std::move(store), std::move(chart_key)};
    if (running_) return;
    // Set under the same lock as the pending request. The worker clears the flag under that lock
    // too, and just when it finds nothing pending, so a request can't slip in between and be left
    // without a worker.
    running_ = true;
  }
  QThreadPool::globalInstance()->start([self = shared_from_this()] { self->Work(); });
}

std::optional<core::CrtBacktestResult> CrtBacktestRunner::Result() const {
  std::lock_guard guard(lock_);
  return result_;
}

void CrtBacktestRunner::Work() {
  for (;;) {
    PendingRequest request;
    {
      std::lock_guard guard(lock_);
      // Checking for work and giving up the running flag must stay one locked step.
      if (!pending_) {
        running_ = false;
        return;
      }
      request = std::move(*pending_);
      pending_.reset();
    }
    // The lock is free from here while the back-test runs, so Request and Result on other threads
    // do not wait for it. An empty result after a failure leaves the stored one alone.
    std::optional<core::CrtBacktestResult> result;
    try {
      result = backtest_(*request.Snapshot, request.Settings, *request.Store);
    } catch (const std::exception& error) {
      // The previous result stays: a failed read says nothing about the setups.
      if (storage::IsStorageFailure(error)) {
        core::AppLog::Warning("Estadística CRT: no se pudieron leer los ticks grabados",
                              std::current_exception());
      } else {
        core::AppLog::Error("Estadística CRT: el cálculo falló", std::current_exception());
      }
    } catch (...) {
      core::AppLog::Error("Estadística CRT: el cálculo falló", std::current_exception());
    }
    {
      std::lock_guard guard(lock_);
      // A run of a chart shown no more must not fill the box of the one shown now.
      if (result && request.ChartKey == last_chart_key_) result_ = std::move(result);
    }
    // Called with the lock released, since a handler that reads Result would otherwise deadlock on
    // the non-recursive mutex. It runs on the pool thread, so a handler that updates widgets has
    // to pass the work to the UI thread.
    if (completed_) completed_();
  }
}

core::CrtBacktestResult CrtBacktestRunner::Run(const core::ChartSnapshot& snapshot,
                                               const core::CrtSettings& settings,
                                               const storage::TickStore& store) {
  const core::CandleList& candles = snapshot.Candles;
  std::optional<core::TrendHistory> trend;
  // The trend history is built just when the settings ask for it; otherwise a null pointer goes to
  // the back-test below.
  if (settings.TrendOnly) {
    trend.emplace(*snapshot.Timeframe);
    trend->Update(candles, candles.Count() - 1);
  }
  const core::Instrument& instrument = *snapshot.Instrument;
  const double bar_seconds = snapshot.Timeframe->Seconds;
  const core::RthWindow rth(settings.RthStart, settings.RthEnd);
  // Ticks are supplied through a callback for one candle at a time, so they need not be loaded up
  // front for the whole chart. The lambdas refer to locals of this call and must not be kept
  // beyond it.
  return core::CrtTickBacktest::Run(
      candles, settings.LookbackBars, settings.RiskRewardRatio, instrument.PointValue,
      instrument.TickSize,
      [&](const core::FrozenCandle& candle) {
        return storage::TicksOf(store, instrument.Symbol, bar_seconds, candle);
      },
      trend ? &*trend : nullptr, [&rth](double time) { return rth.Contains(time); });
}

}  // namespace vc::app
