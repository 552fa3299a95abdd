/*
 * Edits to the indicator list produce a new list, and ApplyIndicators is the single place that
 * installs it, passes it to the engine, legend and chart, and optionally writes it to disk. The
 * legend's signals, the settings dialog and the catalog dialog all lead there. Settings changes
 * are applied live without saving and written once the dialog ends with a result, whereas adding,
 * hiding and removing are saved immediately.
 */
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/window/ChartGamma.h"
#include "VelmorinCharts.App/window/ChartIndicatorList.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/indicators/EntrySettings.h"

// The main chart's indicator instances: loaded with the window, shown by the legend, computed by
// the main engine and saved to the window's indicators file after each change.
namespace vc::app {
namespace {

using ChartIndicatorList::BarTimerKey;
using ChartIndicatorList::StrongObKey;

}  // namespace

// Only fills indicators_; nothing is shown or computed until the list goes through
// ApplyIndicators.
void ChartWindow::LoadIndicators(const ChartWindowInputs& inputs) {
  // A window without a file of its own starts from the application's list and saves nothing.
  const std::optional<std::string>& file =
      indicators_path_ ? indicators_path_ : inputs.DefaultIndicatorsPath;
  // The loader lowers this flag when the file must not be replaced; it is kept so that
  // SaveIndicators can pass it on with each later save.
  bool may_overwrite = true;
  indicators_ = core::ActiveIndicators::LoadOrDefaults(file, {}, nullptr, &may_overwrite);
  indicators_file_writable_ = may_overwrite;
}

void ChartWindow::WireLegend() {
  // A callback rather than a fixed list, because whether an indicator can still be added depends
  // on the entries present when the legend asks.
  legend_->SetCatalogItems([this] {
    std::vector<IndicatorLegend::CatalogItem> items;
    for (const core::IndicatorPtr& indicator : indicators_.Catalog()) {
      const std::string_view key = indicator->Key();
      const std::string_view title = indicator->Title();
      // A string_view need not end in a null character, so the length is passed along.
      items.push_back({QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                       QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                       indicators_.CanAdd(key)});
    }
    return items;
  });
  connect(legend_, &IndicatorLegend::AddRequested, this, [this](const QString& key) {
    ApplyIndicators(indicators_.Add(key.toStdString()), true);
  });
  connect(legend_, &IndicatorLegend::VisibilityChanged, this,
          [this](const QString& id, bool visible) {
            ApplyIndicators(indicators_.SetVisible(id.toStdString(), visible), true);
          });
  connect(legend_, &IndicatorLegend::RemoveRequested, this, [this](const QString& id) {
    ApplyIndicators(indicators_.Remove(id.toStdString()), true);
  });
  connect(legend_, &IndicatorLegend::SettingsRequested, this,
          [this](const QString& id) { OpenSettings(id); });
  // Auto zoom runs both ways: the legend asks the chart to toggle, and the chart reports its state
  // back for the legend to show.
  connect(legend_, &IndicatorLegend::AutoZoomToggleRequested, chart_,
          &ChartControl::ToggleAutoZoom);
  connect(chart_, &ChartControl::AutoZoomChanged, legend_, &IndicatorLegend::ShowAutoZoom);
  connect(chart_, &ChartControl::TradingLabelsMoved, legend_, &IndicatorLegend::KeepClearOf);
}

// The list is taken by value so that indicators_ itself can be passed in, as OpenSettings does on
// closing. It is installed first because the steps after it read the member.
void ChartWindow::ApplyIndicators(core::ActiveIndicators list, bool save) {
  indicators_ = std::move(list);
  ChartIndicatorList::Show(indicators_, *main_engine_, *legend_, *chart_);
  // Hidden timers are simply not drawn.
  SetBarTimer(core::EntrySettings<core::BarTimerSettings>(indicators_, BarTimerKey,
                                                          core::EntryVisibility::VisibleOnly));
  chart_->RequestRepaint(ChartControl::RepaintInput);
  ApplyBarTimer();
  ConfigureGamma();
  // A window without its own file never writes, even when saving is requested, so the
  // application's default list stays untouched by it.
  if (save && indicators_path_) SaveIndicators();
}

// A hidden entry still supplies its settings; defaults are used only when no entry yields any.
core::StrongObSettings ChartWindow::StrongObSettingsOf(const core::ActiveIndicators& list) {
  return core::EntrySettings<core::StrongObSettings>(list, StrongObKey, core::EntryVisibility::Any)
      .value_or(core::StrongObSettings{});
}

// Changes the first matching entry and returns false when the list has none; it does not add one.
bool ChartWindow::ApplyStrongObToChart(const core::StrongObSettings& settings) {
  for (const core::ActiveIndicator& item : indicators_.Items()) {
    if (item.Key != StrongObKey) continue;
    ApplyIndicators(indicators_.SetSettings(item.Id(), core::IndicatorSettings::Of(settings)),
                    true);
    // Must leave the loop here: ApplyIndicators has just replaced the list being iterated.
    return true;
  }
  return false;
}

void ChartWindow::ConfigureGamma() {
  ConfigureChartGamma(gamma_, *chart_, gamma_services_, indicators_, instrument_->Symbol,
                      *timeframe_);
}

// Requires indicators_path_ to be set, which ApplyIndicators checks before calling. The status
// text changes only when the save returns a report.
void ChartWindow::SaveIndicators() {
  if (const std::optional<QString> report =
          ChartIndicatorList::Save(indicators_, *indicators_path_, indicators_file_writable_)) {
    feed_status_text_->setText(*report);
  }
}

// Returns null when the instance is no longer in the list or its key is not in the catalog.
IndicatorSettingsDialog* ChartWindow::OpenSettings(const QString& id) {
  // The callbacks keep this id instead of the entry pointer, since every applied change replaces
  // the list and could leave the pointer dangling.
  const std::string instance = id.toStdString();
  const core::ActiveIndicator* entry = indicators_.Find(instance);
  if (entry == nullptr) return nullptr;
  const core::Indicator* indicator = indicators_.Catalog().Find(entry->Key);
  if (indicator == nullptr) return nullptr;
  const std::string_view title = indicator->Title();
  auto* dialog = new IndicatorSettingsDialog(
      QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), entry->Settings,
      indicator->DefaultSettings(),
      [this, instance](const core::IndicatorSettings& settings) {
        ApplyIndicators(indicators_.SetSettings(instance, settings), false);
      },
      this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [this, dialog] {
    // The live changes are already in indicators_, so the same list is applied again just to have
    // it saved.
    if (dialog->Result()) ApplyIndicators(indicators_, true);
  });
  // open() does not block, so the caller receives a live dialog, which deletes itself once closed.
  dialog->open();
  return dialog;
}

IndicatorCatalogDialog* ChartWindow::OpenIndicatorCatalog() {
  std::vector<IndicatorCatalogDialog::Entry> entries;
  for (const core::IndicatorPtr& indicator : indicators_.Catalog()) {
    entries.push_back(
        IndicatorCatalogDialog::EntryFor(*indicator, indicators_.Count(indicator->Key())));
  }
  auto* dialog = new IndicatorCatalogDialog(
      std::move(entries),
      [this](const std::string& key) {
        ApplyIndicators(indicators_.Add(key), true);
        // Counted after the list was replaced, so the dialog learns the number including the
        // instance just added.
        return indicators_.Count(key);
      },
      this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

}  // namespace vc::app
