/*
 * Carries drawings and profile ranges between one chart and their files. The constructor connects
 * to the chart's change signals and then loads the symbol; from then on each signal goes through
 * SaveDrawings or SaveProfileRanges into Save, which wraps the file work in backup and error
 * handling. The symbol set by the latest Load decides which entry a save replaces, so Load must
 * run whenever the chart changes symbol.
 */
#include "VelmorinCharts.App/chart/ChartPersistence.h"

#include <QObject>
#include <utility>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/drawings/DrawingStore.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

ChartPersistence::ChartPersistence(FootprintChartControl& chart, std::string symbol,
                                   std::optional<std::string> drawings_path,
                                   std::optional<std::string> ranges_path, Report report)
    : chart_(chart),
      drawings_path_(std::move(drawings_path)),
      ranges_path_(std::move(ranges_path)),
      report_(std::move(report)) {
  if (drawings_path_) {
    connections_.push_back(
        QObject::connect(&chart_, &FootprintChartControl::DrawingsChanged, &chart_,
                         [this](const core::DrawingList& drawings) { SaveDrawings(drawings); }));
  }
  if (ranges_path_) {
    connections_.push_back(QObject::connect(
        &chart_, &FootprintChartControl::ProfileRangesChanged, &chart_,
        [this](const std::vector<core::ProfileRange>& ranges) { SaveProfileRanges(ranges); }));
  }
  Load(symbol);
}

// The connected lambdas hold a raw pointer to this object while their context is the chart, which
// lives longer. Left connected, the next change would call into a destroyed object.
ChartPersistence::~ChartPersistence() {
  for (const QMetaObject::Connection& connection : connections_) {
    QObject::disconnect(connection);
  }
}

void ChartPersistence::Load(const std::string& symbol) {
  // Set before the chart gets its new lists, so a save that follows goes under the new symbol.
  symbol_ = symbol;
  if (drawings_path_) {
    const core::DrawingsBySymbol all = core::DrawingStore::Load(*drawings_path_);
    const std::vector<core::DrawingPtr>* drawings = all.Find(symbol_);
    // The empty list is handed over too; otherwise the previous symbol's drawings would stay on
    // the chart and a later save would store them under this symbol.
    chart_.SetDrawings(drawings ? *drawings : std::vector<core::DrawingPtr>());
  }
  if (ranges_path_) {
    const core::ProfileRangesBySymbol all = core::RangeProfile::Load(*ranges_path_);
    const std::vector<core::ProfileRange>* ranges = all.Find(symbol_);
    chart_.SetProfileRanges(ranges ? *ranges : std::vector<core::ProfileRange>());
  }
}

void ChartPersistence::SaveDrawings(const core::DrawingList& drawings) {
  if (!drawings_path_) return;
  Save(*drawings_path_, DrawingsLabel, [&] {
    // Runs inside the try block of Save, so a file error thrown while reading leaves the write
    // undone.
    core::DrawingsBySymbol all = core::DrawingStore::LoadToRewrite(*drawings_path_);
    all.Set(symbol_, drawings ? *drawings : std::vector<core::DrawingPtr>());
    core::DrawingStore::Save(*drawings_path_, all);
  });
}

void ChartPersistence::SaveProfileRanges(const std::vector<core::ProfileRange>& ranges) {
  if (!ranges_path_) return;
  Save(*ranges_path_, RangesLabel, [&] {
    core::ProfileRangesBySymbol all = core::RangeProfile::LoadToRewrite(*ranges_path_);
    all.Set(symbol_, ranges);
    core::RangeProfile::Save(*ranges_path_, all);
  });
}

void ChartPersistence::Save(const std::string& path, const char* label,
                            const std::function<void()>& rewrite) {
  // Runs from the chart's change event: nothing may escape into the event loop.
  core::RunCatching(core::UncaughtWhere::UiThread, [&] {
    try {
      // The backup has to precede the rewrite, or the copy would hold the new content. If it
      // throws, the rewrite is skipped.
      core::BackupOriginalOnce(path);
      rewrite();
    } catch (const core::FileError& error) {
      report_(QStringLiteral("No se pudieron guardar ") + QString::fromUtf8(label) +
              QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
  });
}

}  // namespace vc::app
