#pragma once

#include <QFuture>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/strategies/AutoStrategySettings.h"
#include "core/strategies/AutoStrategySettingsStore.h"
#include "core/strategies/StrongObStrategyManager.h"
#include "core/structure/StrongObSettings.h"

namespace vc::app {

class StrategyRow;

// The automatic strategies of one chart (the main chart or a side pane): the list kept in the
// chart's strategies file, one manager per entry, and one row per strategy under the chart's
// indicator legend with its play, stop, settings and remove actions. Every strategy starts
// stopped when the chart opens; adding, removing and changing settings save the list at once,
// starting and stopping do not. UI thread; a manager may report a change from another thread,
// so the rows are always rebuilt through the UI thread's queue.
class ChartStrategies : public QObject {
  Q_OBJECT

 public:
  using Manager = core::StrongObStrategyManager;
  // Copies detection parameters into the chart's Strong OB indicator: none on success, else the
  // text to show.
  using ApplyObFunction = std::function<std::optional<std::string>(const core::StrongObSettings&)>;
  using OwnerProvider = std::function<QWidget*()>;
  // Asks which strategy to add: its key, or none.
  using ChooseStrategy = std::function<QFuture<std::optional<std::string>>(QWidget* owner)>;
  // Edits settings (of a new strategy or of an existing one): the accepted settings, or none.
  using EditSettings = std::function<QFuture<std::optional<core::AutoStrategySettings>>(
      QWidget* owner, const core::AutoStrategySettings& settings, bool is_new,
      ApplyObFunction apply)>;

  // What the chart window hands over. Owner gives the window the dialogs belong to (none: the
  // actions do nothing); Clock and FastMode go on to every manager.
  struct Providers {
    Manager::ChartProvider Chart;
    Manager::FundsProvider Funds;
    Manager::Notifier Notify;
    OwnerProvider Owner;
    Manager::Clock Clock;
    Manager::FastMode FastMode;
  };
  // The dialogs that ask the user; absent ones are the program's own.
  struct Dialogs {
    ChooseStrategy Choose;
    EditSettings Edit;
  };

  static constexpr const char* Heading = "Estrategias";
  static constexpr const char* NoChartStrongOb =
      "Este gráfico no tiene el indicador Strong OB Detector: añádelo y vuelve a importar para "
      "aplicar también los parámetros de detección.";

  // Loads the list from the file, attaches a stopped manager per entry in file order and shows
  // the rows in the host, whose children it owns from then on. The planner stands in for the
  // strategies' own in tests.
  ChartStrategies(std::string path, QWidget* host, Providers providers, Dialogs dialogs = {},
                  Manager::Planner planner = {}, QObject* parent = nullptr);

  const std::string& Path() const { return store_.Path(); }
  QWidget* Host() const { return host_; }
  // The strategies in display order.
  const std::vector<Manager*>& Managers() const { return managers_; }

  // Adds a strategy the user picks from the catalog and sets up; it starts stopped.
  QFuture<void> OpenCatalogAsync();
  // Edits a strategy's settings; accepted ones are saved.
  QFuture<void> ConfigureAsync(Manager* manager);
  // Stops the strategy, cancelling its pending entries, and takes it off the chart.
  QFuture<void> RemoveAsync(Manager* manager);
  // A rewound replay: every strategy stops, one after the other, and forgets its run.
  QFuture<void> ResetForReplayAsync();
  // The window is closing: every strategy stops evaluating at once and cancels nothing; the
  // future ends once the evaluations in flight have.
  QFuture<void> StopEvaluatingAsync();
  std::optional<std::string> ApplyOb(const core::StrongObSettings& ob) const;

  // Creates a stopped manager with the settings and appends it; the caller saves and rebuilds.
  Manager* Attach(const core::AutoStrategySettings& settings);
  // Writes every strategy's settings in list order; a failure is notified and the list in
  // memory stays as it is.
  void Save();
  // The heading and one row per strategy; nothing at all without strategies.
  void Rebuild();
  // The rows as shown, in list order, and the heading above them (null without strategies).
  std::vector<StrategyRow*> Rows() const;
  QLabel* HeadingLabel() const;

 private:
  // Posts one rebuild for any number of changes before it runs.
  void RebuildSoon();
  void Notify(const std::string& text) const;
  bool Holds(const Manager* manager) const;
  void Forget(Manager* manager);
  QFuture<void> ResetFrom(std::vector<QPointer<Manager>> managers, size_t next);

  core::AutoStrategySettingsStore store_;
  QPointer<QWidget> host_;
  Providers providers_;
  Dialogs dialogs_;
  Manager::Planner planner_;
  std::vector<Manager*> managers_;
  // The strategies being removed, until their entries are cancelled.
  std::vector<const Manager*> removing_;
  bool rebuild_posted_ = false;
};

}  // namespace vc::app
