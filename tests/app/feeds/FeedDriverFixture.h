#pragma once

#include <QDateTime>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "app/feeds/RecordingInput.h"
#include "core/marketdata/FootprintAggregator.h"
#include "core/util/AppLog.h"
#include "storage/TickStore.h"
#include "support/LogFileReader.h"
#include "support/Polling.h"
#include "support/TempDataFolder.h"

namespace vc::app {

// What the live feed driver tests share: a data folder and a run log of their own, a chart input
// that writes down what it gets, the statuses a driver raises, and a tick store.
class FeedDriverFixture {
 protected:
  FeedDriverFixture() { log_ = core::AppLog::Configure(logs_.filePath("logs").toStdString()); }
  ~FeedDriverFixture() { core::AppLog::Shutdown(); }

  static double Now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

  std::shared_ptr<storage::TickStore> NewStore() {
    return std::make_shared<storage::TickStore>(dir_.filePath("ticks.sqlite").toStdString());
  }

  bool SawStatus(const std::string& text, size_t times = 1) const {
    return vc::test::Eventually([&] { return StatusCount(text) >= times; });
  }
  size_t StatusCount(const std::string& text) const {
    const std::vector<std::string> seen = statuses_.Values();
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), text));
  }

  int LogLinesWith(const std::string& text) const {
    return vc::test::CountLinesWith(vc::test::ReadLogLines(log_), text);
  }

  // The candles the chart shows after everything posted so far, rebuilt the way its engine does.
  std::vector<core::FootprintCandle> ChartCandles() {
    core::FootprintAggregator chart(0.25, &core::Timeframes::M5);
    for (const RecordingInput::Event& event : input_.Events()) {
      switch (event.What) {
        case RecordingInput::Event::Reset:
          chart = core::FootprintAggregator(0.25, event.Timeframe);
          break;
        case RecordingInput::Event::Ticks:
          for (const core::Tick& tick : event.Trades) chart.AddTick(tick);
          break;
        case RecordingInput::Event::History:
          chart.LoadHistory(event.Candles);
          break;
        case RecordingInput::Event::Recorded:
          chart.MergeRecordedCandles(event.Candles);
          break;
        case RecordingInput::Event::Quote:
          break;
      }
    }
    return chart.Candles();
  }

  static const core::FootprintCandle* CandleAt(const std::vector<core::FootprintCandle>& candles,
                                               double open_time) {
    for (const core::FootprintCandle& candle : candles) {
      if (candle.OpenTime == open_time) return &candle;
    }
    return nullptr;
  }

  vc::test::TempDataFolder data_folder_;
  QTemporaryDir logs_;
  QTemporaryDir dir_;
  std::string log_;
  RecordingInput input_;
  vc::test::Gathered<std::string> statuses_;
  vc::test::Gathered<int> stages_;
};

}  // namespace vc::app
