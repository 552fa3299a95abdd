/*
 * Chooses the message and lifting rule for a source's loading shields, and passes cover, soften,
 * release and advance calls on to each shield. The shields are asked for anew on each call, so the
 * set may change between calls.
 */
#include "VelmorinCharts.App/window/ChartCovers.h"

#include <optional>
#include <utility>

namespace vc::app {

FeedCover FeedCover::For(core::ChartSource source, bool ready) {
  switch (source) {
    case core::ChartSource::Ibkr:
      if (ready) return {QString::fromUtf8(Loading), true, false};
      return {QString::fromUtf8(WaitingForIbkr), false, true};
    case core::ChartSource::Rithmic:
      if (ready) return {QString::fromUtf8(Loading), true, false};
      return {QString::fromUtf8(WaitingForRithmic), false, true};
    case core::ChartSource::Simulated:
      break;
  }
  return {QString::fromUtf8(Simulating), false, false};
}

ChartCovers::ChartCovers(std::function<std::vector<Entry>()> entries)
    : entries_(std::move(entries)) {}

void ChartCovers::Cover(const QString& message, const QString& symbol, bool wait_for_history) {
  for (const Entry& entry : entries_()) {
    std::optional<int64_t> baseline;
    // Each engine's own load count is the baseline: an engine that has loaded 3 times gives 3, so
    // an earlier load can't pass for the new one. Cover therefore has to run before the reload
    // that it waits for.
    if (wait_for_history) baseline = entry.Engine->Latest()->HistoryLoads;
    entry.Shield->Cover(message, symbol, baseline);
  }
}

void ChartCovers::Soften() {
  for (const Entry& entry : entries_()) entry.Shield->Soften();
}

void ChartCovers::Release() {
  for (const Entry& entry : entries_()) entry.Shield->Release();
}

void ChartCovers::Advance(int stage) {
  for (const Entry& entry : entries_()) entry.Shield->Advance(stage);
}

}  // namespace vc::app
