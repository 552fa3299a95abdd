/*
 * Drives the status bar, the latency banner and the chart's macro events. BuildStatusBar links the
 * chart's tool signals to the hint line, and RefreshStatusBar feeds banner and bar from one
 * latency reading, so the two agree on whether it is high. BuildBanner has to run before the first
 * RefreshStatusBar, which uses the banner without a check but accepts a missing bar.
 * StartMacroCalendar keeps the calendar that UpdateChartMacroEvents later filters by the
 * preferences.
 */
#include <QFont>
#include <QHBoxLayout>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/drawings/DrawingKinds.h"
#include "core/market/MacroCalendar.h"
#include "core/marketdata/TickLatency.h"

namespace vc::app {

namespace {

// The size is passed along because a string_view need not end in a null character.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString kDefaultHint = QStringLiteral(
    "Rueda: zoom horizontal · Rueda o arrastre sobre el eje de precios: zoom vertical · "
    "Arrastrar: mover · Doble clic: restablecer vista · Botón central: medir distancia");

constexpr auto kIbkrLatencyLabel = "IBKR→mini ";

}  // namespace

// Looks through the entries of the connection store, so true means that one is listed, not that it
// is connected. Without a store the answer is false.
bool ChartWindow::HasRithmicConnection() const {
  if (connections_ == nullptr) return false;
  for (const core::Connection& connection : connections_->Connections()) {
    if (connection.Kind == core::ConnectionKind::Rithmic) return true;
  }
  return false;
}

IbkrStatusBar* ChartWindow::BuildStatusBar() {
  // The bar receives a function instead of a bool, so each call reads the store as it is at that
  // moment.
  status_bar_ = new IbkrStatusBar(
      *ibkr_, rithmic_, [this] { return HasRithmicConnection(); }, this);
  status_bar_->SetHintText(kDefaultHint);
  status_bar_->InsertFirst(feed_status_text_);
  connect(status_bar_, &IbkrStatusBar::ConnectionsRequested, this,
          [this] { OpenConnectionsDialog(); });
  // The bar is the context object of this connection. Qt drops the connection when the bar is
  // destroyed, so the captured pointer is not used after that.
  connect(
      chart_, &ChartControl::ToolChanged, status_bar_,
      [bar = status_bar_](std::optional<core::DrawingKind> kind) {
        // An empty kind means no drawing tool is active, which brings the default hint back.
        bar->SetHintText(kind ? Q(core::DrawingKinds::Label(*kind)) +
                                    QStringLiteral(": clic para colocar los puntos · Esc cancela")
                              : kDefaultHint);
      });
  connect(chart_, &ChartControl::VolumeProfileToolChanged, status_bar_,
          [bar = status_bar_](bool on) {
            bar->SetHintText(
                on ? QStringLiteral("Perfil de volumen: clic en la vela de inicio y clic en la "
                                    "de final · Esc cancela")
                   : kDefaultHint);
          });
  connect(chart_, &ChartControl::MeasureToolChanged, status_bar_, [bar = status_bar_](bool on) {
    bar->SetHintText(on ? QStringLiteral("Medir: arrastra sobre el gráfico · Esc cancela")
                        : kDefaultHint);
  });
  // Whether a Rithmic entry is saved decides what the bar shows of Rithmic.
  if (connections_ != nullptr) {
    // Queued, so the refresh runs from the event loop once the code that changed the store has
    // returned, not in the middle of the change.
    connect(connections_, &core::ConnectionStore::Changed, status_bar_, &IbkrStatusBar::Refresh,
            Qt::QueuedConnection);
  }
  return status_bar_;
}

// The red banner over the main chart that warns of late data; it takes no clicks.
void ChartWindow::BuildBanner() {
  banner_ = new QFrame(this);
  banner_->setObjectName(QStringLiteral("LatencyBanner"));
  // The selector matches the object name set just above, which keeps the background and the
  // rounded corners on the frame and off the label inside it.
  banner_->setStyleSheet(
      QStringLiteral("#LatencyBanner { background: #d32f2f; border-radius: 6px; }"));
  banner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QHBoxLayout(banner_);
  layout->setContentsMargins(16, 6, 16, 6);
  banner_text_ = new QLabel(banner_);
  QFont font = banner_text_->font();
  font.setPixelSize(15);
  font.setWeight(QFont::Bold);
  banner_text_->setFont(font);
  banner_text_->setStyleSheet(QStringLiteral("color: white;"));
  banner_text_->setAlignment(Qt::AlignCenter);
  layout->addWidget(banner_text_);
  // Without an explicit hide, Qt would show this child together with its window. RefreshStatusBar
  // decides when it appears.
  banner_->hide();
}

void ChartWindow::RefreshStatusBar() {
  // With neither broker feed in use there is no average: the bar gets an empty latency and the
  // banner keeps its old text.
  const std::optional<int32_t> average =
      use_ibkr_ || use_rithmic_ ? latency_.AverageMilliseconds() : std::nullopt;
  const bool high = core::LatencyAlert::ShowsOnChart(average, preferences_.LatencyWarningMs);
  const std::vector<TradingPanel*> panels = AllTradingPanels();
  // A position on one panel is enough to keep the banner away, whether long or short. With high
  // latency and a side pane at -1, in_position is true and the banner hides, yet the bar still
  // receives high as true. Panels without a session or a snapshot count as flat.
  const bool in_position = std::any_of(panels.begin(), panels.end(), [](TradingPanel* panel) {
    const std::shared_ptr<core::ITradingSession>& session = panel->Session();
    if (!session) return false;
    const std::optional<core::TradingSnapshot> snapshot = session->Latest();
    return snapshot && snapshot->PositionQuantity != 0;
  });
  if (average) {
    banner_text_->setText(
        QStringLiteral("⚠ LATENCIA ALTA · %1 ms — los datos llegan con retraso").arg(*average));
    // The text changes width with the number of digits, so the frame is fitted again after each
    // new text.
    banner_->adjustSize();
  }
  banner_->setVisible(high && !in_position);
  // Checked only here, so that the banner works even when no status bar was built.
  if (status_bar_ == nullptr) return;
  status_bar_->SetLatency(average ? std::optional<int64_t>(*average) : std::nullopt,
                          static_cast<int>(latency_.Level()), high,
                          use_ibkr_ ? QString::fromUtf8(kIbkrLatencyLabel) : QString());
  status_bar_->SetDiscardedTicks(main_engine_->Latest()->DiscardedTicks);
}

// Passing null leaves the calendar off. The signal is connected before Start so that a change
// reported while starting is not missed, and the direct update afterwards shows the events already
// held.
void ChartWindow::StartMacroCalendar(MacroCalendarService* calendar) {
  macro_calendar_ = calendar;
  if (calendar == nullptr) return;
  macro_calendar_changed_ =
      connect(calendar, &MacroCalendarService::Changed, this, &ChartWindow::UpdateChartMacroEvents);
  calendar->Start();
  UpdateChartMacroEvents();
}

void ChartWindow::UpdateChartMacroEvents() {
  if (!macro_calendar_) return;
  // The chart gets a new constant list each time instead of an edit of the previous one, so a
  // holder of the old list never sees it change.
  chart_->SetMacroEvents(
      std::make_shared<const std::vector<core::MacroEvent>>(core::MacroCalendar::Filter(
          macro_calendar_->Events(), preferences_.MacroCalendarHighImpactOnly,
          preferences_.MacroCalendarUnitedStatesOnly)));
  chart_->RequestRepaint(ChartControl::RepaintView);
}

}  // namespace vc::app
