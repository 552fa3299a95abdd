/*
 * Keeps the strategies of one chart in step across the stored file, one manager object per
 * strategy and one row per strategy in the host widget. The managers hold the current settings:
 * saving collects the settings from them, and rebuilding throws the rows away and makes new ones.
 * Dialogs and stops finish later, through futures whose continuations run on this object, so a
 * continuation checks that its manager still exists before it uses it. Changes reported by the
 * managers go through the event queue and are merged into one rebuild.
 */
#include "VelmorinCharts.App/strategies/ChartStrategies.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/strategies/ProgramStrategyDialogs.h"
#include "VelmorinCharts.App/strategies/StrategyRow.h"
#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"

namespace vc::app {
namespace {

const QColor kHeadingColour{QRgb{0x808080}};
constexpr int kHeadingTopMargin = 6;

constexpr auto kRemovedReason = "quitada del gráfico";
constexpr auto kStoppedReason = "parada";
constexpr auto kReplayReason = "parada: el replay vuelve al inicio";

}  // namespace

ChartStrategies::ChartStrategies(std::string path, QWidget* host, Providers providers,
                                 Dialogs dialogs, Manager::Planner planner, QObject* parent)
    : QObject(parent),
      store_(std::move(path)),
      host_(host),
      providers_(std::move(providers)),
      dialogs_(std::move(dialogs)),
      planner_(std::move(planner)) {
  const Dialogs program = ProgramStrategyDialogs();
  // Each dialog is filled in separately, so a caller may replace one and keep the program's other
  // one.
  if (!dialogs_.Choose) dialogs_.Choose = program.Choose;
  if (!dialogs_.Edit) dialogs_.Edit = program.Edit;
  // Attach itself neither saves nor rebuilds, so the rows are built once, after the whole list is
  // in.
  for (const core::AutoStrategySettings& settings : store_.Load()) Attach(settings);
  Rebuild();
}

ChartStrategies::Manager* ChartStrategies::Attach(const core::AutoStrategySettings& settings) {
  auto* manager = new Manager(
      settings, providers_.Chart, providers_.Funds,
      [this](const std::string& text) { Notify(text); },
      [this](const core::AutoStrategySettings&) { Save(); }, providers_.Clock, providers_.FastMode,
      planner_, this);
  // Changed may come from another thread; a burst of changes rebuilds the rows once.
  connect(
      manager, &Manager::Changed, this, [this] { RebuildSoon(); }, Qt::QueuedConnection);
  managers_.push_back(manager);
  return manager;
}

void ChartStrategies::RebuildSoon() {
  // The flag needs no lock, because the queued connection in Attach brings each change to this
  // object's thread first.
  if (rebuild_posted_) return;
  rebuild_posted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the rebuild, so a change that arrives during it posts another one instead
        // of being lost.
        rebuild_posted_ = false;
        Rebuild();
      },
      Qt::QueuedConnection);
}

void ChartStrategies::Save() {
  std::vector<core::AutoStrategySettings> list;
  list.reserve(managers_.size());
  for (const Manager* manager : managers_) list.push_back(manager->Settings());
  // Callers go on to rebuild the rows after saving, so a store error becomes a notice here rather
  // than cutting that step off.
  try {
    store_.Save(list);
  } catch (const std::exception& error) {
    Notify(std::string("No se pudo guardar la lista de estrategias: ") + error.what());
  }
}

void ChartStrategies::Rebuild() {
  // The QPointer reads as null once the host is destroyed, which can happen before a posted
  // rebuild runs.
  if (!host_) return;
  QLayout* layout = host_->layout();
  if (layout == nullptr) {
    layout = new QVBoxLayout(host_);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  // Deleted later: the row whose button asked for this rebuild is still handling the press.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of the layout, the widget is still a child of the host, so without this it would stay
      // visible until its deletion.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt hands over the layout item but not its widget, so the two are deleted separately.
    delete item;
  }
  if (!managers_.empty()) {
    QLabel* heading = KitLabel(QString::fromUtf8(Heading), 0, kHeadingColour);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setContentsMargins(0, kHeadingTopMargin, 0, 0);
    layout->addWidget(heading);
    // Read once per rebuild, so the rows are all built with the same amount.
    const std::optional<double> funds = providers_.Funds ? providers_.Funds() : std::nullopt;
    for (Manager* manager : managers_) {
      // Rows and managers are both deleted later, so a row may outlive its manager; its buttons
      // then do nothing.
      const QPointer<Manager> guarded(manager);
      StrategyRow::Actions actions{[guarded] {
                                     if (guarded) guarded->Play();
                                   },
                                   [guarded] {
                                     if (guarded) guarded->StopAsync(kStoppedReason);
                                   },
                                   [this, guarded] {
                                     if (guarded) ConfigureAsync(guarded);
                                   },
                                   [this, guarded] {
                                     if (guarded) RemoveAsync(guarded);
                                   }};
      layout->addWidget(new StrategyRow(*manager, funds, std::move(actions)));
    }
  }
  host_->setHidden(managers_.empty());
  host_->adjustSize();
  // The legend floats over its chart and takes its size from its content only when asked.
  if (QWidget* legend = host_->parentWidget()) legend->adjustSize();
}

std::vector<StrategyRow*> ChartStrategies::Rows() const {
  std::vector<StrategyRow*> rows;
  if (!host_ || host_->layout() == nullptr) return rows;
  for (int i = 0; i < host_->layout()->count(); ++i) {
    // The heading sits in the same layout; the cast gives null for it, which leaves it out.
    if (auto* row = qobject_cast<StrategyRow*>(host_->layout()->itemAt(i)->widget())) {
      rows.push_back(row);
    }
  }
  return rows;
}

QLabel* ChartStrategies::HeadingLabel() const {
  if (!host_ || host_->layout() == nullptr || host_->layout()->count() == 0) return nullptr;
  return qobject_cast<QLabel*>(host_->layout()->itemAt(0)->widget());
}

// Asks for the strategy's key first and for its settings second. Cancelling either dialog leaves
// the list and the file untouched. The second dialog starts from default settings with only the
// key filled in.
QFuture<void> ChartStrategies::OpenCatalogAsync() {
  QWidget* owner = providers_.Owner ? providers_.Owner() : nullptr;
  if (owner == nullptr || !dialogs_.Choose) return core::CompletedFuture();
  // The owner window may be destroyed while the user is still choosing, so it is checked again
  // before the second dialog opens on it.
  const QPointer<QWidget> guarded_owner(owner);
  // The first continuation returns a future of its own. unwrap joins the two, so the caller's
  // future ends after the second dialog is dealt with and not when it opens.
  return core::ContinueOn(
             this, dialogs_.Choose(owner),
             [this, guarded_owner](const std::optional<std::string>& key) {
               if (!key || !guarded_owner || !dialogs_.Edit) return core::CompletedFuture();
               core::AutoStrategySettings fresh;
               fresh.Strategy = *key;
               return core::ContinueOn(
                   this,
                   dialogs_.Edit(guarded_owner, fresh, true,
                                 [this](const core::StrongObSettings& ob) { return ApplyOb(ob); }),
                   [this](const std::optional<core::AutoStrategySettings>& settings) {
                     if (!settings) return;
                     Attach(*settings);
                     Save();
                     Rebuild();
                   });
             })
      .unwrap();
}

QFuture<void> ChartStrategies::ConfigureAsync(Manager* manager) {
  QWidget* owner = providers_.Owner ? providers_.Owner() : nullptr;
  if (owner == nullptr || !dialogs_.Edit || !Holds(manager)) return core::CompletedFuture();
  const QPointer<Manager> guarded(manager);
  return core::ContinueOn(
      this,
      dialogs_.Edit(owner, manager->Settings(), false,
                    [this](const core::StrongObSettings& ob) { return ApplyOb(ob); }),
      [this, guarded](const std::optional<core::AutoStrategySettings>& settings) {
        // Removed while its settings were open: nothing left to change.
        if (!settings || !guarded || !Holds(guarded)) return;
        // No save or rebuild is made here; those come through the settings callback and the
        // Changed signal wired up in Attach.
        guarded->Update(*settings);
      });
}

QFuture<void> ChartStrategies::RemoveAsync(Manager* manager) {
  // A second press while the first one is still cancelling the entries: taking the strategy off
  // now would drop, with it, the cancellations still to come and leave their orders working.
  if (!Holds(manager) || std::ranges::find(removing_, manager) != removing_.end()) {
    return core::CompletedFuture();
  }
  removing_.push_back(manager);
  const QPointer<Manager> guarded(manager);
  // The strategy stays in the list and on the chart until the stop has ended. The raw pointer is
  // captured only to find the entry in removing_: it is compared and not followed, so the entry
  // goes even if the manager has been destroyed meanwhile.
  return core::ContinueOn(this, manager->StopAsync(kRemovedReason), [this, guarded, manager] {
    std::erase(removing_, manager);
    if (!Holds(guarded)) return;
    Forget(guarded);
    Save();
    Rebuild();
  });
}

QFuture<void> ChartStrategies::ResetForReplayAsync() {
  // A guarded copy, because the list may change while the stops are awaited; a manager destroyed
  // by then reads as null and is skipped.
  std::vector<QPointer<Manager>> managers(managers_.begin(), managers_.end());
  return ResetFrom(std::move(managers), 0);
}

// Handles one manager per call and calls itself from the continuation, so a stop begins only after
// the one before it has ended. With three managers of which the second is gone, next goes from 0
// to 1, skips to 2, and at 3 the rows are rebuilt.
QFuture<void> ChartStrategies::ResetFrom(std::vector<QPointer<Manager>> managers, size_t next) {
  while (next < managers.size() && !managers[next]) ++next;
  if (next == managers.size()) {
    Rebuild();
    return core::CompletedFuture();
  }
  // Read out before the call below, which moves the list into the continuation while also needing
  // this manager.
  Manager* manager = managers[next];
  return core::ContinueOn(this, manager->StopAsync(kReplayReason),
                          [this, managers = std::move(managers), next]() mutable {
                            if (managers[next]) managers[next]->ResetForReplay();
                            return ResetFrom(std::move(managers), next + 1);
                          })
      .unwrap();
}

QFuture<void> ChartStrategies::StopEvaluatingAsync() {
  // The loop tells each manager to stop without waiting for the one before; only the waiting is
  // chained. Without managers this completed future is the result.
  QFuture<void> all = core::CompletedFuture();
  for (Manager* manager : managers_) {
    const QFuture<void> stopped = manager->StopEvaluatingAsync();
    // A strategy removed meanwhile leaves its future cancelled: the others are still waited for.
    all = ThenWhenSettled(
        all, this, [stopped](const QFuture<void>&, const std::exception_ptr&) { return stopped; });
  }
  return all;
}

std::optional<std::string> ChartStrategies::ApplyOb(const core::StrongObSettings& ob) const {
  const std::optional<core::StrategyChart> chart =
      providers_.Chart ? providers_.Chart() : std::nullopt;
  // The message also stands for a missing provider, a missing chart and a chart whose function
  // returns false.
  if (chart && chart->ApplyStrongOb && chart->ApplyStrongOb(ob)) return std::nullopt;
  return std::string(NoChartStrongOb);
}

void ChartStrategies::Notify(const std::string& text) const {
  if (providers_.Notify) providers_.Notify(text);
}

// Compares addresses without looking into the manager; null counts as not held.
bool ChartStrategies::Holds(const Manager* manager) const {
  return manager != nullptr &&
         std::find(managers_.begin(), managers_.end(), manager) != managers_.end();
}

// The caller has checked the manager with Holds, which rules out null, and does the saving and
// rebuilding afterwards.
void ChartStrategies::Forget(Manager* manager) {
  std::erase(managers_, manager);
  manager->UnsubscribePanels();
  // Cut off before the delayed deletion, so signals sent while the manager waits for it ask for no
  // more rebuilds.
  disconnect(manager, nullptr, this, nullptr);
  manager->deleteLater();
}

}  // namespace vc::app
