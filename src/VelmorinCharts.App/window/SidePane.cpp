/*
 * Builds a self-contained chart pane and keeps its parts in step. Changes to the indicator list,
 * whether from the legend, a settings dialog or a caller, go through Apply, which stores the list,
 * shows it on engine, legend and chart, reconfigures gamma and saves if asked. History depth runs
 * the other way: the selector updates the stored depth and emits a signal, and this code leaves
 * the reload to the listener. Engine publications bypass all of this and go straight to the shield
 * on the engine thread.
 */
#include "VelmorinCharts.App/window/SidePane.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <exception>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/HistoryDaysDialog.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "VelmorinCharts.App/window/ChartGamma.h"
#include "VelmorinCharts.App/window/ChartIndicatorList.h"
#include "VelmorinCharts.App/window/ChartStack.h"
#include "VelmorinCharts.App/window/ChartTradingLink.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/indicators/EntrySettings.h"
#include "core/marketdata/HistoryDaysChoices.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/util/AppLog.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {
namespace {

constexpr auto kBorder = "#2a2f38";
constexpr auto kTitleColour = "#f2cc60";
// The top byte is alpha: 0xf0 is 240 of 255, so the panel's background is slightly translucent.
constexpr QRgb kTradingBackground = 0xf0161b22;
using ChartIndicatorList::BarTimerKey;
using ChartIndicatorList::StrongObKey;

// A string_view need not end in a null character, so its length is passed along.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The instrument and the timeframe are dereferenced in the initialisers and must not be null. The
// timeframe is kept as a pointer and has to outlive its use here. The first Apply comes last
// because it needs the engine, chart and legend, and through ConfigureGamma also the symbol and
// timeframe.
SidePane::SidePane(Inputs inputs, QWidget* parent)
    : QFrame(parent),
      indicators_file_(std::move(inputs.IndicatorsFile)),
      symbol_(inputs.Instrument->Symbol),
      timeframe_(inputs.Timeframe),
      history_days_(inputs.Timeframe->DefaultHistoryDays),
      gamma_services_(std::move(inputs.GammaServices)) {
  setObjectName(QStringLiteral("SidePane"));
  setStyleSheet(QStringLiteral("#SidePane { border: 1px solid %1; }").arg(QLatin1String(kBorder)));
  title_ = new QLabel(this);
  title_->setStyleSheet(
      QStringLiteral("color: %1; font-size: 16px; font-weight: 700; margin: 3px 10px 3px 10px;")
          .arg(QLatin1String(kTitleColour)));
  chips_ = new TimeframeChips(this);
  auto_follow_ = new AutoFollowButton(this);
  settings_button_ = new PanelSettingsButton(this);
  history_selector_ = new QComboBox(this);
  history_selector_->setMinimumWidth(100);
  history_selector_->setStyleSheet(
      QStringLiteral("QComboBox { font-size: 11px; padding: 1px 6px 1px 6px; "
                     "margin: 1px 4px 1px 0px; }"));
  history_selector_->setToolTip(QStringLiteral("Días de histórico de este gráfico"));
  shield_ = new LoadingShield(this);
  drawing_tools_ = new DrawingToolbar(this);

  // A pane without a file of its own reads the fallback file and never writes either.
  const int average_period = inputs.AveragePeriod;
  // The pane's own file takes precedence over the fallback. The writable flag filled in here is
  // handed to each later save.
  indicators_ = core::ActiveIndicators::LoadOrDefaults(
      indicators_file_ ? indicators_file_ : inputs.FallbackIndicatorsFile,
      [average_period] { return core::ActiveIndicators::SidePaneDefaults(average_period); },
      nullptr, &indicators_file_writable_);
  engine_ =
      std::make_shared<core::ChartEngine>(inputs.Instrument, *timeframe_, inputs.PublishIntervalMs);
  chart_ = NewChartControl(this);
  if (inputs.FrameTimes) chart_->SetRenderStats(inputs.FrameTimes);
  chart_->SetInitialZoom(InitialZoom);
  chart_->SetShowContractNumbers(inputs.ShowContractNumbers);
  chart_->Attach(engine_);
  legend_ = new IndicatorLegend(chart_);
  persistence_ = std::make_unique<ChartPersistence>(
      *chart_, symbol_, std::move(inputs.DrawingsFile), std::move(inputs.ProfileRangesFile),
      [this](const QString& text) { ShowReport(text); });
  title_->setText(QString::fromStdString(symbol_));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(BuildHeader());
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  // A short pane folds its toolbar's last buttons into a menu rather than making the window
  // taller.
  drawing_tools_->setSizePolicy(drawing_tools_->sizePolicy().horizontalPolicy(),
                                QSizePolicy::Ignored);
  body->addWidget(drawing_tools_);
  body->addWidget(BuildChartArea(), 1);
  layout->addLayout(body, 1);
  // Passed as a function, so the zoom is read when the button asks for it and not frozen at its
  // value during construction.
  settings_button_->SetCurrentZoom([this] { return chart_->View().Zoom; });
  connect(chart_, &ChartControl::PreferencesRequested, settings_button_,
          &PanelSettingsButton::Open);

  // Connected before the first fill; RefreshHistorySelector blocks the selector's signals, so
  // filling it does not look like a choice by the user.
  connect(history_selector_, &QComboBox::currentIndexChanged, this, &SidePane::OnHistorySelected);
  RefreshHistorySelector();
  WireLegend();
  drawing_tools_->AttachTo(*chart_);
  WireShield();
  // Nothing is saved here, since the list was only just loaded.
  Apply(indicators_, false);
}

QWidget* SidePane::BuildHeader() {
  auto* header = new QWidget(this);
  // A narrow pane goes on with its header over a second line rather than cutting its chips.
  auto* row = new FlowLayout(header);
  row->setSpacing(HeaderSpacing);
  for (QWidget* item :
       {static_cast<QWidget*>(title_), static_cast<QWidget*>(chips_),
        static_cast<QWidget*>(auto_follow_), static_cast<QWidget*>(settings_button_),
        static_cast<QWidget*>(history_selector_)}) {
    row->addWidget(item);
    row->setAlignment(item, Qt::AlignVCenter);
  }
  // Replaces the alignment the loop has just set for the selector, adding the right edge to the
  // vertical centring.
  row->setAlignment(history_selector_, Qt::AlignVCenter | Qt::AlignRight);
  return header;
}

// Keeps the stack in chart_area_, because AttachTrading later adds the trading panel's container
// to it.
QWidget* SidePane::BuildChartArea() {
  chart_area_ = new ChartStack(this);
  chart_area_->AddCovering(chart_);
  chart_area_->AddCovering(shield_);
  return chart_area_;
}

// The legend only reports what was asked for. Add, SetVisible and Remove each yield a list that
// Apply puts in place of the current one and saves.
void SidePane::WireLegend() {
  // Built when the legend asks, so CanAdd is answered from the indicators present at that moment.
  legend_->SetCatalogItems([this] {
    std::vector<IndicatorLegend::CatalogItem> items;
    for (const core::IndicatorPtr& indicator : indicators_.Catalog()) {
      items.push_back(
          {Text(indicator->Key()), Text(indicator->Title()), indicators_.CanAdd(indicator->Key())});
    }
    return items;
  });
  connect(legend_, &IndicatorLegend::AddRequested, this,
          [this](const QString& key) { Apply(indicators_.Add(key.toStdString()), true); });
  connect(legend_, &IndicatorLegend::VisibilityChanged, this,
          [this](const QString& id, bool visible) {
            Apply(indicators_.SetVisible(id.toStdString(), visible), true);
          });
  connect(legend_, &IndicatorLegend::RemoveRequested, this,
          [this](const QString& id) { Apply(indicators_.Remove(id.toStdString()), true); });
  connect(legend_, &IndicatorLegend::SettingsRequested, this,
          [this](const QString& id) { OpenSettings(id); });
  connect(legend_, &IndicatorLegend::AutoZoomToggleRequested, chart_,
          &ChartControl::ToggleAutoZoom);
  connect(chart_, &ChartControl::AutoZoomChanged, legend_, &IndicatorLegend::ShowAutoZoom);
  connect(chart_, &ChartControl::TradingLabelsMoved, legend_, &IndicatorLegend::KeepClearOf);
}

// The handler is fetched once here and captured by value, so the engine thread does not reach
// through the pane to get it. The direct connection runs it on the emitting thread, without a trip
// through the UI event queue.
void SidePane::WireShield() {
  // Runs on the engine thread; the shield posts its hide to the UI thread itself.
  connect(
      engine_.get(), &core::ChartEngine::Published, engine_.get(),
      [published = shield_->PublicationHandler()](const core::ChartSnapshotPtr& snapshot) {
        published(snapshot->Candles.Count(), snapshot->HistoryLoads);
      },
      Qt::DirectConnection);
  // Hands the keyboard to the chart once the loading shield has gone.
  connect(shield_, &LoadingShield::Hidden, chart_, [this] { chart_->setFocus(); });
}

// Takes the list by value, so a caller may pass indicators_ itself: the copy is made before the
// member is overwritten. The member is replaced first because the steps below, gamma and saving
// included, read it.
void SidePane::Apply(core::ActiveIndicators indicators, bool save) {
  indicators_ = std::move(indicators);
  ChartIndicatorList::Show(indicators_, *engine_, *legend_, *chart_);
  chart_->SetTimerSettings(core::EntrySettings<core::BarTimerSettings>(
      indicators_, BarTimerKey, core::EntryVisibility::VisibleOnly));
  chart_->RequestRepaint(ChartControl::RepaintInput);
  ConfigureGamma();
  // A pane without its own file stops here even when a save is asked for, which also keeps
  // SaveIndicators from dereferencing an empty optional.
  if (save && indicators_file_) SaveIndicators();
}

// Must be called with indicators_file_ set. A report from the save means it has something to tell
// the user, and it takes the place of the title.
void SidePane::SaveIndicators() {
  if (const std::optional<QString> report =
          ChartIndicatorList::Save(indicators_, *indicators_file_, indicators_file_writable_)) {
    ShowReport(*report);
  }
}

// Depends on the indicators, the symbol and the timeframe, so Apply, ShowSymbol and
// ShowHistoryDays each call it after changing theirs.
void SidePane::ConfigureGamma() {
  ConfigureChartGamma(gamma_, *chart_, gamma_services_, indicators_, symbol_, *timeframe_);
}

bool SidePane::ApplyStrongOb(const core::StrongObSettings& settings) {
  if (!indicators_.Contains(StrongObKey)) return false;
  Apply(indicators_.SetSettings(StrongObKey, core::IndicatorSettings::Of(settings)), true);
  return true;
}

// Also returns null when the entry exists but its key has no indicator in the catalog. The
// callbacks keep a copy of the id and not the entry pointer, because each preview replaces the
// list that the pointer was taken from.
IndicatorSettingsDialog* SidePane::OpenSettings(const QString& id) {
  const std::string instance = id.toStdString();
  const core::ActiveIndicator* entry = indicators_.Find(instance);
  if (entry == nullptr) return nullptr;
  const core::Indicator* indicator = indicators_.Catalog().Find(entry->Key);
  if (indicator == nullptr) return nullptr;
  auto* dialog = new IndicatorSettingsDialog(
      Text(indicator->Title()), entry->Settings, indicator->DefaultSettings(),
      [this, instance](const core::IndicatorSettings& settings) {
        // A preview changes the current list without saving, so dragging through values does not
        // write the file each time.
        Apply(indicators_.SetSettings(instance, settings), false);
      },
      window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [this, dialog] {
    // The accepted edits are already in indicators_ from the previews; applying the same list
    // again is what writes it.
    if (dialog->Result()) Apply(indicators_, true);
  });
  dialog->open();
  return dialog;
}

void SidePane::RefreshHistorySelector() {
  // Clearing, filling and selecting would each be able to raise currentIndexChanged and be taken
  // for a user's choice.
  const QSignalBlocker refreshing(history_selector_);
  history_selector_->clear();
  const std::vector<int> choices = core::HistoryDaysChoices::For(*timeframe_, history_days_);
  int selected = -1;
  for (int days : choices) {
    // The count before adding is the index the item will get: for choices 5, 10 and 30 with a
    // depth of 10, the count is 1 when 10 comes up, so index 1 is selected. A depth not among the
    // choices leaves -1, no selection.
    if (days == history_days_) selected = history_selector_->count();
    history_selector_->addItem(QString::fromStdString(core::Timeframes::DescribeHistoryDays(days)),
                               days);
  }
  // Carries no day count; OnHistorySelected knows it by its place, so it has to stay the last
  // item.
  history_selector_->addItem(QString::fromUtf8(OtherDaysItem));
  history_selector_->setCurrentIndex(selected);
}

// A negative index means no selection. With three depths and the closing entry there are four
// items, so index 3 opens the question and 0 to 2 carry days. Picking the current depth again does
// nothing.
void SidePane::OnHistorySelected(int index) {
  if (index < 0) return;
  if (index == history_selector_->count() - 1) {
    AskOtherDays();
    return;
  }
  const int days = history_selector_->itemData(index).toInt();
  if (days == history_days_) return;
  // Stored before the signal, so a listener that calls HistoryDays sees the new depth.
  history_days_ = days;
  emit HistoryDaysChosen(history_days_);
}

// The question does not block: the answer arrives later on the UI thread, and a cancel puts the
// previous entry back without a reload.
void SidePane::AskOtherDays() {
  HistoryDaysDialog::AskAsync(window(), history_days_)
      .then(this,
            [this](std::optional<int> answer) {
              // The depth is stored before the refresh because the choices and the selected item
              // are computed from it. The signal comes last, when the selector already shows the
              // answer.
              if (answer) history_days_ = *answer;
              RefreshHistorySelector();
              if (answer) emit HistoryDaysChosen(history_days_);
            })
      .onFailed(this, [] {
        core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
      });
}

// Keeps the address of the timeframe, so the argument must outlive its use by the pane.
// HistoryDaysChosen is not emitted, so a change made by the window does not come back to it as a
// request.
void SidePane::ShowHistoryDays(const core::Timeframe& timeframe, int days) {
  timeframe_ = &timeframe;
  history_days_ = core::Timeframes::EffectiveHistoryDays(timeframe, days);
  RefreshHistorySelector();
  ConfigureGamma();
}

// The symbol is replaced first, because both calls below use it. The title is left alone.
void SidePane::ShowSymbol(const core::InstrumentPtr& instrument) {
  symbol_ = instrument->Symbol;
  persistence_->Load(symbol_);
  ConfigureGamma();
}

void SidePane::ShowReport(const QString& text) { title_->setText(text); }

// Expects a panel that is not null. The scroll area takes ownership of it through setWidget, and
// both are held in QPointers, which turn null if the widgets are destroyed.
void SidePane::AttachTrading(TradingPanel* panel, RejectionHandler rejected) {
  trading_ = panel;
  if (rejected) connect(panel, &TradingPanel::ChartOrderRejected, this, std::move(rejected));
  // Connected whether or not a handler was given, so a rejected order clears its provisional
  // prices from the chart in either case.
  connect(panel, &TradingPanel::ChartOrderRejected, chart_, &ChartControl::ClearProvisionalPrices);

  DialogKit::FillBackground(panel, QColor::fromRgba(kTradingBackground));
  trading_host_ = new QScrollArea;
  trading_host_->setWidgetResizable(true);
  trading_host_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  trading_host_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  trading_host_->setFrameShape(QFrame::NoFrame);
  trading_host_->setWidget(panel);
  trading_host_->hide();
  chart_area_->AddAlongRight(trading_host_);

  // Copies the panel's state to the chart on each change and asks for the repaint last, once the
  // values are in place. Without a session the chart gets an empty trading state. The chart is the
  // context object, so the connection ends with it.
  connect(panel, &TradingPanel::StateChanged, chart_, [this, panel] {
    const std::shared_ptr<core::ITradingSession>& session = panel->Session();
    chart_->SetTradingState(session ? session->Latest() : std::nullopt);
    chart_->SetPlans(panel->BracketPlans().Plans());
    chart_->ClearConfirmedProvisionalPrices();
    chart_->SetBreakEvenWatch(panel->PositionBreakEvenWatch());
    chart_->ClearConfirmedProvisionalPrices();
    chart_->RequestRepaint(ChartControl::RepaintTrading);
  });
  LinkChartToTradingPanel(chart_, panel);
}

}  // namespace vc::app
